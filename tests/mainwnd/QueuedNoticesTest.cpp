// Messages posted to the main view and the room windows that something overtakes before they are handled: member
// notices a room window handles or still has queued when it goes. Run under the sanitizers, a notice left behind
// fails the test.
#include <gtest/gtest.h>

#include "messaging/EngineMessages.h"
#include "messaging/LineRecords.h"
#include "tests/mainwnd/MainViewFixture.h"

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
