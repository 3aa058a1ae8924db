// The clipboard history and its dialogs: what a copy adds, what it evicts and what it never records; ids; the list
// that sends and deletes items in every open dialog.
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <gtest/gtest.h>

#include <vector>

#include "chat/ChatMessages.h"
#include "chat/ClipboardDlg.h"
#include "chat/ClipboardHistory.h"
#include "chat/ClipboardWnd.h"
#include "core/Config.h"
#include "res/Resource.h"
#include "tests/support/WindowTesting.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/ResManager.h"

namespace {

using testing_support::Grab;
using testing_support::Pump;
using testing_support::WaitFor;

// What another program puts on the clipboard: a text, a picture, or both; optionally marked as a secret.
struct Copy {
    const char* text;         // null: none
    Qt::GlobalColor picture;  // Qt::transparent: none
    bool secret;
};

void PutOnClipboard(const Copy& copy) {
    // The clipboard takes ownership of the mime object in setMimeData, so nothing here deletes it
    // and no test may hold on to it.
    auto* mime = new QMimeData;
    if (copy.text)
        mime->setText(QString::fromUtf8(copy.text));
    if (copy.picture != Qt::transparent) {
        QImage picture(12, 8, QImage::Format_ARGB32);
        picture.fill(copy.picture);
        mime->setImageData(picture);
    }
    // The hint is one more format beside the text or picture. A secret copy therefore still
    // carries its content, and leaving it out has to come from reading the hint.
    if (copy.secret)
        mime->setData(QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("secret"));
    QGuiApplication::clipboard()->setMimeData(mime);
}

// What the history holds, oldest first: a text as itself, a picture as "[picture]".
std::vector<std::wstring> Contents() {
    // Strings are copied out, so a result stays valid after items are evicted or removed.
    std::vector<std::wstring> out;
    for (const auto& item : CClipboardHistory::GetInstance()->m_items)
        out.push_back(item->kind == CF_BITMAP ? L"[picture]" : item->text.str());
    return out;
}

// The history is one instance for the whole program, so it is emptied before and after each test.
// Otherwise items left by one test would shift the counts, the eviction and the row positions of
// the next.
struct ClipboardHistoryFixture : ::testing::Test {
    void SetUp() override { history->m_items.clear(); }
    void TearDown() override {
        history->m_items.clear();
        // The question hook is static and outlives the test that replaced it. Putting the real
        // message box back keeps a fake answer out of later tests.
        CClipboardWnd::s_askSendPicture = ::MessageBoxW;
    }
    void Capture(const Copy& copy) {
        PutOnClipboard(copy);
        // Captures by a direct call rather than waiting for a clipboard notice, so the result can
        // be checked as soon as this returns.
        history->CaptureClipboard(nullptr);
    }
    CClipboardHistory* history = CClipboardHistory::GetInstance();
};

TEST_F(ClipboardHistoryFixture, KeepsTheTenNewestDistinctCopiesButNoSecretAndNoRepeatedText) {
    // Of these fourteen copies four are refused: the repeated text, the white space and the two
    // marked ones. The remaining ten just fill the history, so nothing has been evicted when the
    // contents are first compared.
    const Copy copies[] = {
        {"  하나 \n", Qt::transparent, false},  // kept trimmed
        {"하나", Qt::transparent, false},       // the same text again
        {nullptr, Qt::red, false},              // a picture
        {nullptr, Qt::red, false},              // the same picture again: kept twice
        {"그림 설명", Qt::blue, false},         // a picture with a text: the picture
        {" \t\r\n", Qt::transparent, false},    // only white space
        {"hunter2", Qt::transparent, true},     // a password manager's entry
        {nullptr, Qt::green, true},             // marked, even as a picture
        {"셋", Qt::transparent, false},
        {"넷", Qt::transparent, false},
        {"다섯", Qt::transparent, false},
        {"여섯", Qt::transparent, false},
        {"일곱", Qt::transparent, false},
        {"여덟", Qt::transparent, false},
    };
    for (const Copy& copy : copies)
        Capture(copy);
    const std::vector<std::wstring> expected = {L"하나", L"[picture]", L"[picture]", L"[picture]", L"셋",
                                                L"넷",   L"다섯",      L"여섯",      L"일곱",      L"여덟"};
    EXPECT_EQ(Contents(), expected);

    // The eleventh distinct copy evicts the oldest; the evicted text may then come back as a new item.
    Capture({"아홉", Qt::transparent, false});
    // The oldest item was the first text, so the red picture copied after it is now at the front.
    EXPECT_EQ(Contents().front(), L"[picture]");
    EXPECT_EQ(Contents().back(), L"아홉");
    EXPECT_FALSE(history->ContainsText(L"하나"));
    Capture({"하나", Qt::transparent, false});
    EXPECT_EQ(Contents().back(), L"하나");
    // The returning text pushed out the first picture in its turn, so the size stays at the limit.
    EXPECT_EQ(history->m_items.size(), CClipboardHistory::kMaxItems);
}

// An id may still be on its way in a message after its item has gone. If ids were reused, such a
// late message would act on a different item.
TEST_F(ClipboardHistoryFixture, IdsAreNeverGivenTwiceAndAnIdThatLeftIsIgnored) {
    const int first = history->AddText(L"첫째");
    const int second = history->AddText(L"둘째");
    // Valid ids start at zero or above, which is why -1 below can stand for an id that matches no
    // item.
    ASSERT_GE(first, 0);
    EXPECT_GT(second, first);
    history->RemoveItem(second);
    EXPECT_EQ(history->FindItem(second), nullptr);
    const int third = history->AddText(L"셋째");
    EXPECT_GT(third, second) << "a removed item's id is not given again";
    history->RemoveItem(second);  // already gone
    history->RemoveItem(-1);
    EXPECT_EQ(Contents(), (std::vector<std::wstring>{L"첫째", L"셋째"}));
}

// The item ids the dialogs handed to their parent (the chat window's place), in order.
std::vector<WPARAM> Sent(const ui_testing::RecorderWnd& parent) {
    // The parent's records are not cleared between clicks, so the result grows: after two sends it
    // has two entries and the latest is at the back.
    std::vector<WPARAM> out;
    for (const MSG& msg : parent.m_records)
        if (msg.message == UWM_CLIPBOARD_SEND_ITEM)
            out.push_back(msg.wParam);
    return out;
}

struct ClipboardDialogFixture : ClipboardHistoryFixture {
    // The order matters: resources are loaded before a dialog is created from its template, and
    // the parent window exists before the dialogs that name it. A failed assertion here skips the
    // test body, but TearDown still runs.
    void SetUp() override {
        ClipboardHistoryFixture::SetUp();
        res::RegisterProgramResources();
        CResManager::GetInstance()->Load();
        ASSERT_TRUE(parent.CreateTopLevel(CRect(100, 100, 402, 500)));
        for (CClipboardDlg* dialog : {&first, &second}) {
            ASSERT_TRUE(dialog->Create(IDD_CLIPBOARD_DLG, &parent));
            dialog->SetWindowPos(nullptr, 402, 100, CClipboardDlg::kWidth, 400, SWP_NOZORDER | SWP_SHOWWINDOW);
        }
    }
    void TearDown() override {
        // Takes things down in the reverse order: dialogs, then their parent, then the resources
        // they were built from, and the shared history last.
        first.DestroyWindow();
        second.DestroyWindow();
        parent.DestroyWindow();
        CResManager::GetInstance()->Release();
        CClipboardWnd::s_trackItemMenu = s_defaultMenu;
        ClipboardHistoryFixture::TearDown();
    }
    // Lets the dialogs hear of the change and lays their lists out as painted.
    void Settle() {
        Pump(20);
        // A row's rectangle is stored in the shared history item, not in a list, and painting
        // fills it in. Both dialogs have the same size, so one rectangle serves for clicks in
        // either.
        for (CClipboardDlg* dialog : {&first, &second})
            Grab(dialog->m_wndList.m_hWnd);
    }
    // The item must have been painted since the last change to the list, so call Settle first;
    // before that its rectangle is stale or unset.
    static CPoint MiddleOf(const tagClipboardItem& item) {
        return CPoint((item.rect.left + item.rect.right) / 2, (item.rect.top + item.rect.bottom) / 2);
    }
    void Send(CClipboardWnd& list, UINT message, CPoint point) {
        // The point is in the list's client coordinates, packed as mouse messages carry it. The
        // call returns only after the list has handled the message, but anything the list posts
        // still needs a Pump.
        list.SendMessage(message, 0, MAKELPARAM(point.x, point.y));
    }
    // The pointer comes to the point and the left button goes down there.
    void Click(CClipboardWnd& list, CPoint point) {
        Send(list, WM_MOUSEMOVE, point);
        Send(list, WM_LBUTTONDOWN, point);
    }
    ui_testing::RecorderWnd parent;
    CClipboardDlg first, second;
    // Read during static initialisation, before a test body can replace the hook, so TearDown has
    // the original to put back.
    static inline UINT (*s_defaultMenu)(CClipboardWnd*, CPoint) = CClipboardWnd::s_trackItemMenu;
};

TEST_F(ClipboardDialogFixture, ADeletionInOneDialogReachesEveryDialogAndAnEmptyRowDeletesNothing) {
    for (const wchar_t* text : {L"가", L"나", L"다"})
        history->AddText(text);
    history->NotifyDialogs();
    Settle();
    // Rows have a fixed extent, so the content height tells how many rows a dialog shows without
    // looking inside its list.
    ASSERT_EQ(second.m_wndList.m_nContentHeight, 3 * CClipboardWnd::kItemExtent);
    // A lambda without captures is needed for the plain function pointer, so its counter must be
    // static. The separate assignment resets it if the test runs again in the same process.
    static int menus = 0;
    menus = 0;
    CClipboardWnd::s_trackItemMenu = [](CClipboardWnd*, CPoint) -> UINT {
        ++menus;
        return CClipboardWnd::kDeleteCommand;
    };
    CClipboardWnd& list = first.m_wndList;
    // A copied point, not a reference to the item: the deletion removes that item, and the point's
    // x is used again further down.
    const CPoint middle = MiddleOf(*history->m_items[1]);
    Send(list, WM_MOUSEMOVE, middle);
    Send(list, WM_RBUTTONUP, middle);
    // Waits on the second dialog although the command was given in the first, since the change has
    // to travel through the shared history to get there.
    ASSERT_TRUE(WaitFor([&] { return second.m_wndList.m_nContentHeight == 2 * CClipboardWnd::kItemExtent; }));
    EXPECT_EQ(first.m_wndList.m_nContentHeight, 2 * CClipboardWnd::kItemExtent);
    EXPECT_EQ(Contents(), (std::vector<std::wstring>{L"가", L"다"}));

    // Below the rows: no menu, and a delete command that still arrives finds no target.
    Settle();
    const CPoint below(middle.x, history->m_items.back()->rect.bottom + 30);
    Send(list, WM_MOUSEMOVE, below);
    Send(list, WM_RBUTTONUP, below);
    // Sent straight to the list, without the menu, to show that the delete handler checks for a
    // target itself.
    list.SendMessage(WM_COMMAND, CClipboardWnd::kDeleteCommand, 0);
    Pump(20);
    // Still one, from the first right click: the click below the rows opened no menu.
    EXPECT_EQ(menus, 1);
    EXPECT_EQ(Contents(), (std::vector<std::wstring>{L"가", L"다"}));
}

TEST_F(ClipboardDialogFixture, AClickedTextGoesAtOnceAndAPictureOnlyAfterYesWhereverTheListIsScrolled) {
    // More items than the view holds: the list shows its newest at the bottom.
    for (int i = 0; i < 9; ++i)
        history->AddText(CString(L"줄 ") + CString(std::to_wstring(i).c_str()));
    // Nine texts and this picture make ten items, exactly the limit, so none is evicted and the
    // picture is the newest.
    const int picture = history->AddPicture(::CreateBitmap(4, 4, 1, 32, nullptr));
    history->NotifyDialogs();
    Settle();
    CClipboardWnd& list = first.m_wndList;
    ASSERT_GT(list.m_nContentHeight, list.m_nViewHeight);
    // Content height minus view height is the furthest scroll position, where the bottom edge of
    // the last row meets the bottom of the view.
    EXPECT_EQ(list.m_nScrollPos, list.m_nContentHeight - list.m_nViewHeight);

    static UINT askedWith;
    static int answer;
    askedWith = 0;
    answer = IDNO;
    // Has the signature of MessageBoxW, records the flags it was asked with and returns the
    // prepared answer at once, so no modal box blocks the test.
    CClipboardWnd::s_askSendPicture = [](HWND, LPCWSTR, LPCWSTR, UINT type) {
        askedWith = type;
        return answer;
    };
    const tagClipboardItem& newest = *history->m_items.back();
    ASSERT_EQ(newest.id, picture);
    CRect view;
    list.GetClientRect(&view);
    // Mouse messages carry client coordinates, so the painted rectangle must already have the
    // scroll offset taken off. An unscrolled one would lie below the view here.
    ASSERT_TRUE(view.PtInRect(MiddleOf(newest))) << "the newest row is in view";
    Click(list, MiddleOf(newest));
    Pump(20);
    // The second button is the default, so pressing Enter by reflex answers No and the picture is
    // not sent.
    EXPECT_EQ(askedWith, static_cast<UINT>(MB_YESNO | MB_ICONINFORMATION | MB_DEFBUTTON2));
    EXPECT_TRUE(Sent(parent).empty()) << "declined";
    answer = IDYES;
    Click(list, MiddleOf(newest));
    ASSERT_TRUE(WaitFor([&] { return Sent(parent).size() == 1; }));
    EXPECT_EQ(Sent(parent).back(), static_cast<WPARAM>(picture));

    // Cleared because the picture question left its flags here; a value other than zero afterwards
    // would mean the text was asked about too.
    askedWith = 0;
    const tagClipboardItem& text = *history->m_items[history->m_items.size() - 2];
    Click(list, MiddleOf(text));
    ASSERT_TRUE(WaitFor([&] { return Sent(parent).size() == 2; }));
    EXPECT_EQ(Sent(parent).back(), static_cast<WPARAM>(text.id));
    EXPECT_EQ(askedWith, 0u) << "no question for a text";
    EXPECT_EQ(history->m_items.size(), 10u) << "sent items stay";
}

TEST_F(ClipboardDialogFixture, ItDocksWithinFourPixelsOfTheChatWindowsTopRightCorner) {
    // The chat window stand-in's right edge is at 402, its top at 100.
    struct Case {
        int left, top;
        bool docks;
    };
    // Both distances must be at most four. 406,104 and 398,96 are four off on each axis and dock;
    // 407 is five off in x alone and 105 five off in y alone, and neither docks. The undocked
    // cases after the docked ones also show that the docked state is cleared again.
    const Case cases[] = {{406, 104, true}, {398, 96, true}, {407, 100, false}, {402, 105, false}, {500, 300, false}};
    for (const Case& c : cases) {
        // WM_MOVING passes a pointer to the proposed screen rectangle, and the handler moves the
        // window by rewriting it. Docking changes only the position: 402 plus the width of 150
        // gives 552.
        RECT proposed{c.left, c.top, c.left + CClipboardDlg::kWidth, c.top + 400};
        first.SendMessage(WM_MOVING, WMSZ_TOP, reinterpret_cast<LPARAM>(&proposed));
        EXPECT_EQ(first.m_bDocked != 0, c.docks) << c.left << "," << c.top;
        const CRect expected = c.docks ? CRect(402, 100, 552, 500) : CRect(c.left, c.top, c.left + 150, c.top + 400);
        EXPECT_EQ(CRect(proposed), expected) << c.left << "," << c.top;
    }
}

TEST_F(ClipboardDialogFixture, TheGuidanceBalloonShowsUntilTheUserClicksItAway) {
    CConfig& tips = GetTooltipConfig();
    // Reset here and at the end, so the test neither depends on an earlier dismissal nor leaves
    // one behind.
    tips.SetValue(L"chat.clipboard", L"");
    first.ShowClipboardTip();
    EXPECT_TRUE(first.m_tip.IsWindowVisible());
    // Hidden with the dialog: it comes back the next time.
    first.HideClipboardTip();
    EXPECT_FALSE(first.m_tip.IsWindowVisible());
    EXPECT_TRUE(tips.GetValue(L"chat.clipboard", L"").IsEmpty());
    first.ShowClipboardTip();
    ASSERT_TRUE(first.m_tip.IsWindowVisible());
    // Clicked away: never again, in any dialog.
    CRect balloon;
    first.m_tip.GetClientRect(&balloon);
    testing_support::ClickClient(first.m_tip.m_hWnd, balloon.CenterPoint());
    ASSERT_TRUE(WaitFor([&] { return tips.GetValue(L"chat.clipboard", L"") == L"1"; }));
    // Each dialog has its own balloon, but both consult the same setting, so the click in the
    // first silences the second.
    second.ShowClipboardTip();
    EXPECT_FALSE(second.m_tip.IsWindowVisible());
    tips.SetValue(L"chat.clipboard", L"");
}

TEST(ClipboardList, RowsAndTooltipsShowTheTextTidied) {
    struct Case {
        const wchar_t* text;
        const wchar_t* row;
    };
    // Tabs and carriage returns are dropped, not replaced by spaces. The line breaks fit a single
    // pass that turns each pair into one: three become two, and four also become two.
    const Case cases[] = {
        {L"a\tb\r\nc", L"ab\nc"},
        {L"a\n\n\nb", L"a\n\nb"},
        {L"  a\n\n\n\nb  ", L"a\n\nb"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CClipboardWnd::MakeRowText(c.text).str(), std::wstring(c.row)) << c.row;
    std::wstring thirteen;
    for (int i = 0; i < 13; ++i)
        thirteen += std::to_wstring(i) + L"\n";
    const std::wstring tip = CClipboardWnd::MakeTipText(thirteen.c_str()).str();
    // Twelve lines have eleven breaks between them; the input has thirteen lines, each ending in a
    // break.
    EXPECT_EQ(std::count(tip.begin(), tip.end(), L'\n'), 11) << "twelve lines";
    EXPECT_EQ(CClipboardWnd::MakeTipText(L"짧은 글").str(), L"짧은 글");
}

TEST_F(ClipboardHistoryFixture, AHugeCopyKeepsForItsRowAndTooltipOnlyTheBeginningTheyShow) {
    struct Case {
        const char* what;
        std::wstring text;
        std::wstring rowStart;  // what the row begins with
    };
    const std::size_t huge = 2000000;
    const Case cases[] = {
        {"one long line", std::wstring(huge, L'가'), L"가가가"},
        {"behind a long run of tabs", std::wstring(huge / 2, L'\t') + L"x\r\n\ny" + std::wstring(huge / 2, L'z'),
         L"x\ny"},
        {"many short lines",
         [] {
             // Each pass adds three characters, so the loop stops after 666,667 passes with
             // 2,000,001 characters.
             std::wstring lines;
             while (lines.size() < 2000000)
                 lines += L"줄\r\n";
             return lines;
         }(),
         L"줄\n줄\n"},
    };
    for (const Case& c : cases) {
        ASSERT_GE(history->AddText(c.text.c_str()), 0) << c.what;
        const tagClipboardItem& item = *history->m_items.back();
        EXPECT_EQ(item.text.GetLength(), CString(c.text.c_str()).Trim().GetLength()) << c.what << ": sent whole";
        EXPECT_LE(std::size_t(item.rowText.GetLength()), CClipboardWnd::kRowTextLimit + 1) << c.what;
        // The lower bound guards against cutting too early. The short lines lose one character in
        // three when tidied, so a row made from too small a piece of the text would come out too
        // short.
        EXPECT_GE(std::size_t(item.rowText.GetLength()), CClipboardWnd::kRowTextLimit / 2) << c.what;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test that does not scan the long text.
        EXPECT_EQ(item.rowText.str().rfind(c.rowStart, 0), 0u) << c.what;
        EXPECT_LE(std::size_t(item.tipText.GetLength()), CClipboardWnd::kTipTextLimit) << c.what;
        // The tooltip must be an unaltered beginning of the stored text, carriage returns
        // included.
        EXPECT_EQ(item.tipText.str(), item.text.Left(item.tipText.GetLength()).str()) << c.what;
    }
}

}  // namespace

namespace {

// A chat window that holds its clipboard dialog and frees both when its window goes, as the real one does.
class FreedChatWnd : public ui_testing::RecorderWnd {
public:
    // A member, so the dialog and its list are freed together with the chat window object.
    CClipboardDlg clipboard;

protected:
    // The last call a window object gets once its window is gone. Deleting itself here requires
    // that the object was made with new and that nobody uses it afterwards.
    void PostNcDestroy() override { delete this; }
};

TEST_F(ClipboardHistoryFixture, AChatWindowThatGoesWhileThePictureQuestionIsOpenIsNotTouchedAfterIt) {
    res::RegisterProgramResources();
    CResManager::GetInstance()->Load();
    // Not deleted by the test: destroying its window frees it. From then on chat, and the list
    // reference taken from it below, must not be used.
    auto* chat = new FreedChatWnd;
    ASSERT_TRUE(chat->CreateTopLevel(CRect(100, 100, 402, 500)));
    ASSERT_TRUE(chat->clipboard.Create(IDD_CLIPBOARD_DLG, chat));
    chat->clipboard.SetWindowPos(nullptr, 402, 100, CClipboardDlg::kWidth, 400, SWP_NOZORDER | SWP_SHOWWINDOW);
    const int picture = history->AddPicture(::CreateBitmap(4, 4, 1, 32, nullptr));
    history->NotifyDialogs();
    Pump(20);
    CClipboardWnd& list = chat->clipboard.m_wndList;
    Grab(list.m_hWnd);  // the paint places the rows
    const tagClipboardItem* item = history->FindItem(picture);
    ASSERT_NE(item, nullptr);
    const CPoint middle((item->rect.left + item->rect.right) / 2, (item->rect.top + item->rect.bottom) / 2);

    // The user is taken out of the room while the question is open: the chat window is destroyed.
    static HWND s_chat;
    static int s_asked;
    s_chat = chat->m_hWnd;
    s_asked = 0;
    // Destroys the chat window from inside the question and then answers Yes, so the list's click
    // handler resumes after its own object has been freed and with an answer that would normally
    // make it send.
    CClipboardWnd::s_askSendPicture = [](HWND, LPCWSTR, LPCWSTR, UINT) {
        ++s_asked;
        ::DestroyWindow(s_chat);
        return IDYES;
    };
    // The plain handle is copied beforehand and the messages go through the system call, so the
    // test itself does not rely on the list object while it is being freed.
    const HWND listHandle = list.m_hWnd;
    ::SendMessageW(listHandle, WM_MOUSEMOVE, 0, MAKELPARAM(middle.x, middle.y));
    ::SendMessageW(listHandle, WM_LBUTTONDOWN, 0, MAKELPARAM(middle.x, middle.y));
    EXPECT_EQ(s_asked, 1);
    EXPECT_FALSE(::IsWindow(s_chat));
    // Handles whatever is still queued, so a late message that reached for the freed window would
    // show up within this test.
    Pump(20);
    CResManager::GetInstance()->Release();
}

}  // namespace
