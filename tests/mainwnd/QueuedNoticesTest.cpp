// Messages posted to the main view and the room windows that something overtakes before they are handled: a friend
// list's double click after the list was rebuilt, member notices a room window handles or still has queued when it
// goes, a server-list answer that comes after the photo cache that asked for it has gone. Run under the sanitizers,
// a freed entry read or a notice left behind fails the test.
#include <gtest/gtest.h>

#include "mainwnd/MainViewMessages.h"
#include "messaging/EngineMessages.h"
#include "messaging/LineRecords.h"
#include "mainwnd/ProfilePhotoCache.h"
#include "tests/mainwnd/MainViewFixture.h"
#include "tests/mainwnd/MainViewLink.h"

using namespace mainwnd_testing;

namespace {

constexpr int kNameChange = 2;

struct FriendsFixture : ViewFixture {
    FriendsFixture() {
        AddBuddies(CBuddyMngr::GetInstance(),
                   {Buddy(L"k1", L"민지", L"ㅁㅈ", kListed), Buddy(L"k2", L"수진", L"ㅅㅈ", kListed)});
        view.OpenUserData();
        view.m_rcChatWnd = CRect(0, 0, 300, 400);
    }
    // Double-clicks the friend's first entry in the friend list; the list posts the notice.
    void DoubleClick(const wchar_t* key) {
        CBuddyListCtrl& list = view.m_wndBuddyList;
        list.UpdateLayout();
        for (int y = 0; y < 600; y += 3) {
            const GroupListEntry* hit = list.HitTest(40, y);
            if (hit && !hit->IsGroup() && hit->strKey == key) {
                list.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(40, y));
                return;
            }
        }
        ADD_FAILURE() << "no entry for " << WideToUtf8(key);
    }
    // Waits until the view has handled every list notice posted so far.
    bool ListNoticesHandled() {
        return WaitFor([&] {
            MSG queued;
            return !::PeekMessageW(&queued, view.m_hWnd, UWM_LIST_MOUSE_EVENT, UWM_LIST_MOUSE_EVENT, PM_NOREMOVE);
        });
    }
    void Rename(const wchar_t* key, const wchar_t* name) {
        tagLineS line{key, L"", kNameChange, name};
        view.SendMessage(UWM_LINE_S_RECEIVED, reinterpret_cast<WPARAM>(&line), 0);
    }
    static CString TitleOf(const wchar_t* roomId) {
        CString title;
        if (CChatDlg* chat = ChatOf(roomId))
            chat->GetWindowText(title);
        return title;
    }
};

}  // namespace

TEST(QueuedNotices, ADoubleClickHandledAfterARebuildOpensTheFriendsRoomByKey) {
    FriendsFixture f;
    f.DoubleClick(L"k1");
    f.view.ReloadBuddyList();  // every entry of the list goes before the notice is handled
    ASSERT_TRUE(f.ListNoticesHandled());
    ASSERT_NE(GetRoomRegistry().FindRoom(L"k1"), nullptr);
    EXPECT_EQ(GetRoomRegistry().FindRoom(L"k1")->title, L"민지");
    EXPECT_NE(ChatOf(L"k1"), nullptr);

    // A friend who has gone meanwhile opens nothing.
    f.DoubleClick(L"k2");
    CBuddyMngr::GetInstance().RemoveBuddy(L"k2");
    f.view.ReloadBuddyList();
    ASSERT_TRUE(f.ListNoticesHandled());
    EXPECT_EQ(GetRoomRegistry().FindRoom(L"k2"), nullptr);

    // A view that goes with a double click still queued frees what it carried.
    f.DoubleClick(L"k1");
}

TEST(QueuedNotices, RoomWindowsFollowRenamedMembersAndFreeTheNoticesTheyStillHoldWhenTheyGo) {
    FriendsFixture f;
    const std::wstring me = CMyInfo::GetInstance()->GetUserId().str();
    f.view.OpenRoom(L"k1", L"민지", 0);
    GetRoomRegistry().AddRoom({{L"민지", L"k1"}, {L"수진", L"k2"}, {L"김민준", me}}, true, L"g1", L"");
    f.view.OpenRoomWindow(0, L"g1");
    GetRoomRegistry().OpenRoom(me, L"김민준");
    f.view.OpenRoomWindow(0, me.c_str());
    ASSERT_EQ(FriendsFixture::TitleOf(L"k1"), L"민지");
    ASSERT_EQ(FriendsFixture::TitleOf(L"g1"), L"민지, 수진");
    ASSERT_EQ(FriendsFixture::TitleOf(me.c_str()), L"김민준") << "the memo room shows the user's own name";

    struct Case {
        const wchar_t* key;
        const wchar_t* name;
        const wchar_t* oneToOne;
        const wchar_t* group;
        const wchar_t* memo;
    };
    const Case cases[] = {
        {L"k2", L"수진2", L"민지", L"민지, 수진2", L"김민준"},    // not in the one-to-one room
        {L"k1", L"민지2", L"민지2", L"민지2, 수진2", L"김민준"},  // in both
        {me.c_str(), L"준", L"민지2", L"민지2, 수진2", L"준"},    // the user: only the memo room shows the name
    };
    for (const Case& c : cases) {
        f.Rename(c.key, c.name);
        EXPECT_TRUE(WaitFor([&] {
            return FriendsFixture::TitleOf(L"k1") == c.oneToOne && FriendsFixture::TitleOf(L"g1") == c.group &&
                   FriendsFixture::TitleOf(me.c_str()) == c.memo;
        })) << WideToUtf8(c.key);
    }

    // Notices still queued when the windows are destroyed are freed with them (the leak check sees the rest).
    f.Rename(L"k1", L"민지3");
    f.Rename(L"k2", L"수진3");
    GetRoomRegistry().CloseAllChatWindows();
    // The queue's storage may still hold a copy of a dropped notice, which would hide it from the leak check at the
    // end of the test: later messages take its place.
    for (int i = 0; i < 8; ++i)
        f.host.PostMessage(WM_NULL, 0, 0);
    Pump();
}

TEST(QueuedNotices, AServerListAnswerThatComesAfterThePhotoCacheWentReachesNobody) {
    ViewFixture f;
    HandlerLink link;
    ASSERT_TRUE(link.IsOpen());
    CSocketMDataHandler& handler = CSocketMDataHandler::GetInstance();
    auto photos = std::make_unique<CProfilePhotoCache>(f.view);
    // Every photo of the account, and then one friend's: the view goes while connected, before either is answered.
    ASSERT_TRUE(handler.RequestServerInfo(photos.get(), L"", L"KR", 0));
    ASSERT_TRUE(handler.RequestServerInfo(photos.get(), L"k1", L"KR", 0));
    photos.reset();
    for (int i = 0; i < 2; ++i)
        handler.DispatchLine(L"A:!:D:7:KR,PRF_F,127.0.0.1,9");
    EXPECT_EQ(handler.GetPendingServerInfoCount(), 0u) << "each answer still takes its own request";
}
