// The member side of a chat window: invitations by kind of room, joins and leaves with their notices, the user taken
// out of the room, the leave command, typing notices reaching the panel, the blocked state, and a friend's change.
// The window's lines go to a loopback peer standing in for the service.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "bubbles/BubbleItem.h"
#include "chat/ChatDlg.h"
#include "chat/ChatMessages.h"
#include "core/Config.h"
#include "core/MyInfo.h"
#include "core/TextConversions.h"
#include "core/VorbelApp.h"
#include "messaging/BuddyFlags.h"
#include "messaging/BuddyMngr.h"
#include "messaging/ChatRoomMngr.h"
#include "messaging/EngineMessages.h"
#include "messaging/LineRecords.h"
#include "res/Resource.h"
#include "tests/chat/ChatMembersTesting.h"
#include "tests/mainwnd/MainViewLink.h"
#include "tests/support/WindowTesting.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/GroupListEntry.h"
#include "ui/ResManager.h"

namespace {

using testing_support::WaitFor;

const wchar_t kMe[] = L"+821012345678";
const wchar_t kAnn[] = L"+821050000001";
const wchar_t kBob[] = L"+821050000002";
const wchar_t kCy[] = L"+821050000003";
const wchar_t kGroup[] = L"group-1";
const wchar_t kNewGroup[] = L"group-new";
// The panel's menu commands.
constexpr UINT kLeaveCommand = 32818;
constexpr UINT kBlockCommand = 32816;

std::string U8(const std::wstring& text) {
    return WideToUtf8(text);
}

// The owner view: takes the invitations a one-to-one room hands on, as "key/name" texts.
class OwnerView : public ui_testing::RecorderWnd {
public:
    std::vector<std::string> forwarded;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == UWM_INVITE_BUDDIES) {
            for (const GroupListEntry* entry : *reinterpret_cast<const std::vector<GroupListEntry*>*>(wParam))
                forwarded.push_back(U8(entry->strKey.str()) + "/" + U8(entry->strText.str()));
        }
        return RecorderWnd::WindowProc(message, wParam, lParam);
    }
};

// The main view's part in a memo-room invitation: a group room of the members, registered under a fixed id.
std::wstring MakeGroupRoom(CWnd*, const std::vector<NameNumberPair>& members) {
    GetRoomRegistry().AddRoom(members, false, kNewGroup, L"");
    return kNewGroup;
}

// The user (김민준) with three friends, the process-wide engine linked to a loopback peer, and windows opened for
// rooms as the main view opens them.
struct ChatMembersFixture : ::testing::Test {
    void SetUp() override {
        res::RegisterProgramResources();
        m_savedSkin = theApp.m_strSkinFolder;
        theApp.m_strSkinFolder = CString(VORBEL_INSTALL_ROOT) + L"skin/";
        CResManager::GetInstance()->Load();
        GetLangConfig().Load(CString(VORBEL_INSTALL_ROOT) + L"Bin/lang.xml", false, false);
        CMyInfo::GetInstance()->OpenUser(kMe);
        CMyInfo::GetInstance()->SetName(L"김민준");
        link = std::make_unique<mainwnd_testing::HandlerLink>(kMe);
        ASSERT_TRUE(link->IsOpen());
        CBuddyMngr& buddies = CBuddyMngr::GetInstance();
        const int friendFlags = BUDDY_FLAG_USER | BUDDY_FLAG_FRIEND;
        buddies.AddBuddy(kAnn, L"안나", L"", friendFlags, false);
        buddies.AddBuddy(kBob, L"보라", L"", friendFlags, false);
        buddies.AddBuddy(kCy, L"시우", L"", friendFlags, false);
        ASSERT_TRUE(owner.CreateTopLevel(CRect(0, 0, 50, 50)));
        m_savedCreate = CChatDlg::s_createGroupRoom;
        CChatDlg::s_createGroupRoom = &MakeGroupRoom;
    }
    void TearDown() override {
        if (::IsWindow(hwnd))
            ::DestroyWindow(hwnd);
        for (const wchar_t* room : {kMe, kAnn, kBob, kCy, kGroup, kNewGroup})
            GetRoomRegistry().RemoveRoom(room);
        for (const wchar_t* key : {kAnn, kBob, kCy})
            CBuddyMngr::GetInstance().RemoveBuddy(key);
        CChatDlg::s_createGroupRoom = m_savedCreate;
        link.reset();
        CMyInfo::GetInstance()->Reset();
        CResManager::GetInstance()->Release();
        theApp.m_strSkinFolder = m_savedSkin;
    }

    // Registers the room (the memo room, a one-to-one room or the group of 안나 and 보라) and opens its window.
    void Open(const wchar_t* roomId) {
        CChatRoomMngr& rooms = GetRoomRegistry();
        if (std::wstring(roomId) == kGroup)
            rooms.AddRoom({{L"안나", kAnn}, {L"보라", kBob}}, false, kGroup, L"");
        else
            rooms.OpenRoom(roomId, roomId == std::wstring(kMe) ? L"김민준" : L"안나");
        chat = new CChatDlg(rooms.FindRoom(roomId), &owner, roomId);
        ASSERT_TRUE(chat->Create(IDD_CHAT_DLG, nullptr));
        hwnd = chat->m_hWnd;
        chat->SetWindowPos(nullptr, 100, 100, 400, 500, SWP_NOZORDER | SWP_SHOWWINDOW);
        link->Sent();  // whatever opening the window sent
    }
    void Close() {
        if (::IsWindow(hwnd))
            ::DestroyWindow(hwnd);
        hwnd = nullptr;
        chat = nullptr;
        for (const wchar_t* room : {kMe, kAnn, kBob, kCy, kGroup, kNewGroup})
            GetRoomRegistry().RemoveRoom(room);
        owner.forwarded.clear();
    }

    LRESULT Invite(const std::vector<std::pair<const wchar_t*, const wchar_t*>>& friends) {
        return ChatMembersProbe::Invite(*chat, friends);
    }
    // The member numbers of a registered room, in order; "(none)" when the room is not registered.
    static std::vector<std::string> Members(const std::wstring& roomId) {
        const tagChatRoomInfo* room = GetRoomRegistry().FindRoom(roomId);
        if (!room)
            return {"(none)"};
        std::vector<std::string> numbers;
        for (const NameNumberPair& member : room->members)
            numbers.push_back(U8(member.number));
        return numbers;
    }
    // The lines the window sent about rooms and members (read notices aside).
    std::vector<std::string> RoomLines() {
        std::vector<std::string> lines = link->Sent();
        std::erase_if(lines, [](const std::string& line) { return line.rfind("N:", 0) == 0; });
        return lines;
    }
    std::vector<std::string> Listed() { return ChatMembersProbe::Listed(*chat); }
    std::vector<std::string> Notices() { return ChatMembersProbe::Notices(*chat); }
    std::string Title() {
        CString title;
        chat->GetWindowText(title);
        return U8(title.str());
    }
    static std::string Text(const wchar_t* name, const wchar_t* key) { return U8(name) + U8(LangText(key).str()); }

    std::unique_ptr<mainwnd_testing::HandlerLink> link;
    OwnerView owner;
    CChatDlg* chat = nullptr;  // deletes itself with its window
    HWND hwnd = nullptr;

private:
    CString m_savedSkin;
    std::wstring (*m_savedCreate)(CWnd*, const std::vector<NameNumberPair>&) = nullptr;
};

TEST_F(ChatMembersFixture, AnInvitationTurnsTheRoomAsItsKindAndTheInviteesSay) {
    using Friends = std::vector<std::pair<const wchar_t*, const wchar_t*>>;
    struct Case {
        const char* what;
        const wchar_t* room;
        Friends invited;
        LRESULT result;
        const wchar_t* roomAfter;  // the window's room afterwards
        bool group;
        std::vector<std::string> members;  // of the window's room afterwards
        std::vector<std::string> listed;   // in the panel
        std::string title;
        std::vector<std::string> lines;      // sent by the window
        std::vector<std::string> forwarded;  // handed to the owner view
    };
    const std::string ann = U8(kAnn), bob = U8(kBob), cy = U8(kCy), me = U8(kMe);
    const Case cases[] = {
        {"memo room + 2",
         kMe,
         {{kAnn, L"안나"}, {kBob, L"보라"}},
         1,
         kNewGroup,
         true,
         {ann, bob},
         {ann, bob},
         "안나, 보라",
         {},
         {}},
        {"memo room + 1", kMe, {{kAnn, L"안나"}}, 1, kAnn, false, {ann}, {ann}, "안나", {}, {}},
        // The one-to-one room stays as it was, and nothing leaves it: the view opens the group room.
        {"one-to-one + 1",
         kAnn,
         {{kBob, L"보라"}},
         1,
         kAnn,
         false,
         {ann},
         {ann},
         "안나",
         {},
         {bob + "/보라", ann + "/안나"}},
        {"all members already", kAnn, {{kAnn, L"안나"}}, 0, kAnn, false, {ann}, {ann}, "안나", {}, {}},
        {"all members already (group)",
         kGroup,
         {{kBob, L"보라"}, {kMe, L"김민준"}},
         0,
         kGroup,
         true,
         {ann, bob},
         {ann, bob},
         "안나, 보라",
         {},
         {}},
        {"group + 1",
         kGroup,
         {{kCy, L"시우"}, {kAnn, L"안나"}},
         1,
         kGroup,
         true,
         {ann, bob, cy},
         {ann, bob, cy},
         "안나, 보라, 시우",
         {"I:group-1:T_" + me + ":김민준," + cy + ":시우"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open(c.room);
        EXPECT_EQ(Invite(c.invited), c.result);
        EXPECT_EQ(chat->GetRoomId(), c.roomAfter);
        EXPECT_EQ(GetRoomRegistry().GetChatWindow(c.roomAfter), hwnd);
        EXPECT_EQ(ChatMembersProbe::RoomInfo(*chat), GetRoomRegistry().FindRoom(c.roomAfter));
        EXPECT_EQ(ChatMembersProbe::Panel(*chat).GetRoomId(), c.roomAfter);
        EXPECT_EQ(ChatMembersProbe::IsGroup(*chat), c.group);
        EXPECT_EQ(Members(c.roomAfter), c.members);
        EXPECT_EQ(Listed(), c.listed);
        EXPECT_EQ(Title(), c.title);
        EXPECT_EQ(RoomLines(), c.lines);
        EXPECT_EQ(owner.forwarded, c.forwarded);
        if (c.roomAfter != std::wstring(c.room))
            EXPECT_EQ(GetRoomRegistry().FindRoom(c.room), nullptr) << "the memo room has become the new one";
        const bool joined = c.result == 1 && c.forwarded.empty();
        EXPECT_EQ(Notices().size(), joined ? 1u : 0u);
        Close();
    }
}

TEST_F(ChatMembersFixture, JoinsAndLeavesShowTheirNoticesAndFollowThePanelTheRoomAndTheTitle) {
    Open(kGroup);
    EXPECT_EQ(Listed(), (std::vector<std::string>{U8(kAnn), U8(kBob)})) << "the user is not listed in a group";
    EXPECT_EQ(Title(), "안나, 보라");

    // 안나 invites 시우 and someone without a friend record.
    NameNumberPair cy{L"시우", kCy}, stranger{L"낯선 이", L"+821099999999"};
    tagMemberInvite invite;
    invite.roomId = kGroup;
    invite.inviterNumber = kAnn;
    invite.inviterName = L"안나";
    invite.members = {&cy, &stranger};
    chat->SendMessage(UWM_ROOM_MEMBER_JOINED, reinterpret_cast<WPARAM>(&invite), 0);
    EXPECT_EQ(Notices(), (std::vector<std::string>{U8(L"시우,낯선 이") + Text(L"", L"lang.chatdialog.joinmessage")}));
    EXPECT_EQ(Listed(), (std::vector<std::string>{U8(kAnn), U8(kBob), U8(kCy), "+821099999999"}));
    EXPECT_EQ(Members(kGroup), (std::vector<std::string>{U8(kAnn), U8(kBob), U8(kCy), "+821099999999"}));
    EXPECT_EQ(Title(), "안나, 보라, 시우, 낯선 이");
    EXPECT_EQ(ChatMembersProbe::Panel(*chat).GetHeaderText().find(L"(5명)") != std::wstring::npos, true)
        << U8(ChatMembersProbe::Panel(*chat).GetHeaderText());

    // 보라 leaves; then someone the room does not know "leaves", which shows nothing.
    for (const wchar_t* who : {kBob, L"+821077777777"}) {
        tagMemberExit exit;
        exit.roomId = kGroup;
        exit.stamp = L"1";
        exit.memberId = who;
        chat->SendMessage(UWM_ROOM_MEMBER_EXITED, reinterpret_cast<WPARAM>(&exit), 0);
    }
    EXPECT_EQ(Notices().size(), 2u);
    EXPECT_EQ(Notices().back(), Text(L"보라", L"lang.chatdialog.exitmessage"));
    EXPECT_EQ(Listed(), (std::vector<std::string>{U8(kAnn), U8(kCy), "+821099999999"}));
    EXPECT_EQ(Members(kGroup), (std::vector<std::string>{U8(kAnn), U8(kCy), "+821099999999"}));
    EXPECT_EQ(Title(), "안나, 시우, 낯선 이");
    EXPECT_EQ(RoomLines(), std::vector<std::string>{}) << "the window answers nothing";
}

TEST_F(ChatMembersFixture, TheUserTakenOutClosesTheWindowSilentlyAndTheLeaveCommandSaysSo) {
    struct Case {
        const char* what;
        bool ownExit;  // else the panel's leave command
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"taken out of the room", true, {}},
        {"leaves by the panel's command", false, {"E:group-1:T_" + U8(kMe)}},
    };
    // The leave question is answered yes.
    auto* savedConfirm = CChatParticipantWnd::s_confirm;
    CChatParticipantWnd::s_confirm = [](CWnd*, const std::wstring&) { return IDOK; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open(kGroup);
        owner.Clear();
        if (c.ownExit) {
            tagMemberExit exit;
            exit.roomId = kGroup;
            exit.memberId = kMe;
            chat->SendMessage(UWM_ROOM_MEMBER_EXITED, reinterpret_cast<WPARAM>(&exit), 0);
        } else {
            // The panel asks, then the window leaves and goes while the panel's command is still running.
            ChatMembersProbe::Panel(*chat).SendMessage(WM_COMMAND, kLeaveCommand, 0);
        }
        EXPECT_FALSE(::IsWindow(hwnd));
        EXPECT_EQ(GetRoomRegistry().FindRoom(kGroup), nullptr);
        EXPECT_EQ(RoomLines(), c.lines);
        Close();
    }
    CChatParticipantWnd::s_confirm = savedConfirm;
}

TEST_F(ChatMembersFixture, TypingNoticesOfKindTMarkTheMemberInThePanel) {
    struct Case {
        const char* what;
        bool lineJ;
        int kind;
        const wchar_t* member;
        bool marked;
    };
    const Case cases[] = {
        {"K typing", false, 'T', kBob, true},       {"K other kind", false, 'O', kBob, false},
        {"J typing", true, 'T', kAnn, true},        {"J other kind", true, 'E', kAnn, false},
        {"K not a member", false, 'T', kCy, false},
    };
    Open(kGroup);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CChatParticipantWnd& panel = ChatMembersProbe::Panel(*chat);
        for (const tagParticipantItem* item : panel.GetItems())
            panel.StopTyping(item->memberKey);
        if (c.lineJ) {
            tagLineJ line;
            line.memberId = c.member;
            line.kind = c.kind;
            line.roomId = kGroup;
            chat->SendMessage(UWM_LINE_J_RECEIVED, reinterpret_cast<WPARAM>(&line), 0);
        } else {
            tagLineK line;
            line.roomId = kGroup;
            line.memberId = c.member;
            line.kind = c.kind;
            chat->SendMessage(UWM_LINE_K_RECEIVED, reinterpret_cast<WPARAM>(&line), 0);
        }
        EXPECT_EQ(ChatMembersProbe::IsTyping(*chat, c.member), c.marked);
    }
    // A J line without its record does nothing.
    EXPECT_EQ(chat->SendMessage(UWM_LINE_J_RECEIVED, 0, 0), 0);
}

TEST_F(ChatMembersFixture, ABlockDisablesSendingWithOneNoticeAndTheUnblockEnablesIt) {
    Open(kAnn);
    CChatToolBox& tools = ChatMembersProbe::Tools(*chat);
    auto enabled = [&] {
        std::vector<bool> states;
        for (CWnd* wnd : std::initializer_list<CWnd*>{&tools.m_btnFile, &tools.m_btnEmoticon, &tools.m_btnClipboard,
                                                      &tools.m_btnCapture, &ChatMembersProbe::Input(*chat)})
            states.push_back(wnd->IsWindowEnabled() != FALSE);
        return states;
    };
    const std::vector<bool> all(5, true), none(5, false);
    ASSERT_EQ(enabled(), all);

    // The block from the panel's partner menu, confirmed: the buddy store announces it once, with the name.
    auto* savedConfirm = CChatParticipantWnd::s_confirm;
    CChatParticipantWnd::s_confirm = [](CWnd*, const std::wstring&) { return IDOK; };
    ChatMembersProbe::Panel(*chat).SendMessage(WM_COMMAND, kBlockCommand, 0);
    CChatParticipantWnd::s_confirm = savedConfirm;
    testing_support::Pump();  // anything posted on the way has arrived
    CBuddyMngr& buddies = CBuddyMngr::GetInstance();
    EXPECT_NE(buddies.FindBuddy(kAnn)->flags & BUDDY_FLAG_BLOCKED, 0);
    EXPECT_EQ(enabled(), none);
    EXPECT_FALSE(ChatMembersProbe::SendButton(*chat).IsWindowEnabled());
    EXPECT_EQ(Notices(), (std::vector<std::string>{Text(L"안나", L"lang.chatdialog.blockmessage")}));

    // Typed text waits in the box; the unblock gives the send button back with it.
    ChatMembersProbe::Input(*chat).SetWindowText(L"안녕");
    buddies.UpdateBuddyFlags(buddies.FindBuddy(kAnn)->flags & ~BUDDY_FLAG_BLOCKED, false, kAnn);
    EXPECT_EQ(enabled(), all);
    EXPECT_TRUE(ChatMembersProbe::SendButton(*chat).IsWindowEnabled());
    EXPECT_EQ(Notices().size(), 2u);
    EXPECT_EQ(Notices().back(), Text(L"안나", L"lang.chatdialog.unblockmessage"));

    // Without a name only the state changes; a queued notice of a window that goes is freed with it.
    chat->SendMessage(UWM_BLOCK_STATE, 0, 0);
    EXPECT_EQ(enabled(), none);
    EXPECT_EQ(Notices().size(), 2u);
    chat->PostMessage(UWM_BLOCK_STATE, 1, reinterpret_cast<LPARAM>(new std::wstring(L"안나")));
    Close();
}

TEST_F(ChatMembersFixture, AFriendsChangeReachesTheTitleAndThePanelOfItsRoomOnly) {
    Open(kGroup);
    CBuddyMngr::GetInstance().SetBuddyName(kAnn, L"안나 킴");
    // 시우 is no member: his notice changes nothing here.
    for (const wchar_t* key : {kCy, kAnn}) {
        chat->PostMessage(UWM_ROOM_MEMBERS_UPDATED, 0,
                          reinterpret_cast<LPARAM>(new tagBuddyChangeNotice{key, L"ignored"}));
    }
    ASSERT_TRUE(WaitFor([&] { return Title() == "안나 킴, 보라"; }));
    std::vector<std::string> names;
    for (const tagParticipantItem* item : ChatMembersProbe::Panel(*chat).GetItems())
        names.push_back(U8(item->name));
    EXPECT_EQ(names, (std::vector<std::string>{"안나 킴", "보라"}));
}

}  // namespace
