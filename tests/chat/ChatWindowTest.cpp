// The chat window itself: registration, where its layout puts the children, focus after the first layout, hiding
// instead of closing, Enter and the two Shift keys, a letter of another layout with and without Ctrl, activation,
// the clipboard dialog's place, the title by skin and the panel repainted after a resize.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

#include "chat/ChatDlg.h"
#include "chat/ChatMessages.h"
#include "chat/ClipboardDlg.h"
#include "chat/QuickViewWnd.h"
#include "core/VorbelApp.h"
#include "mainwnd/MainViewCommands.h"
#include "messaging/ChatRoomMngr.h"
#include "messaging/IChatRoomList.h"
#include "platform/windows/WindowInternal.h"
#include "platform/windows/WindowWidgets.h"
#include "res/Resource.h"
#include "tests/mainwnd/MainViewLink.h"
#include "tests/support/WindowTesting.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/ResManager.h"
#include "ui/SkinMngr.h"
#include "ui/SkinScrollWnd.h"
#include "ui/UiMessages.h"

using namespace testing_support;

namespace {

// The chat list as the room registry sees it: records the time texts and unread counts it is given.
class RecordingRoomList : public IChatRoomList {
public:
    // Stubs that return an entry give back null and UpdateRoomPhoto answers false, so the registry
    // runs here without a list entry for its rooms. Only the two recording setters below keep
    // anything.
    GroupListEntry* AddGroup(const std::wstring&, int, int, int) override { return nullptr; }
    GroupListEntry* AddRoomItem(GroupListEntry*, const std::wstring&, const std::wstring&, const wchar_t*,
                                int) override {
        return nullptr;
    }
    GroupListEntry* FindRoomItem(const std::wstring&) override { return nullptr; }
    void DeleteItem(GroupListEntry*) override {}
    void SetItemText(GroupListEntry*, const std::wstring&) override {}
    void SetItemSubText(GroupListEntry*, const std::wstring&) override {}
    void SetRoomMemberCount(GroupListEntry*, int) override {}
    void RemoveRoomItem(const std::wstring&) override {}
    // Each call overwrites the room's earlier text, so the map shows the latest value and not how
    // many calls were made. A key is present only once a call, or a test's own indexing, has put
    // it there.
    void SetRoomTimeText(const std::wstring& roomId, const std::wstring& text) override { times[roomId] = text; }
    void SetRoomUnreadCount(const std::wstring& roomId, int count) override { unread[roomId] = count; }
    bool UpdateRoomPhoto(const std::wstring&) override { return false; }
    void ClearRooms() override {}
    void SetLayoutEnabled(bool) override {}
    void UpdateLayout() override {}
    void Repaint() override {}

    std::map<std::wstring, std::wstring> times;
    // Indexing a missing room inserts 0, which looks the same as a count reset to 0. A test that
    // expects a reset has to store another number first.
    std::map<std::wstring, int> unread;
};

// Walks the parent's direct children and returns the first whose permanent window object is a T,
// or null when there is none. Grandchildren are not searched, and of several children of one type
// only the first in the window order is found.
template <class T>
T* ChildOf(HWND parent) {
    for (HWND child = ::GetWindow(parent, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (auto* wnd = dynamic_cast<T*>(CWnd::FromHandlePermanent(child)))
            return wnd;
    }
    return nullptr;
}

// A child's rectangle in its parent's client coordinates.
CRect PlaceOf(HWND child) {
    // The rectangle is first taken in screen coordinates, then mapped as two points, its top left
    // and bottom right corners, from the screen (the null source) to the parent's client area.
    CRect r;
    ::GetWindowRect(child, &r);
    ::MapWindowPoints(nullptr, ::GetParent(child), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// A key as the desktop delivers it to the window's control, with the native codes of the key that was pressed.
void NativeKey(HWND hwnd, QEvent::Type type, int qtKey, Qt::KeyboardModifiers modifiers, quint32 nativeVirtualKey,
               const QString& text = QString()) {
    // The event goes to the widget of the native control when the window has one, else to its
    // client widget. sendEvent handles it before returning, so the caller sees the effect of the
    // key itself at once; posted work still needs a Pump. A failed assertion leaves only this
    // helper, not the calling test.
    platform::detail::WindowRecord* rec = platform::detail::FindLive(hwnd);
    ASSERT_NE(rec, nullptr);
    QWidget* target = rec->control ? rec->control : static_cast<QWidget*>(rec->clientWidget);
    QKeyEvent event(type, qtKey, modifiers, 0, nativeVirtualKey, 0, text);
    QCoreApplication::sendEvent(target, &event);
}

// X11 key symbols of the two Shift keys. Qt reports both as Key_Shift, so the native virtual key
// is the only thing in the event that tells left from right.
constexpr quint32 kShiftLeft = 0xFFE1;
constexpr quint32 kShiftRight = 0xFFE2;

// A registered room with its window made as the main view makes it, shown, with an owner view that records what
// it is told.
struct ChatWindowFixture : ::testing::Test {
    void SetUp() override { Open(false); }
    // Builds everything in order of need: skin, chat list, room, owner, window. The room must be
    // registered before the window is made, because the constructor is given what FindRoom
    // returns. The assertions return from Open alone.
    void Open(bool group) {
        res::RegisterProgramResources();
        // The installed skin: the window's pictures and its children's.
        m_savedSkin = theApp.m_strSkinFolder;
        theApp.m_strSkinFolder = CString(VORBEL_INSTALL_ROOT) + L"skin/";
        CResManager::GetInstance()->Load();
        // Set before the room is opened, so that what the registry tells its list about this room
        // reaches the recorder from the start.
        GetRoomRegistry().SetChatList(&list);
        if (group)
            GetRoomRegistry().AddRoom({{L"수진", L"k2"}, {L"하늘", L"k3"}}, false, kRoom, L"");
        else
            GetRoomRegistry().OpenRoom(kRoom, L"Friend");
        ASSERT_TRUE(owner.CreateTopLevel(CRect(0, 0, 50, 50)));
        chat = new CChatDlg(GetRoomRegistry().FindRoom(kRoom), &owner, kRoom);
        ASSERT_TRUE(chat->Create(IDD_CHAT_DLG, nullptr));
        // Kept apart from the object so that TearDown can ask whether the window still exists
        // without touching chat.
        hwnd = chat->m_hWnd;
        chat->SetWindowPos(nullptr, 100, 100, 400, 500, SWP_NOZORDER | SWP_SHOWWINDOW);
        input = ChildOf<CRichEditCtrlEx>(hwnd);
        ASSERT_NE(input, nullptr);
        // Focus comes only after messages have been handled, so the fixture waits for it. Tests
        // can then send keys to the input box at once.
        ASSERT_TRUE(WaitFor([&] { return ::GetFocus() == input->m_hWnd; }));
    }
    // Undoes Open from the window outwards: the window goes before its room, the registry lets go
    // of the list before that member is destroyed, and the pictures are released before the skin
    // folder is put back.
    void TearDown() override {
        if (::IsWindow(hwnd))
            ::DestroyWindow(hwnd);
        GetRoomRegistry().RemoveRoom(kRoom);
        GetRoomRegistry().SetChatList(nullptr);
        CResManager::GetInstance()->Release();
        theApp.m_strSkinFolder = m_savedSkin;
    }
    static constexpr const wchar_t* kRoom = L"chat-room";
    RecordingRoomList list;
    ui_testing::RecorderWnd owner;
    CChatDlg* chat = nullptr;
    HWND hwnd = nullptr;
    CRichEditCtrlEx* input = nullptr;
    CString m_savedSkin;
};

TEST_F(ChatWindowFixture, TheFirstLayoutPlacesTheChildrenAndFocusesTheInputBox) {
    EXPECT_EQ(GetRoomRegistry().GetChatWindow(kRoom), hwnd);
    EXPECT_EQ(::GetFocus(), input->m_hWnd);  // waited for in SetUp
    EXPECT_TRUE(input->IsWindowVisible());
    EXPECT_FALSE(PlaceOf(input->m_hWnd).IsRectEmpty());
    SaveGrab(Grab(hwnd), QStringLiteral("chat-window"));
}

// The rows stack without gaps. Collapsed, the panel ends at 38, the list fills 38 to 209 and the
// tools take 209 to 237. An expanded panel pushes the list's top to 88; a quick view text takes 30
// pixels from its bottom, 179 to 209. A sticker takes 58 by 58 at (2, 239) and moves the input
// box's left edge from 9 to 65.
TEST_F(ChatWindowFixture, LayoutFollowsThePanelTheQuickViewAndTheSticker) {
    auto* panel = ChildOf<CChatParticipantWnd>(hwnd);
    auto* scroll = ChildOf<CSkinScrollWnd>(hwnd);
    auto* quick = ChildOf<CQuickViewWnd>(hwnd);
    auto* tools = ChildOf<CChatToolBox>(hwnd);
    auto* sticker = ChildOf<CStickerInputWnd>(hwnd);
    CWnd* send = chat->GetDlgItem(kChatSendButtonId);
    ASSERT_TRUE(panel && scroll && quick && tools && sticker && send);
    const std::wstring picture = (theApp.m_strSkinFolder + L"icn_emoticon_n.png").str();

    struct Case {
        const char* name;
        bool expanded;
        // An empty text folds the quick view to no height: its top and bottom are then both 209.
        const wchar_t* quickText;
        bool withSticker;
        CRect panel, list, quick, tools, sticker, input;
    };
    // A 302 by 302 client area; the send button always stands at (240, 244), 56 by 50.
    const Case cases[] = {
        {"collapsed",
         false,
         L"",
         false,
         {0, 0, 302, 38},
         {0, 38, 302, 209},
         {0, 209, 302, 209},
         {0, 209, 302, 237},
         {2, 239, 2, 239},
         {9, 245, 235, 293}},
        {"expanded",
         true,
         L"",
         false,
         {0, 0, 302, 88},
         {0, 88, 302, 209},
         {0, 209, 302, 209},
         {0, 209, 302, 237},
         {2, 239, 2, 239},
         {9, 245, 235, 293}},
        {"quick view",
         false,
         L"민지 : 안녕",
         false,
         {0, 0, 302, 38},
         {0, 38, 302, 179},
         {0, 179, 302, 209},
         {0, 209, 302, 237},
         {2, 239, 2, 239},
         {9, 245, 235, 293}},
        {"sticker",
         false,
         L"",
         true,
         {0, 0, 302, 38},
         {0, 38, 302, 209},
         {0, 209, 302, 209},
         {0, 209, 302, 237},
         {2, 239, 60, 297},
         {65, 245, 235, 293}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Panel, quick view and sticker are set anew in every case, so no row depends on what the
        // row before left behind.
        chat->SendMessage(UWM_PARTICIPANTS_TOGGLED, c.expanded ? 1 : 0, 0);
        quick->SetText(c.quickText);
        if (c.withSticker)
            ASSERT_TRUE(sticker->SetStickerImage(picture));
        else
            sticker->SetStickerImage(L"");
        // The size is passed in directly, so the expected numbers hold although the window itself
        // was opened at 400 by 500.
        chat->LayoutControls(302, 302);
        EXPECT_EQ(PlaceOf(panel->m_hWnd), c.panel);
        EXPECT_EQ(PlaceOf(scroll->m_hWnd), c.list);
        EXPECT_EQ(PlaceOf(quick->m_hWnd), c.quick);
        EXPECT_EQ(PlaceOf(tools->m_hWnd), c.tools);
        EXPECT_EQ(PlaceOf(sticker->m_hWnd), c.sticker);
        EXPECT_EQ(PlaceOf(input->m_hWnd), c.input);
        EXPECT_EQ(PlaceOf(send->m_hWnd), CRect(240, 244, 296, 294));
    }
}

TEST_F(ChatWindowFixture, EscAndCloseHideTheWindowKeepItRegisteredAndTellTheOwnerWhereItWas) {
    struct Case {
        const char* name;
        std::function<void()> act;
    };
    // Esc is sent to the input box, which has the focus, and not to the window. The close is only
    // posted, so it takes effect while WaitFor below handles messages.
    const Case cases[] = {
        {"Esc", [&] { Key(input->m_hWnd, Qt::Key_Escape); }},
        {"close", [&] { chat->PostMessage(WM_CLOSE, 0, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Shows the window again after the previous case hid it, at the place the notice must
        // report: 120 + 400 and 130 + 500 give the corner (520, 630).
        chat->SetWindowPos(nullptr, 120, 130, 400, 500, SWP_NOZORDER | SWP_SHOWWINDOW);
        Pump();
        // Cleared after the pump, so that messages caused by the move itself cannot satisfy the
        // wait below.
        owner.Clear();
        c.act();
        ASSERT_TRUE(WaitFor([&] { return owner.Count(UWM_CHAT_WINDOW_RECT) > 0; }));
        EXPECT_FALSE(chat->IsWindowVisible());
        EXPECT_TRUE(::IsWindow(hwnd));
        EXPECT_EQ(GetRoomRegistry().GetChatWindow(kRoom), hwnd);
        const MSG* told = owner.Last(UWM_CHAT_WINDOW_RECT);
        EXPECT_EQ(told->lParam, 0);
        // The message carries the address of the window's own rectangle, not a copy, so the owner
        // may read it only while the chat object lives.
        ASSERT_EQ(told->wParam, reinterpret_cast<WPARAM>(&chat->ChatWindowRect));
        EXPECT_EQ(CRect(chat->ChatWindowRect), CRect(120, 130, 520, 630));
    }
}

TEST_F(ChatWindowFixture, EnterSendsUnlessTheLeftShiftKeyIsHeld) {
    struct Case {
        const char* name;
        quint32 shift;  // 0: no Shift key
        bool lineBreak;
    };
    const Case cases[] = {
        {"Enter", 0, false},
        {"right Shift", kShiftRight, false},
        {"left Shift", kShiftLeft, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        input->SetWindowText(L"hi");
        input->SetSel(2, 2);
        // Both Shift keys set the same modifier. Right Shift must still act as plain Enter, so the
        // window has to go by the key pressed beforehand and not by this flag.
        const Qt::KeyboardModifiers held = c.shift ? Qt::ShiftModifier : Qt::NoModifier;
        if (c.shift)
            NativeKey(input->m_hWnd, QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier, c.shift);
        NativeKey(input->m_hWnd, QEvent::KeyPress, Qt::Key_Return, held, 0, QStringLiteral("\r"));
        NativeKey(input->m_hWnd, QEvent::KeyRelease, Qt::Key_Return, held, 0);
        if (c.shift)
            NativeKey(input->m_hWnd, QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier, c.shift);
        Pump();
        CString text;
        input->GetWindowText(text);
        // Either character counts as a line break, so the check does not depend on which one the
        // control stores.
        EXPECT_EQ(text.Find(L'\n') >= 0 || text.Find(L'\r') >= 0, c.lineBreak) << WideToUtf8(text.str());
        EXPECT_TRUE(::IsWindow(hwnd));
    }
}

TEST_F(ChatWindowFixture, ALetterOfAnotherLayoutIsTypedAndWithCtrlIsTheCommandOfItsKey) {
    constexpr quint32 kKeyA = 38;  // the place of "A", where a Russian layout types "ф"
    input->SetWindowText(L"abc");
    input->SetSel(3, 3);
    // 0x424 is the capital Ф, since Qt names a letter key by its upper case, while the text
    // carries the small letter that is typed.
    KeyAt(input->m_hWnd, kKeyA, 0x424, QStringLiteral("ф"));
    Pump();
    CString text;
    input->GetWindowText(text);
    EXPECT_EQ(text, L"abcф") << "typed, not taken for a command";
    long start = -1, end = -1;
    input->GetSel(start, end);
    // Three letters and the typed one: the caret stands after the fourth with nothing selected.
    EXPECT_EQ(start, 4);
    EXPECT_EQ(end, 4);

    KeyAt(input->m_hWnd, kKeyA, 0x424, QStringLiteral("ф"), Qt::ControlModifier);
    Key(input->m_hWnd, Qt::Key_Control);  // let go of Ctrl
    Pump();
    input->GetWindowText(text);
    EXPECT_EQ(text, L"abcф");
    input->GetSel(start, end);
    EXPECT_EQ(start, 0) << "Ctrl with the key at the place of A selects all";
    EXPECT_EQ(end, 4);
}

TEST_F(ChatWindowFixture, TheClipboardDialogOpensInsideTheMonitorWhenThereIsNoRoomToTheRight) {
    RECT monitor{};
    chat->GetMonitorRect(&monitor);
    // Leaves 48 pixels to the right of the window (350 - 302), too few for the dialog's 150. On a
    // monitor ending at 1920 the window starts at 1570 and the dialog is expected at 1670, 100
    // right of and 100 below the window's corner, and not docked.
    chat->SetWindowPos(nullptr, monitor.right - 350, 40, 302, 400, SWP_NOZORDER | SWP_SHOWWINDOW);
    chat->ToggleClipboardDialog();
    CClipboardDlg* clipboard = nullptr;
    // The dialog is a top-level window and not a child of the chat window, so ChildOf would not
    // find it.
    for (HWND top : platform::detail::TopLevelWindows()) {
        if (auto* d = dynamic_cast<CClipboardDlg*>(CWnd::FromHandlePermanent(top)))
            clipboard = d;
    }
    ASSERT_NE(clipboard, nullptr);
    CRect place;
    clipboard->GetWindowRect(&place);
    EXPECT_TRUE(clipboard->IsWindowVisible());
    EXPECT_EQ(place, CRect(monitor.right - 250, 140, monitor.right - 100, 442));
    EXPECT_EQ(clipboard->m_bDocked, 0);
    chat->ToggleClipboardDialog();
    EXPECT_FALSE(clipboard->IsWindowVisible());
}

TEST_F(ChatWindowFixture, TheDockedClipboardDialogTravelsWithTheWindowAndAnUndockedOneStays) {
    chat->SetWindowPos(nullptr, 100, 50, 302, 400, SWP_NOZORDER | SWP_SHOWWINDOW);
    chat->ToggleClipboardDialog();
    CClipboardDlg* clipboard = nullptr;
    for (HWND top : platform::detail::TopLevelWindows()) {
        if (auto* d = dynamic_cast<CClipboardDlg*>(CWnd::FromHandlePermanent(top)))
            clipboard = d;
    }
    ASSERT_NE(clipboard, nullptr);
    auto placeOf = [&] {
        CRect r;
        clipboard->GetWindowRect(&r);
        return r;
    };
    // Docked, it starts at the window's right edge, 100 + 302 = 402, and shares its top and
    // height. The move below gives 140 + 302 = 442 and a height of 420, so it ends at 490.
    EXPECT_EQ(placeOf(), CRect(402, 50, 552, 450));

    chat->SetWindowPos(nullptr, 140, 70, 302, 420, SWP_NOZORDER);
    EXPECT_EQ(placeOf(), CRect(442, 70, 592, 490));

    // Moved away by the user: it stays where it is, and the window does not snap while it shows.
    clipboard->m_bDocked = 0;
    clipboard->SetWindowPos(nullptr, 700, 300, 150, 200, SWP_NOZORDER);
    chat->SetWindowPos(nullptr, 160, 90, 302, 420, SWP_NOZORDER);
    EXPECT_EQ(placeOf(), CRect(700, 300, 850, 500));
    CRect window;
    chat->GetWindowRect(&window);
    EXPECT_EQ(window.TopLeft(), CPoint(160, 90));
}

// The read notices a one-to-one room sends; a group room sends none.
struct ActivationCase {
    const char* name;
    bool group;
    int notices;
};

class ChatWindowActivation : public ChatWindowFixture, public ::testing::WithParamInterface<ActivationCase> {
public:
    // Left empty because the kind of room comes from the parameter and the link must exist before
    // the window is opened. The test calls Open itself; TearDown is still the fixture's.
    void SetUp() override {}
};

TEST_P(ChatWindowActivation, ResetsTheUnreadCountAndSendsAReadNoticeOnlyInOneToOneRooms) {
    mainwnd_testing::HandlerLink link;
    ASSERT_TRUE(link.IsOpen());
    Open(GetParam().group);
    // The window came to the front once already.
    ::SetActiveWindow(owner.m_hWnd);
    // The result is dropped on purpose: lines sent while the window opened must not be counted
    // below.
    link.Sent();
    list.unread[kRoom] = 5;
    list.times.clear();
    ::SetActiveWindow(hwnd);
    EXPECT_EQ(list.unread[kRoom], 0);
    EXPECT_EQ(list.times.count(kRoom), 0u) << "seeing the room is not a new message: its time stays";
    int notices = 0;
    // Counts the lines that begin with "N:chat-room:R:"; rfind with position 0 matches only at the
    // start, and each match adds 1.
    for (const std::string& line : link.Sent())
        notices += line.rfind("N:" + WideToUtf8(kRoom) + ":R:", 0) == 0;
    EXPECT_EQ(notices, GetParam().notices);
}

INSTANTIATE_TEST_SUITE_P(Rooms, ChatWindowActivation,
                         ::testing::Values(ActivationCase{"OneToOne", false, 1}, ActivationCase{"Group", true, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChatWindowFixture, ASkinChangeSwitchesTheTitleBetweenTextAndPicture) {
    CSkinMngr* skin = CSkinMngr::GetInstance();
    // The skin manager is shared by the whole process, so the flag is put back at the end for
    // later tests.
    const bool saved = skin->m_bUseSkinColor;
    // Reads the bitmap afresh on each call, as a refresh may replace it. No bitmap gives a size of
    // 0 by 0, which is why the picture's own width is checked to be above 0.
    auto titleSize = [&] {
        Gdiplus::Bitmap* title = chat->m_skinFrame.m_pTitleBitmap;
        return title ? CSize(title->GetWidth(), title->GetHeight()) : CSize();
    };
    Gdiplus::Image* picture = CResManager::GetGlobalImage(L"title.img");
    const CSize pictureSize(picture->GetWidth(), picture->GetHeight());
    ASSERT_GT(pictureSize.cx, 0);

    skin->m_bUseSkinColor = false;
    chat->SendMessage(UWM_SKIN_REFRESH, 0, 0);
    EXPECT_EQ(titleSize(), pictureSize);
    skin->m_bUseSkinColor = true;
    chat->SendMessage(UWM_SKIN_REFRESH, 0, 0);
    const CSize text = titleSize();
    EXPECT_NE(text, pictureSize);
    EXPECT_GT(text.cx, 0);
    skin->m_bUseSkinColor = false;
    chat->SendMessage(UWM_SKIN_REFRESH, 0, 0);
    EXPECT_EQ(titleSize(), pictureSize);
    skin->m_bUseSkinColor = saved;
}

}  // namespace

TEST_F(ChatWindowFixture, AResizeFromOutsideRepaintsThePanelsHeaderLineAcrossTheNewWidth) {
    chat->SetWindowPos(nullptr, 100, 100, 302, 400, SWP_NOZORDER | SWP_SHOWWINDOW);
    // Paints the window once at its old width, so that the later grab shows what the resize
    // repainted.
    Grab(hwnd);
    // The window manager resizes the frame, as a person dragging its edge on the desktop does.
    platform::detail::WindowRecord* rec = platform::detail::FindLive(hwnd);
    ASSERT_NE(rec, nullptr);
    // Resizes the frame widget directly and bypasses SetWindowPos. The window learns of it through
    // events, hence the wait for a client wider than 400, which the old 302 cannot meet.
    rec->frame->resize(484, 704);
    ASSERT_TRUE(WaitFor([&] {
        CRect client;
        chat->GetClientRect(&client);
        return client.Width() > 400;
    }));
    auto* panel = ChildOf<CChatParticipantWnd>(hwnd);
    ASSERT_NE(panel, nullptr);
    CRect place;
    panel->GetWindowRect(&place);
    CRect window;
    chat->GetWindowRect(&window);
    // From screen to window coordinates, to match the grabbed picture.
    place.OffsetRect(-window.TopLeft());
    ASSERT_GT(place.Width(), 400);
    const QImage image = Grab(hwnd);
    const int lineY = place.top + CChatParticipantWnd::kHeaderHeight - 1;
    // The first point lay inside the old width of 302; the other two lie in the part the resize
    // added.
    for (const int x : {place.left + 10, place.left + 350, place.right - 3})
        EXPECT_EQ(RgbAt(image, x, lineY), 0xDBDBDDu) << x;
}

TEST_F(ChatWindowFixture, AResizeFromOutsideNearAnEdgeStaysAResize) {
    // Snapping a moved window to an edge must not turn a resize by the window manager into a move: the manager
    // keeps the frame where the person holds it, and the window's own picture would then lie beside it.
    chat->SetWindowPos(nullptr, 100, 100, 302, 400, SWP_NOZORDER | SWP_SHOWWINDOW);
    ASSERT_TRUE(WaitFor([&] { return ::GetActiveWindow() == hwnd; }));
    RECT work{};
    ASSERT_TRUE(::SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0));
    platform::detail::WindowRecord* rec = platform::detail::FindLive(hwnd);
    ASSERT_NE(rec, nullptr);
    // With a work area ending at 1920 the width is 1814 and the right edge 1914. Snapping would
    // shift the window to start at 106, which the exact rectangles below rule out.
    const int width = static_cast<int>(work.right) - 100 - 6;  // the right edge 6 pixels short of the work area's
    rec->frame->resize(width, 500);
    ASSERT_TRUE(WaitFor([&] {
        CRect window;
        chat->GetWindowRect(&window);
        return window.Height() == 500;
    }));
    CRect window;
    chat->GetWindowRect(&window);
    EXPECT_EQ(window, CRect(100, 100, 100 + width, 600));
    EXPECT_EQ(rec->frame->geometry(), QRect(100, 100, width, 500));

    // A move alone still snaps to the edge.
    chat->SetWindowPos(nullptr, 100 + 4, 100, 0, 0, SWP_NOZORDER | SWP_NOSIZE | SWP_NOACTIVATE);
    // The move alone puts the right edge 2 pixels short of the work area's (6 - 4), and the snap
    // closes that gap. The zero size is ignored because of SWP_NOSIZE.
    chat->GetWindowRect(&window);
    EXPECT_EQ(window.right, work.right);
}
