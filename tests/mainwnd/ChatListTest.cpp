// The room list: rooms inserted at the front and moved to the top, their kept times and counts, the member count
// text, the unread badge, the empty view with its new-chat button, and the participant pop-up that a click on a
// room's picture starts and the next click replaces; a last message's first line whatever ends it; emoji in a row and
// its tip.
#include <gtest/gtest.h>

#include "chat/ParticipantThread.h"
#include "mainwnd/ChatListCtrl.h"
#include "mainwnd/MainViewMessages.h"
#include "messaging/ChatRoomMngr.h"
#include "res/Resource.h"
#include "tests/mainwnd/MainViewTesting.h"
#include "tests/support/WindowTesting.h"
#include "ui/ImageTextButton.h"

using namespace mainview_testing;
using namespace testing_support;

namespace {

struct RoomListFixture {
    RoomListFixture() : skin(home) {
        res::RegisterProgramResources();
        WriteListPictures(skin);
        parent.CreateTopLevel(CRect(100, 100, 400, 600));
        list.CreateList(CRect(0, 0, 300, 500), &parent, 1102, false, 1, 1, WS_VISIBLE);
        Gdiplus::Font* font = CResManager::GetGlobalGdipFont(L"gulim.12");
        list.SetChatListStyle(font, 0xFF535355, font, 0xFF858585, font, 0xFF222222, font, 0xFFA3A0A0, font, 0xFFFFFFFF,
                              font, 0xFF7A7C7C, font, 0xFF868686);
        list.m_hOwnerWnd = parent.m_hWnd;
        list.m_pListBkBrush->SetColor(Gdiplus::Color(0xFFFAFBFB));
        list.m_pHoverBrush->SetColor(Gdiplus::Color(0xFFF5F5F5));
        group = list.AddGroup(std::wstring(), 0, 0, 0);
    }
    ~RoomListFixture() { parent.DestroyWindow(); }
    std::string Order() const {
        std::string text;
        for (const GroupListEntry* item : list.GetGroupItems(0))
            text += WideToUtf8(item->strKey.str());
        return text;
    }
    // The columns of the row whose pixels have the colour.
    static std::pair<int, int> Extent(const QImage& image, int y, QRgb color) {
        int first = -1, last = -1;
        for (int x = 0; x < image.width(); ++x) {
            if (RgbAt(image, x, y) == (color & 0xFFFFFF)) {
                if (first < 0)
                    first = x;
                last = x;
            }
        }
        return {first, last};
    }

    TempHome home;
    ui_testing::TestSkin skin;
    ui_testing::RecorderWnd parent;
    CChatListCtrl list;
    GroupListEntry* group = nullptr;
};

TEST(ChatListCtrl, NewRoomsGoFirstAndAMessageMovesARoomToTheTop) {
    RoomListFixture f;
    f.list.AddRoomItem(f.group, L"Alpha", L"A", nullptr, 1);
    f.list.AddRoomItem(f.group, L"Beta", L"B", nullptr, 1);
    f.list.AddRoomItem(f.group, L"Gamma", L"C", nullptr, 2);
    EXPECT_EQ(f.Order(), "CBA");
    EXPECT_EQ(f.list.AddRoomItem(nullptr, L"x", L"x", nullptr, 1), nullptr);
    EXPECT_EQ(f.list.AddRoomItem(f.list.FindRoomItem(L"A"), L"x", L"x", nullptr, 1), nullptr);

    f.list.MoveRoomItemToTop(L"A");
    f.list.SetRoomTimeText(L"A", L"PM 3:15");
    f.list.SetRoomUnreadCount(L"A", 4);
    EXPECT_EQ(f.Order(), "ACB");
    f.list.MoveRoomItemToTop(L"A");  // already first
    f.list.MoveRoomItemToTop(L"nope");
    EXPECT_EQ(f.Order(), "ACB");

    // A room added again keeps its time and count; a room without state stays without.
    f.list.DeleteItem(f.list.FindRoomItem(L"A"));
    f.list.AddRoomItem(f.group, L"Alpha", L"A", nullptr, 1);
    ASSERT_NE(f.list.FindRoomState(L"A"), nullptr);
    EXPECT_EQ(f.list.FindRoomState(L"A")->strTime, L"PM 3:15");
    EXPECT_EQ(f.list.FindRoomState(L"A")->nUnread, 4);
    f.list.SetRoomUnreadCount(L"ghost", 3);
    EXPECT_EQ(f.list.FindRoomState(L"ghost"), nullptr);
    EXPECT_EQ(CChatListCtrl::CountText(3), L"(3명)");
}

TEST(ChatListCtrl, TheBadgeShowsOnlyAnUnreadCountAndGrowsWithIt) {
    RoomListFixture f;
    f.list.AddRoomItem(f.group, L"Alpha", L"A", L"last words", 1);
    Pump(20);
    const int badgeRow = 30 + 8;  // the badge starts 30 below the cell's top
    EXPECT_EQ(f.Extent(Grab(f.list.m_hWnd), badgeRow, kBadgeColor).first, -1);
    f.list.SetRoomUnreadCount(L"A", 7);
    const auto one = f.Extent(Grab(f.list.m_hWnd), badgeRow, kBadgeColor);
    f.list.SetRoomUnreadCount(L"A", 77);
    QImage grab = Grab(f.list.m_hWnd);
    SaveGrab(grab, "chatlist-badge");
    const auto two = f.Extent(grab, badgeRow, kBadgeColor);
    ASSERT_GE(one.first, 0);
    EXPECT_LT(two.first, one.first);  // right-aligned: a wider number starts further left
    EXPECT_NEAR(two.second, one.second, 2);
    EXPECT_EQ(RgbAt(grab, 6 + 21, 7 + 21), kThumbColor & 0xFFFFFF);  // a one-to-one room's default picture
}

TEST(ChatListCtrl, ATimeWiderThanItsColumnEndsInsideTheRowAndTheTitleGivesWay) {
    RoomListFixture f;
    f.list.AddRoomItem(f.group, std::wstring(40, L'W').c_str(), L"A", L"last words", 1);
    f.list.SetRoomTimeText(L"A", L"AM 10:37:59 (wide)");
    Pump(20);
    const QImage grab = Grab(f.list.m_hWnd);
    SaveGrab(grab, "chatlist-wide-time");
    const int right = f.list.FindRoomItem(L"A")->rect.right;
    const QRgb background = RgbAt(grab, right - 1, 2);
    // The columns of the time's band (its line, below the title's top) that hold ink.
    int first = -1, last = -1;
    for (int x = 56; x < right; ++x) {
        for (int y = 14; y < 24; ++y) {
            if (RgbAt(grab, x, y) != background) {
                if (first < 0 || x < first)
                    first = x;
                last = std::max(last, x);
            }
        }
    }
    ASSERT_GE(last, 0);
    EXPECT_LT(last, right - 1) << "the time ends before the row's edge";
    // The title gave way: between its ellipsis and the time there is a gap of background.
    int gap = 0;
    for (int x = right - 56; x > 56 && gap == 0; --x) {
        bool ink = false;
        for (int y = 14; y < 24; ++y)
            ink = ink || RgbAt(grab, x, y) != background;
        if (!ink)
            gap = x;
    }
    EXPECT_GT(gap, 56) << "title and time do not run into each other";
}

TEST(ChatListCtrl, TheEmptyViewOffersTheNewChatButtonUntilARoomIsDrawn) {
    RoomListFixture f;
    f.list.UpdateLayout();
    QImage empty = Grab(f.list.m_hWnd);
    EXPECT_EQ(RgbAt(empty, 150, 110), kNewChatColor & 0xFFFFFF);
    ASSERT_NE(f.list.GetNewChatButton(), nullptr);
    EXPECT_TRUE(f.list.GetNewChatButton()->IsWindowVisible());
    CRect button;
    f.list.GetNewChatButton()->GetWindowRect(&button);
    f.list.ScreenToClient(&button);
    CRect client;
    f.list.GetClientRect(&client);
    EXPECT_EQ(button.TopLeft(), CPoint(client.Width() / 2 - 67, 191));

    f.list.AddRoomItem(f.group, L"Group", L"G", nullptr, 3);
    QImage filled = Grab(f.list.m_hWnd);
    EXPECT_FALSE(f.list.GetNewChatButton()->IsWindowVisible());
    EXPECT_EQ(RgbAt(filled, 6 + 21, 7 + 21), kRoomThumbColor & 0xFFFFFF);  // more than one other member
}

TEST(ChatListCtrl, APictureClickStartsThePopUpAndTheNextReplacesIt) {
    RoomListFixture f;
    // The pop-up shows the rooms' members as the registry lists them.
    GetRoomRegistry().AddRoom({{L"수진", L"k2"}}, false, L"R1", L"");
    GetRoomRegistry().AddRoom({{L"하늘", L"k3"}}, false, L"R2", L"");
    f.list.AddRoomItem(f.group, L"Second", L"R2", nullptr, 1);
    f.list.AddRoomItem(f.group, L"First", L"R1", nullptr, 1);
    Pump(20);
    f.list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20));  // on the first room's picture
    CParticipantThread* first = f.list.GetParticipantPopup();
    ASSERT_NE(first, nullptr);
    const DWORD firstId = first->m_nThreadID;
    ASSERT_TRUE(WaitFor([&] { return first->GetPopupWindow() != nullptr; }));
    const HWND firstWindow = first->GetPopupWindow();
    EXPECT_TRUE(::IsWindowVisible(firstWindow));
    EXPECT_EQ(first->GetTitle(), L"First");
    EXPECT_EQ(f.list.m_selection.size(), 1u);

    f.list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(150, 20));  // beside the picture: no pop-up change
    EXPECT_EQ(f.list.GetParticipantPopup(), first);

    f.list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 56 + 20));
    CParticipantThread* second = f.list.GetParticipantPopup();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetRoomId(), L"R2");
    // The first one was told to stop and to quit: its window and its thread end.
    ASSERT_TRUE(WaitFor([&] { return !::IsWindow(firstWindow) && !CParticipantThread::FromThreadId(firstId); }));
    // The pop-up copied its texts: the item may go.
    f.list.DeleteItem(f.list.FindRoomItem(L"R2"));
    EXPECT_EQ(second->GetTitle(), L"Second");

    // A pop-up whose window already went (it faded out) does not block the next one.
    ASSERT_TRUE(WaitFor([&] { return second->GetPopupWindow() != nullptr; }));
    ::DestroyWindow(second->GetPopupWindow());
    f.list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20));
    ASSERT_NE(f.list.GetParticipantPopup(), nullptr);
    EXPECT_EQ(f.list.GetParticipantPopup()->GetRoomId(), L"R1");
    ASSERT_TRUE(WaitFor([&] {
        CParticipantThread* last = f.list.GetParticipantPopup();
        return last && last->GetPopupWindow() != nullptr;
    }));
    GetRoomRegistry().RemoveRoom(L"R1");
    GetRoomRegistry().RemoveRoom(L"R2");
}

// A last message whose lines end in a line or paragraph separator shows in its row as with line feeds.
TEST(ChatListCtrl, ARowShowsTheFirstLineOfTheLastMessageWhateverEndsIt) {
    RoomListFixture f;
    GroupListEntry* item = f.list.AddRoomItem(f.group, L"Alpha", L"A", L"", 1);
    ExpectRowsShowTheFirstLineWhateverEndsIt(
        [&](const std::wstring& message) {
            f.list.SetItemSubText(item, message);
            const QImage grab = Grab(f.list.m_hWnd);
            return grab.copy(0, 0, grab.width(), 56);
        },
        "chatlist-line-ends");
}

// A last message of emoji shows them in colour in its row, and in the tip that the pointer over the row brings.
TEST(ChatListCtrl, EmojiShowInColourInTheRowAndItsTip) {
    RoomListFixture f;
    std::wstring text;
    for (int i = 0; i < 60; ++i)
        text += std::wstring(1, static_cast<wchar_t>(0x1F600 + i % 8)) + (i % 6 == 5 ? L" " : L"");
    f.list.AddRoomItem(f.group, L"Emoji", L"E", text.c_str(), 1);
    Pump(20);
    // Pixels of strong colour: a colour emoji has many, a replacement glyph none.
    const auto colourful = [](const QImage& image, QRect area) {
        int n = 0;
        area &= image.rect();
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c(image.pixel(x, y));
                n += c.hsvSaturation() > 120 && c.value() > 120;
            }
        }
        return n;
    };
    const QImage list = Grab(f.list.m_hWnd);
    SaveGrab(list, "chatlist-emoji-row");
    EXPECT_GT(colourful(list, QRect(56, 28, 244, 28)), 10 * 10) << "ten emoji or more in the row";

    POINT screen{120, 42};  // on the message line
    f.list.ClientToScreen(&screen);
    ::SetCursorPos(screen.x, screen.y);
    f.list.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(120, 42));
    struct Search {
        HWND parent;
        HWND tip = nullptr;
    } search{f.parent.m_hWnd};
    ::EnumWindows(
        [](HWND hwnd, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            if (hwnd != s->parent && ::IsWindowVisible(hwnd))
                s->tip = hwnd;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    ASSERT_NE(search.tip, nullptr) << "the tip shows";
    const QImage tip = Grab(search.tip);
    SaveGrab(tip, "chatlist-emoji-tip");
    EXPECT_GT(colourful(tip, tip.rect()), 40 * 10) << "forty emoji or more in the tip";
    ::SetCursorPos(screen.x + 400, screen.y + 400);
}

TEST(ChatListCtrl, DoubleAndRightClicksReachTheOwner) {
    RoomListFixture f;
    GroupListEntry* room = f.list.AddRoomItem(f.group, L"Room", L"R", nullptr, 1);
    Pump(20);
    f.list.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(150, 20));
    f.list.SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(150, 20));
    f.list.SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(150, 400));  // on no room: nothing
    ASSERT_NE(f.parent.Last(UWM_CHATLIST_OPEN_ROOM), nullptr);
    EXPECT_EQ(reinterpret_cast<GroupListEntry*>(f.parent.Last(UWM_CHATLIST_OPEN_ROOM)->wParam), room);
    EXPECT_EQ(f.parent.Count(UWM_LIST_MOUSE_EVENT), 1);
    EXPECT_EQ(f.list.m_selection, (std::vector<GroupListEntry*>{room}));
}

}  // namespace
