// Group rooms made by the main view (ids unique even within one clock value, the creation and title lines, the
// window) and rooms left or deleted from the room list (the question, the lines in selection order, the windows
// closed, the jump-list refresh; Cancel changes nothing).
#include <gtest/gtest.h>

#include "chat/ChatDlg.h"
#include "mainwnd/MainViewCommands.h"
#include "messaging/EngineMessages.h"
#include "tests/mainwnd/MainViewFixture.h"
#include "tests/mainwnd/MainViewLink.h"
#include "ui/InforDlg.h"

using namespace mainwnd_testing;

namespace {

// Puts a room id into the form in which sent lines are compared: the handler's current server time
// goes in beside the id, and the expected B and L lines are built from the result, not from the
// raw id.
std::string Timeless(const CString& id) {
    return HandlerLink::Timeless(WideToUtf8(id.str()), WideToUtf8(CSocketMDataHandler::GetInstance().GetServerTime()));
}

// Sets a list's selection directly, without mouse messages. The keys run in the outer loop, so
// m_selection gets the caller's order and not the list's, which the leaving test depends on. A key
// shown in several groups is added once for each of them, and an unknown key adds nothing.
void Select(CGroupListCtrl& list, const std::vector<std::wstring>& keys) {
    list.ClearSelection();
    for (const std::wstring& key : keys) {
        // The groups have no count here: the walk ends at the first index for which GetGroupAt
        // gives nothing.
        for (int g = 0; list.GetGroupAt(g); ++g) {
            for (GroupListEntry* item : list.GetGroupItems(g)) {
                if (item->strKey == key.c_str()) {
                    // The entry's flag and the list's m_selection both record the selection, so
                    // they are set together. m_selection holds plain pointers to entries, so a
                    // list has to be rebuilt before this is called, not after.
                    item->nState |= GroupListEntry::kSelected;
                    list.m_selection.push_back(item);
                }
            }
        }
    }
}

}  // namespace

TEST(RoomCommands, GroupRoomsGetTheirOwnIdsLinesAndWindow) {
    ViewFixture f;
    HandlerLink link;
    ASSERT_TRUE(link.IsOpen());
    f.view.OpenUserData();
    link.Sent();  // the per-user step's server-list request
    const std::vector<NameNumberPair> members = {{L"민지", L"k1"}, {L"수진", L"k2"}};

    // Made one after the other, within one clock value or not, no room is merged into another.
    const CString first = f.view.CreateGroupRoom(members);
    const CString second = f.view.CreateGroupRoom(members);
    const CString third = f.view.CreateGroupRoom(members);
    EXPECT_NE(first, second);
    EXPECT_NE(second, third);
    EXPECT_NE(first, third);
    // Twelve characters are the 11 digits of the user's number and the underscore. What follows is
    // the part that has to differ between the three rooms.
    EXPECT_EQ(first.Left(12), L"01012345678_");
    for (const CString& id : {first, second, third}) {
        const tagChatRoomInfo* room = GetRoomRegistry().FindRoom(id.str());
        ASSERT_NE(room, nullptr);
        EXPECT_EQ(room->isGroup, 1);
        // The registry keeps the two friends passed in; the user is not among them, though the B
        // line below names the user first.
        EXPECT_EQ(room->members.size(), 2u);
        EXPECT_EQ(GetRoomRegistry().GetChatWindow(id.str()), nullptr) << "a room made for a chat window opens none";
    }
    // Six lines in all, a B line with the members and then an L line with the title for each room.
    // Comparing the whole vector also fails on a line too many or on rooms whose lines are mixed.
    std::vector<std::string> expected;
    for (const CString& id : {first, second, third}) {
        expected.push_back("B:" + Timeless(id) + ":T_01012345678:김민준,k1:민지,k2:수진");
        expected.push_back("L:" + Timeless(id) + ":T_01012345678:그룹 대화");
    }
    EXPECT_EQ(link.Sent(), expected);

    // From the friend list's selection: one room with those friends, opened in front.
    AddBuddies(CBuddyMngr::GetInstance(),
               {Buddy(L"k1", L"민지", L"ㅁㅈ", kListed), Buddy(L"k2", L"수진", L"ㅅㅈ", kListed)});
    f.view.ReloadBuddyList();
    // Selected as k2, k1, while the line checked below names k1 before k2: the order of selection
    // does not decide the order of members.
    Select(f.view.m_wndBuddyList, {L"k2", L"k1"});
    const std::size_t before = GetRoomRegistry().GetRooms().size();
    f.view.SendMessage(WM_COMMAND, kCmdGroupChat, 0);
    ASSERT_EQ(GetRoomRegistry().GetRooms().size(), before + 1);
    const std::vector<std::string> lines = link.Sent();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find(":T_01012345678:김민준,k1:민지,k2:수진"), std::string::npos) << lines[0];
    // The command gives no id back, so all rooms are looked through. The three made earlier have
    // no window, so a visible one can only belong to the new room.
    bool opened = false;
    for (const auto& [id, room] : GetRoomRegistry().GetRooms())
        opened |= room.chatWnd && ::IsWindowVisible(room.chatWnd);
    EXPECT_TRUE(opened);
}

TEST(RoomCommands, LeavingAsksThenClosesRemovesAndSendsInSelectionOrder) {
    // A single one-to-one room is asked about by the friend's name; a group, or several rooms at
    // once, gets the general question.
    const wchar_t kGeneral[] =
        L"대화방에서 나가시면 모바일에서도 대화내용과 대화방이 삭제 됩니다. \r\n\r\n대화방에서 나가시겠습니까?";
    const wchar_t kDeleteOne[] =
        L"민지 님과의 대화방을 삭제하시겠습니까? \r\n\r\n 주고받은 내용은 모바일에서 확인하실 수 있습니다.";
    struct Case {
        const char* name;
        std::vector<std::wstring> selected;
        int answer;
        const wchar_t* question;
        std::vector<std::string> lines;
    };
    // The last case selects g2, k1, g1, while the rooms are made as k1, g1, g2, so lines sent in
    // the order of creation would fail.
    const Case cases[] = {
        {"one-to-one, cancelled", {L"k1"}, IDCANCEL, kDeleteOne, {}},
        {"one-to-one deleted", {L"k1"}, IDOK, kDeleteOne, {"E:k1:T_01012345678"}},
        {"group left", {L"g1"}, IDOK, kGeneral, {"E:g1:T_01012345678"}},
        {"all left",
         {L"g2", L"k1", L"g1"},
         IDOK,
         kGeneral,
         {"E:g2:T_01012345678", "E:k1:T_01012345678", "E:g1:T_01012345678"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewFixture f;
        HandlerLink link;
        ASSERT_TRUE(link.IsOpen());
        f.view.OpenUserData();
        link.Sent();
        GetRoomRegistry().OpenRoom(L"k1", L"민지");
        GetRoomRegistry().AddRoom({{L"수진", L"k2"}, {L"하늘", L"k3"}}, true, L"g1", L"");
        GetRoomRegistry().AddRoom({{L"민지", L"k1"}, {L"하늘", L"k3"}}, true, L"g2", L"");
        f.view.OpenRoomWindow(1, L"g1");
        const HWND chat = GetRoomRegistry().GetChatWindow(L"g1");
        ASSERT_NE(chat, nullptr);
        Select(f.view.m_wndChatList, c.selected);
        // Catches a key that Select did not find, or found twice, before the question is asked.
        ASSERT_EQ(f.view.m_wndChatList.m_selection.size(), c.selected.size());
        // The new chat window asks the main window for a jump-list refresh once it is made.
        ASSERT_TRUE(WaitFor([&] { return f.host.Count(UWM_JUMPLIST_REFRESH) > 0; }));
        // Both recorders are emptied only after the window's own refresh has arrived; otherwise it
        // would be counted with the one the leaving causes.
        link.Sent();
        f.host.Clear();

        CString asked;
        // Set up before the command is sent, because the question is asked and answered while
        // SendMessage is still running. The text is read first, since the answer closes the box.
        auto answer = WhenShown<CInforDlg>([&](CInforDlg* box) {
            asked = box->m_strText;
            box->SendMessage(WM_COMMAND, c.answer, 0);
        });
        f.view.SendMessage(WM_COMMAND, c.selected.size() > 1 ? kCmdLeaveAllRooms : kCmdLeaveRoom, 0);
        EXPECT_EQ(asked, c.question);
        EXPECT_EQ(link.Sent(), c.lines);
        Pump(20);
        for (const std::wstring& room : c.selected) {
            const bool left = c.answer == IDOK;
            EXPECT_EQ(GetRoomRegistry().FindRoom(room) == nullptr, left) << WideToUtf8(room);
            EXPECT_EQ(f.view.m_wndChatList.FindRoomItem(room) == nullptr, left) << WideToUtf8(room);
        }
        // Only g1 has a chat window, so it goes just in the confirmed cases that select g1.
        const bool chatLeft =
            c.answer == IDOK && std::find(c.selected.begin(), c.selected.end(), L"g1") != c.selected.end();
        EXPECT_EQ(::IsWindow(chat) == FALSE, chatLeft);
        // One refresh for the whole command, not one per room: the last case leaves three rooms
        // and still counts 1.
        EXPECT_EQ(f.host.Count(UWM_JUMPLIST_REFRESH), c.answer == IDOK ? 1 : 0);
        EXPECT_EQ(f.view.m_wndChatList.m_selection.empty(), c.answer == IDOK);
    }
}
