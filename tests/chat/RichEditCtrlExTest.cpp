// The chat input box, driven through its window with messages and key events: the 400-character rule counted on
// the text to send (a picture as its Korean code), the question before an insertion that is too long and what OK
// keeps, the text to send, the clipboard that carries codes as Unicode text only, and the change notices its
// parent receives.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextEdit>
#include <QTimer>

#include <string>

#include "chat/ChatMessages.h"
#include "chat/RichEditCtrlEx.h"
#include "core/TextConversions.h"
#include "core/VorbelApp.h"
#include "platform/windows/Menu.h"
#include "platform/windows/WindowInternal.h"
#include "res/Resource.h"
#include "stickers/EmoticonMngr.h"
#include "tests/support/TempHome.h"
#include "tests/support/WindowTesting.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/InforDlg.h"

using testing_support::Key;
using testing_support::Pump;
using testing_support::WaitFor;

namespace {

constexpr wchar_t kQuestion[] =
    L"전송할 수 있는 최대 길이를 초과하였습니다.\n일부 메시지는 입력 되지 않습니다.\n입력하시겠습니까?";
constexpr wchar_t kFullNote[] = L"전송할 수 있는 최대 길이를 초과하였습니다.";
// Two syllables and two parentheses: the picture takes one position in the control but counts as
// four characters in the text to send. The sums in the tests below rest on this difference.
constexpr wchar_t kFourCharacterCode[] = L"(어색)";

// Answers the next length message box with a button and keeps its text; run() may act while the box is open.
class BoxAnswer {
public:
    // The call under test does not return while the box is open, so a timer that fires in the
    // box's message loop has to answer it. Create this object before the call that may raise a
    // box. It answers a single box, since the timer stops at the first one it sees, and shown
    // therefore ends as 0 or 1.
    explicit BoxAnswer(int button, std::function<void()> run = nullptr) : m_button(button), m_run(std::move(run)) {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // FromHandlePermanent finds existing window objects without making temporary ones. If
            // another window is active, or none, the cast gives null and the next tick tries
            // again.
            auto* box = dynamic_cast<CInforDlg*>(CWnd::FromHandlePermanent(::GetActiveWindow()));
            if (!box || !box->IsWindowVisible())
                return;
            // Stopped before m_run, which may process messages and would otherwise let this
            // handler run again for the same box.
            m_timer.stop();
            ++shown;
            // Copied now, because the box is gone by the time the test compares its text.
            text = box->m_strText;
            if (m_run)
                m_run();
            // Posted, not sent, so that the box closes after this callback has returned and not in
            // the middle of it.
            box->PostMessage(WM_COMMAND, m_button, 0);
        });
        m_timer.start();
    }
    int shown = 0;
    CString text;

private:
    int m_button;
    std::function<void()> m_run;
    QTimer m_timer;
};

class InputBoxTest : public ::testing::Test {
protected:
    // The emoticon manager and the folder in theApp are shared by the whole process, so they are
    // set up once for the suite and the old folder is kept for TearDownTestSuite. The list has to
    // be loaded before the fixture's constructor looks up its code.
    static void SetUpTestSuite() {
        s_savedFolder = new CString(theApp.m_strEmoticonFolder);
        theApp.m_strEmoticonFolder = CString(VORBEL_INSTALL_ROOT) + L"Emoticon/";
        ASSERT_EQ(CEmoticonMngr::GetInstance()->Load(VORBEL_INSTALL_ROOT L"Bin/emoticons.xml"), 1);
    }
    static void TearDownTestSuite() {
        CEmoticonMngr::GetInstance()->Clear();
        theApp.m_strEmoticonFolder = *s_savedFolder;
        delete s_savedFolder;
    }

    // Members are built in the order of their declaration, so parent already exists as an object
    // when main takes its address; its window is created here in the body. The box needs that
    // window as its parent and so comes last.
    InputBoxTest() : skin(home), main(&parent) {
        res::RegisterProgramResources();
        parent.CreateTopLevel(RECT{100, 100, 500, 400});
        box.Create(WS_CHILD | WS_VSCROLL | ES_MULTILINE | ES_WANTRETURN, CRect(10, 10, 390, 110), &parent, 0);
        box.ShowWindow(SW_SHOW);
        box.SetFocus();
        emoticon = CEmoticonMngr::GetInstance()->FindEmoticonIndex(kFourCharacterCode);
    }
    // Destroys the windows while the skin and the main window scope they were created under still
    // exist; the box, being the child, goes before its parent.
    ~InputBoxTest() override {
        box.DestroyWindow();
        parent.DestroyWindow();
    }

    // Gives the text to send, in which a picture appears as its code. GetLength() of the result is
    // therefore the number the limit of 400 applies to, not the number of positions in the
    // control.
    CString PlainText(int* pictures = nullptr) {
        int count = 0;
        CString text = box.GetPlainText(count);
        if (pictures)
            *pictures = count;
        return text;
    }
    // The change notices the parent received since the last call.
    int Notices() {
        // Notices still in the queue are delivered first and then counted. The recorder is cleared
        // afterwards, so a call whose result is ignored serves to drop the notices of the
        // preparation.
        Pump();
        const int n = parent.Count(UWM_CHAT_INPUT_CHANGED);
        parent.Clear();
        return n;
    }
    // Sends one key event per character, so the limit is tested for each of them. The letter comes
    // from the event's text; the key code is Key_A for everything but the line feed, which becomes
    // Return.
    void Type(const QString& text) {
        for (QChar ch : text) {
            if (ch == QLatin1Char('\n'))
                Key(box.m_hWnd, Qt::Key_Return, QStringLiteral("\r"));
            else
                Key(box.m_hWnd, Qt::Key_A, QString(ch));
        }
    }
    void PutOnClipboard(const QString& text) { QGuiApplication::clipboard()->setText(text); }
    // The letters being composed that the control shows in its text.
    std::wstring Composing() {
        // Qt keeps letters being composed in the layout of a text block and not in the document's
        // text, so PlainText() cannot show them and the blocks are walked instead.
        auto* edit = qobject_cast<QTextEdit*>(platform::detail::FindLive(box.m_hWnd)->control);
        std::wstring shown;
        for (QTextBlock block = edit->document()->begin(); block.isValid(); block = block.next())
            shown += block.layout()->preeditAreaText().toStdWString();
        return shown;
    }
    // count characters of filler with the caret at the end.
    void Fill(int count) {
        // Replaces the whole content, so pictures left by an earlier row of a table are gone as
        // well.
        box.SetWindowText(std::wstring(static_cast<std::size_t>(count), L'a').c_str());
        box.SetSel(-1, 0);
    }

    TempHome home;
    ui_testing::TestSkin skin;
    ui_testing::RecorderWnd parent;
    ui_testing::MainWindowScope main;
    CRichEditCtrlEx box;
    // The tests that insert the picture first assert that this is not negative, so that a list
    // without the code fails them early.
    int emoticon = -1;
    static CString* s_savedFolder;
};

CString* InputBoxTest::s_savedFolder = nullptr;

}  // namespace

TEST_F(InputBoxTest, TypedCharacterBeyondFourHundredOnTheCodesIsRefusedWithTheNote) {
    ASSERT_GE(emoticon, 0);
    struct Case {
        int filler;
        bool withPicture;  // a picture whose code has 4 characters, at the start
        bool refused;
    };
    // With the picture the length to send is the filler plus 4: 395 + 4 = 399 leaves room for the
    // b, 396 + 4 = 400 does not.
    const Case cases[] = {
        {399, false, false},
        {400, false, true},
        {395, true, false},
        {396, true, true},  // the control holds only 397 positions
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filler);
        Fill(c.filler);
        if (c.withPicture) {
            box.SetSel(0, 0);
            box.InsertEmoticon(emoticon);
            // The picture went in at the start and left the caret there. Selecting everything and
            // then dropping the selection brings the caret to the end, where the b is to go.
            box.SetSel(0, -1);
            box.SetSel(-1, 0);
        }
        const CString before = PlainText();
        // Also present in the rows that expect no box: shown must stay 0 there, and an unexpected
        // box would be answered instead of blocking the test.
        BoxAnswer answer(IDOK);
        Type(QStringLiteral("b"));
        EXPECT_EQ(answer.shown, c.refused ? 1 : 0);
        if (c.refused) {
            EXPECT_EQ(answer.text, kFullNote);
            EXPECT_EQ(PlainText(), before);
        } else {
            EXPECT_EQ(PlainText(), before + L"b");
        }
    }
    // Taking a character back is never refused, even in a full box.
    Fill(400);
    BoxAnswer none(IDOK);
    Key(box.m_hWnd, Qt::Key_Backspace, QStringLiteral("\b"));
    EXPECT_EQ(none.shown, 0);
    EXPECT_EQ(PlainText().GetLength(), 399);
}

TEST_F(InputBoxTest, PasteOverTheLimitAsksAndOnOkCutsOnlyThePastedExcess) {
    ASSERT_GE(emoticon, 0);
    // 200 + a picture of 4 + 190 = 394 characters to send; the caret after the first 100.
    const std::wstring head(200, L'a'), tail(190, L'c');
    box.SetWindowText(head.c_str());
    box.SetSel(-1, 0);
    box.InsertEmoticon(emoticon);
    box.ReplaceSel(tail.c_str());
    const CString before = PlainText();
    ASSERT_EQ(before.GetLength(), 394);
    // The caret stands in the middle, so that a cut at the end of the whole text, instead of at
    // the end of the pasted part, would show up as missing letters of the tail.
    box.SetSel(100, 100);
    // Drops the notices caused by filling the box, so that the counts below belong to the paste
    // alone.
    Notices();

    PutOnClipboard(QStringLiteral("0123456789"));
    {
        // The refused paste comes through the menu command and the accepted one through Paste(),
        // so both ways in are shown to ask. Cancel must leave the text as it was and send no
        // notice.
        BoxAnswer cancel(IDCANCEL);
        box.SendMessage(WM_COMMAND, ID_EDIT_PASTE, 0);
        EXPECT_EQ(cancel.shown, 1);
        EXPECT_EQ(cancel.text, kQuestion);
    }
    EXPECT_EQ(PlainText(), before);
    EXPECT_EQ(Notices(), 0);

    {
        // 394 + 10 = 404 is four too many. OK therefore keeps the first six digits, 012345, and
        // the result is 100 + 6 + 100 + 4 + 190 = 400 characters.
        BoxAnswer ok(IDOK);
        box.Paste();
        EXPECT_EQ(ok.shown, 1);
    }
    int pictures = 0;
    const CString after = PlainText(&pictures);
    EXPECT_EQ(after, CString(std::wstring(100, L'a') + L"012345" + std::wstring(100, L'a')) + kFourCharacterCode +
                         tail.c_str());
    EXPECT_EQ(pictures, 1) << "the picture stays a picture";
    EXPECT_EQ(box.GetObjectCount(), 1);
    EXPECT_EQ(Notices(), 1);
}

TEST_F(InputBoxTest, InsertedTextFollowsTheSameRuleAndWaitsForAnOpenBox) {
    // 398 + 2 is exactly 400, which still goes in without a question and with a single notice.
    Fill(398);
    box.InsertText(L"bc");
    EXPECT_EQ(PlainText().GetLength(), 400);
    EXPECT_EQ(Notices(), 1);

    Fill(398);
    {
        // A text that arrives while the question is open is dropped.
        BoxAnswer ok(IDOK, [&] { box.InsertText(L"zz"); });
        // The break counts as one character, so 398 + 4 = 402 is over the limit and OK keeps the
        // first two characters, the break and the x.
        box.InsertText(L"\r\nxyz");
        EXPECT_EQ(ok.shown, 1);
    }
    EXPECT_EQ(PlainText(), CString(std::wstring(398, L'a') + L"\nx"));
}

TEST_F(InputBoxTest, TextAnInputMethodCommitsIsCountedOnTheCodesLikeTypedText) {
    ASSERT_GE(emoticon, 0);
    struct Case {
        int filler;
        int pictures;         // pictures of a four-character code after the filler
        const wchar_t* kept;  // what of "한국어" goes in, committed at once or typed letter by letter
        bool noted;
    };
    // The length before the word is the filler plus four per picture. 318 + 80 = 398 leaves room
    // for two syllables, so the third is refused; 317 + 80 = 397 takes all three.
    const Case cases[] = {
        {397, 0, L"한국어", false},
        {398, 0, L"한국", true},  // the control's own limit leaves room for two: it must not decide silently
        {320, 20, L"", true},     // 400 on the codes in 340 positions
        {318, 20, L"한국", true},
        {317, 20, L"한국어", false},
    };
    const QString word = QStringLiteral("한국어");
    // Used twice per row, so that the word committed at once and the word typed by letters start
    // from the same content. Returns the text to send before the word is added.
    auto fill = [&](const Case& c) {
        Fill(c.filler);
        for (int i = 0; i < c.pictures; ++i)
            box.InsertEmoticon(emoticon);
        box.SetSel(-1, 0);
        return PlainText();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filler);
        const CString before = fill(c);
        {
            BoxAnswer answer(IDOK);
            // The second argument is what is shown as composed and the third what is committed, so
            // the whole word arrives in one event.
            testing_support::InputMethod(box.m_hWnd, QString(), word);
            Pump();
            EXPECT_EQ(answer.shown, c.noted ? 1 : 0);
            if (c.noted)
                EXPECT_EQ(answer.text, kFullNote);
        }
        EXPECT_EQ(PlainText(), before + c.kept);
        EXPECT_LE(PlainText().GetLength(), CRichEditCtrlEx::kMaxLength);

        // Typing the same letters into the same box keeps the same and tells the same.
        fill(c);
        int typedNotes = 0;
        for (QChar letter : word) {
            // A new answer for each letter, because one object answers a single box and more than
            // one letter may be refused: with 320 and 20 pictures none of the three fits. The
            // check below therefore asks whether there was a note, not how many.
            BoxAnswer answer(IDOK);
            Type(QString(letter));
            Pump();
            typedNotes += answer.shown;
        }
        EXPECT_EQ(PlainText(), before + c.kept);
        EXPECT_EQ(typedNotes > 0, c.noted);
    }
}

TEST_F(InputBoxTest, ASyllableRefusedAtTheLimitIsNoLongerShownAsComposed) {
    struct Case {
        int filler;
        const wchar_t* composing;  // shown before the commit
        const wchar_t* commit;
        const wchar_t* next;  // composed with the commit
        const wchar_t* kept;
    };
    // At 400 nothing of the commit fits. At 399 the first of the two committed syllables does, so
    // 국 stays in the text while 어, shown as composed until then, has to disappear from the
    // display.
    const Case cases[] = {
        {400, L"국", L"국", L"", L""},
        {400, L"국", L"국", L"ㅇ", L""},  // the syllable begun after it is shown alone
        {399, L"어", L"국어", L"", L"국"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filler);
        Fill(c.filler);
        const CString before = PlainText();
        testing_support::InputMethod(box.m_hWnd, QString::fromWCharArray(c.composing));
        ASSERT_EQ(Composing(), c.composing);
        {
            BoxAnswer answer(IDOK);
            // One event carries both the commit and the composition that follows it. What is shown
            // afterwards must be that next composition alone, without the refused syllable.
            testing_support::InputMethod(box.m_hWnd, QString::fromWCharArray(c.next),
                                         QString::fromWCharArray(c.commit));
            Pump();
            EXPECT_EQ(answer.shown, 1);
            EXPECT_EQ(answer.text, kFullNote);
        }
        EXPECT_EQ(PlainText(), before + c.kept);
        EXPECT_EQ(Composing(), c.next);
        // Sending empties the box and shows nothing of what was composed.
        if (*c.next)
            testing_support::InputMethod(box.m_hWnd, QString());
        box.ResetInput();
        EXPECT_EQ(Composing(), L"");
    }
}

TEST_F(InputBoxTest, TextToSendHoldsCodesForPicturesOnlyAndBreaksAsLineFeeds) {
    ASSERT_GE(emoticon, 0);
    Type(QStringLiteral("a b\n"));
    box.InsertEmoticon(emoticon);
    Type(QStringLiteral(" c"));
    int pictures = 0;
    // Return was typed as a carriage return, yet the text to send has a line feed for it. The
    // blanks inside and before the words are kept.
    EXPECT_EQ(PlainText(&pictures), CString(L"a b\n") + kFourCharacterCode + L" c");
    EXPECT_EQ(pictures, 1);
}

TEST_F(InputBoxTest, CopyPutsCodesAsUnicodeTextOnlyAndPastingBackGivesText) {
    ASSERT_GE(emoticon, 0);
    Type(QStringLiteral("xy\n"));
    box.InsertEmoticon(emoticon);
    Type(QStringLiteral("z"));
    // The picture takes one position, so x, y, the break, the picture and z lie at 0 to 4; the
    // range 1 to 5 leaves out the x.
    box.SetSel(1, 5);  // "y", the break, the picture, "z"
    box.SendMessage(WM_COMMAND, ID_EDIT_COPY, 0);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->text().toStdWString(), std::wstring(L"y\n") + kFourCharacterCode + L"z");
    EXPECT_FALSE(data->hasHtml());
    EXPECT_FALSE(data->hasImage());

    box.SetSel(-1, 0);
    box.Paste();
    int pictures = 0;
    // A pasted code and a picture look the same in the text to send. The count tells them apart:
    // one picture although the code appears twice.
    EXPECT_EQ(PlainText(&pictures), CString(L"xy\n") + kFourCharacterCode + L"zy\n" + kFourCharacterCode + L"z");
    EXPECT_EQ(pictures, 1) << "the pasted code is text";
}

TEST_F(InputBoxTest, CutCopiesAndRemovesWithoutANoticeOfItsOwn) {
    Type(QStringLiteral("hello"));
    // Drops the notices of the typing, since the check after the cut expects none at all.
    Notices();
    box.SetSel(1, 3);
    box.SendMessage(WM_COMMAND, ID_EDIT_CUT, 0);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("el"));
    EXPECT_EQ(PlainText(), L"hlo");
    EXPECT_EQ(Notices(), 0);
    box.SendMessage(WM_COMMAND, ID_EDIT_SELECT_ALL, 0);
    long start = -1, end = -1;
    box.GetSel(start, end);
    EXPECT_EQ(start, 0);
    // The cut left the three characters hlo, so the selection must end at 3.
    EXPECT_EQ(end, 3);
}

TEST_F(InputBoxTest, ParentIsToldOfEveryChangeButNotOfAnUnknownEmoticon) {
    ASSERT_GE(emoticon, 0);
    Notices();
    // GetCount() is the first index past the list and -1 the last one before it, so both edges are
    // tried. An unknown index must change no text and tell the parent nothing.
    box.InsertEmoticon(CEmoticonMngr::GetInstance()->GetCount());
    box.InsertEmoticon(-1);
    EXPECT_EQ(box.GetObjectCount(), 0);
    EXPECT_EQ(PlainText(), L"");
    EXPECT_EQ(Notices(), 0);

    box.InsertEmoticon(emoticon);
    // An inserted picture is told exactly once. For typed and composed letters at least one notice
    // is required, as a key event may cause more than one.
    EXPECT_EQ(Notices(), 1);
    Type(QStringLiteral("a"));
    EXPECT_GE(Notices(), 1);
    // Letters that are still being composed already count as a change, before anything is
    // committed.
    testing_support::InputMethod(box.m_hWnd, QStringLiteral("ㅎ"));
    EXPECT_GE(Notices(), 1);
    testing_support::InputMethod(box.m_hWnd, QString(), QStringLiteral("한"));
    EXPECT_GE(Notices(), 1);
    EXPECT_EQ(PlainText(), CString(kFourCharacterCode) + L"a한");
    box.ResetInput();
    EXPECT_GE(Notices(), 1);
    EXPECT_EQ(PlainText(), L"");
    // Emptying the box by any other way resets it as well.
    Type(QStringLiteral("b"));
    Notices();
    box.SetWindowText(L"");
    EXPECT_GE(Notices(), 1);
}

TEST_F(InputBoxTest, RefusesDropsAndStaysWhite) {
    auto* edit = qobject_cast<QTextEdit*>(platform::detail::FindLive(box.m_hWnd)->control);
    ASSERT_NE(edit, nullptr);
    // A QTextEdit receives drops through its viewport, the widget that lies under the pointer, so
    // both have to refuse them.
    EXPECT_FALSE(edit->acceptDrops());
    EXPECT_FALSE(edit->viewport()->acceptDrops());
    EXPECT_EQ(edit->palette().color(QPalette::Base), QColor(Qt::white));
    EXPECT_EQ(box.GetEventMask(), CRichEditCtrlEx::kEventMask);
}

TEST_F(InputBoxTest, ContextMenuOffersFourItemsAndGraysCutAndCopyWithoutASelection) {
    struct Case {
        bool selectAll;
        int item;  // the position clicked
        bool cutAndCopyEnabled;
        const wchar_t* textAfter;
        long selectionEnd;
    };
    const Case cases[] = {
        {false, 3, false, L"hi", 2},  // Select All
        {true, 0, true, L"", 0},      // Cut
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        box.SetWindowText(L"hi");
        if (c.selectAll)
            box.SetSel(0, -1);
        else
            box.SetSel(-1, 0);
        std::vector<std::wstring> texts;
        std::vector<bool> enabled;
        // The message that opens the menu does not return until the menu closes, so a timer has to
        // read the items and click from inside the menu's loop.
        QTimer script;
        script.setInterval(5);
        QObject::connect(&script, &QTimer::timeout, [&] {
            // #32768 is the window class of menus. Until the menu is up there is no window or no
            // item rectangle, and the script waits for its next tick.
            HWND window = ::FindWindowW(L"#32768", nullptr);
            auto menu = window ? reinterpret_cast<HMENU>(::SendMessageW(window, MN_GETHMENU, 0, 0)) : nullptr;
            RECT item{};
            if (!menu || !::GetMenuItemRect(nullptr, menu, static_cast<UINT>(c.item), &item))
                return;
            script.stop();
            // Texts and states are read before the click, because the click closes the menu.
            for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
                wchar_t text[64] = {};
                ::GetMenuStringW(menu, static_cast<UINT>(i), text, 64, MF_BYPOSITION);
                texts.emplace_back(text);
                enabled.push_back(!(::GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_GRAYED));
            }
            const POINT middle{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
            testing_support::Mouse(window, QEvent::MouseMove, middle, Qt::NoButton);
            testing_support::Mouse(window, QEvent::MouseButtonPress, middle, Qt::LeftButton);
            testing_support::Mouse(window, QEvent::MouseButtonRelease, middle, Qt::LeftButton);
        });
        script.start();
        // Ends the menu after 60 seconds if the script never got to click, so that the test fails
        // instead of hanging.
        QTimer safety;
        safety.setSingleShot(true);
        QObject::connect(&safety, &QTimer::timeout, [] { ::EndMenu(); });
        safety.start(60000);
        box.SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(5, 5));
        Pump();
        EXPECT_EQ(texts, (std::vector<std::wstring>{L"잘라내기(&X)\tCtrl+X", L"복사(&C)\tCtrl+C",
                                                    L"붙여넣기(&V)\tCtrl+V", L"모두 선택(&A)\tCtrl+A"}));
        EXPECT_EQ(enabled, (std::vector<bool>{c.cutAndCopyEnabled, c.cutAndCopyEnabled, true, true}));
        EXPECT_EQ(PlainText(), c.textAfter);
        long start = -1, end = -1;
        box.GetSel(start, end);
        EXPECT_EQ(end, c.selectionEnd);
    }
    // The second row is the one that cuts, with both letters selected, so its text is what the
    // clipboard holds at the end.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("hi"));
}

TEST_F(InputBoxTest, ABoxThatGoesWhileItsQuestionIsOpenIsLeftAlone) {
    // A box that deletes itself with its window, as the chat window does with itself when its room is left.
    class OwnedBox : public CRichEditCtrlEx {
    protected:
        void PostNcDestroy() override { delete this; }
    };
    ui_testing::RecorderWnd room;
    room.CreateTopLevel(RECT{120, 120, 420, 320});
    // Not deleted by the test: PostNcDestroy frees the object when its window goes.
    auto* owned = new OwnedBox;
    owned->Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_WANTRETURN, CRect(0, 0, 280, 100), &room, 0);
    // Kept because the object is deleted during InsertText; afterwards the test may use the handle
    // but not the pointer.
    const HWND handle = owned->m_hWnd;
    owned->SetWindowText(std::wstring(399, L'a').c_str());
    // Destroying the room destroys its child box and so deletes the object whose InsertText is
    // still waiting for the answer. Once the question returns, InsertText must not touch its
    // members. 399 + 2 = 401 characters make sure that the question comes.
    BoxAnswer answer(IDOK, [&] { room.DestroyWindow(); });
    owned->InsertText(L"bc");
    EXPECT_EQ(answer.shown, 1);
    EXPECT_FALSE(::IsWindow(handle));
}
