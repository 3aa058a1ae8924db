// The friend profile dialog: the phone text by country and number length, the star and chat button of registered
// friends, the favourite switch (and its refusal for hidden and blocked friends), the chat it opens, and the large
// photo fetched from the service's file server, shown and opened, or missing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "contacts/BuddyProfileDlg.h"
#include "core/Config.h"
#include "core/Digests.h"
#include "mainwnd/MainViewMessages.h"
#include "messaging/MessageRecords.h"
#include "tests/contacts/FriendsScene.h"
#include "tests/support/DevServerProcess.h"
#include "tests/support/WindowTesting.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/GroupListCtrl.h"
#include "ui/ImageButton.h"

using namespace testing_support;
using friends_testing::kFriend;

namespace {

// Records what the dialog would tell the user and open, instead of a message box and the desktop.
struct Seams {
    Seams() {
        savedInform = CBuddyProfileDlg::s_inform;
        savedOpen = CBuddyProfileDlg::s_openFile;
        told.clear();
        opened.clear();
        CBuddyProfileDlg::s_inform = [](CWnd*, LPCWSTR text) {
            told.emplace_back(text);
            return IDOK;
        };
        CBuddyProfileDlg::s_openFile = [](const std::wstring& path) { opened.push_back(path); };
    }
    ~Seams() {
        CBuddyProfileDlg::s_inform = savedInform;
        CBuddyProfileDlg::s_openFile = savedOpen;
    }
    static inline std::vector<std::wstring> told;
    static inline std::vector<std::wstring> opened;
    int (*savedInform)(CWnd*, LPCWSTR) = nullptr;
    void (*savedOpen)(const std::wstring&) = nullptr;
};

// The main view as the chat button reaches it: keeps the room it is asked to open, read during the call.
class RoomOpener : public ui_testing::RecorderWnd {
public:
    std::vector<std::pair<std::wstring, std::wstring>> opened;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == UWM_ROOM_OPEN) {
            const auto* room = reinterpret_cast<const tagMessageHeader*>(wParam);
            opened.emplace_back(room->roomId, room->senderName);
        }
        return RecorderWnd::WindowProc(message, wParam, lParam);
    }
};

// The grab of the dialog's client area alone, without the skinned caption and borders.
QImage ClientArea(CWnd& dialog) {
    CRect window, client;
    dialog.GetWindowRect(&window);
    dialog.GetClientRect(&client);
    dialog.ClientToScreen(&client);
    return Grab(dialog.m_hWnd)
        .copy(client.left - window.left, client.top - window.top, client.Width(), client.Height());
}

struct ProfileFixture : ::testing::Test {
    void SetUp() override { ASSERT_TRUE(parent.CreateTopLevel(CRect(0, 0, 400, 400))); }
    void TearDown() override {
        if (dialog && dialog->GetSafeHwnd())
            dialog->DestroyWindow();
        dialog.reset();
        parent.DestroyWindow();
    }
    CBuddyProfileDlg& Open(const std::wstring& key) {
        if (dialog && dialog->GetSafeHwnd())
            dialog->DestroyWindow();
        dialog = std::make_unique<CBuddyProfileDlg>(&parent, key);
        EXPECT_TRUE(dialog->Create(CBuddyProfileDlg::IDD, &parent));
        dialog->ShowWindow(SW_SHOW);
        Pump();
        return *dialog;
    }

    friends_testing::FriendsScene scene;
    Seams seams;
    ui_testing::RecorderWnd parent;
    std::unique_ptr<CBuddyProfileDlg> dialog;
};

TEST_F(ProfileFixture, PhoneTextIsDashedAtHomeAndTheIdAbroad) {
    struct Case {
        const wchar_t* key;
        int flags;
        const wchar_t* text;
    };
    const Case cases[] = {
        {L"+821012345678", kFriend, L"010-1234-5678"},                 // 11 digits: 3-4-4
        {L"+82212345678", kFriend, L"021-234-5678"},                   // 10 digits: 3-3-4
        {L"+8212345", kFriend, L""},                                   // too short to split
        {L"+15551234567", kFriend, L"+15551234567"},                   // another country: the id itself
        {L"+15551", kFriend, L""},                                     // ... unless it is shorter than 7
        {L"+821099990000", BUDDY_FLAG_USER | BUDDY_FLAG_PHONE, L""},   // not a registered friend
        {L"+821088887777", BUDDY_FLAG_USER | BUDDY_FLAG_FRIEND, L""},  // no phone number
        {L"+821077776666", kFriend | BUDDY_FLAG_BLOCKED, L"010-7777-6666"},
    };
    for (const Case& c : cases) {
        scene.Add(c.key, L"친구", c.flags);
        CBuddyProfileDlg profile(&parent, c.key);
        EXPECT_EQ(profile.FormatPhoneNumber(), CString(c.text)) << QString::fromWCharArray(c.key).toStdString();
    }
}

TEST_F(ProfileFixture, RegisteredFriendsGetStarAndChatButtonOthersNeither) {
    scene.Add(L"+821011110001", L"김민수", kFriend, L"오늘도 맑음");
    scene.Add(L"+821022220002", L"연락처만", BUDDY_FLAG_USER | BUDDY_FLAG_PHONE);
    struct Case {
        const wchar_t* key;
        bool registered;
    };
    const Case cases[] = {{L"+821011110001", true}, {L"+821022220002", false}, {L"+829999999999", false}};
    for (const Case& c : cases) {
        CBuddyProfileDlg& profile = Open(c.key);
        EXPECT_EQ(!profile.m_rcStar.IsRectEmpty(), c.registered);
        EXPECT_EQ(profile.m_rcStar.right, c.registered ? 31 : 0);  // the name starts 2 pixels right of it
        EXPECT_EQ(profile.m_pChatButton->IsWindowVisible() != FALSE, c.registered);
    }
    CBuddyProfileDlg& profile = Open(L"+821011110001");
    // Without a photo of his own the skin's large picture fills the photo area.
    EXPECT_NE(RgbAt(ClientArea(profile), 132, 110), 0xFFFFFFu);
    CRect window;
    profile.GetWindowRect(&window);
    EXPECT_EQ(window.Size(), CSize(CBuddyProfileDlg::kWidth, CBuddyProfileDlg::kHeight));
    SaveGrab(Grab(profile.m_hWnd), "contacts-friend-profile");
}

TEST_F(ProfileFixture, StarSwitchesTheFavouriteOfFriendsWhoAreNeitherHiddenNorBlocked) {
    scene.Add(L"+821011110001", L"김민수", kFriend);
    scene.Add(L"+821022220002", L"숨김", kFriend | BUDDY_FLAG_HIDDEN);
    scene.Add(L"+821033330003", L"차단", kFriend | BUDDY_FLAG_BLOCKED);
    const CPoint star(19, 232);

    CBuddyProfileDlg& profile = Open(L"+821011110001");
    const auto starArea = [&] { return ClientArea(profile).copy(7, 221, 24, 23); };
    const QImage off = starArea();
    ClickClient(profile.m_hWnd, star);
    EXPECT_TRUE(CBuddyMngr::GetInstance().FindBuddy(L"+821011110001")->flags & BUDDY_FLAG_FAVORITE);
    EXPECT_EQ(GetUserConfig().GetValue(L"ShowFavorite", L""), CString(L"1"));
    EXPECT_NE(starArea(), off);  // the lit star
    ClickClient(profile.m_hWnd, star);
    EXPECT_FALSE(CBuddyMngr::GetInstance().FindBuddy(L"+821011110001")->flags & BUDDY_FLAG_FAVORITE);
    EXPECT_EQ(Seams::told, (std::vector<std::wstring>{L"즐겨찾기에 추가되었습니다.", L"즐겨찾기에 해제되었습니다."}));

    for (const wchar_t* key : {L"+821022220002", L"+821033330003"}) {
        const int before = CBuddyMngr::GetInstance().FindBuddy(key)->flags;
        ClickClient(Open(key).m_hWnd, star);
        EXPECT_EQ(CBuddyMngr::GetInstance().FindBuddy(key)->flags, before);
    }
    EXPECT_EQ(Seams::told.size(), 2u);
}

TEST_F(ProfileFixture, ChatButtonOpensTheOneToOneRoomOfRegisteredFriendsOnly) {
    scene.Add(L"+821011110001", L"김민수", kFriend);
    scene.Add(L"+821022220002", L"연락처만", BUDDY_FLAG_USER | BUDDY_FLAG_PHONE);
    RoomOpener view;
    ASSERT_TRUE(view.CreateTopLevel(CRect(0, 0, 100, 100)));
    CWnd* savedView = g_pVorbelMainView;
    g_pVorbelMainView = &view;

    CBuddyProfileDlg& profile = Open(L"+821011110001");
    profile.m_pChatButton->SendMessage(BM_CLICK, 0, 0);
    Pump();
    EXPECT_EQ(view.opened, (std::vector<std::pair<std::wstring, std::wstring>>{{L"+821011110001", L"김민수"}}));
    // Enter gives the same command; someone who is no friend has no chat to open.
    Open(L"+821022220002").SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_EQ(view.opened.size(), 1u);
    EXPECT_TRUE(dialog->IsWindowVisible());

    g_pVorbelMainView = savedView;
}

TEST_F(ProfileFixture, LargePhotoIsFetchedShownAndOpenedOrTheDefaultWhenMissing) {
    vorbel_test::DevServerProcess server;
    ASSERT_TRUE(server.Started());
    const std::string port = std::to_string(server.FilePort());
    scene.Add(L"+821023456789", L"이서연", kFriend);

    CBuddyProfileDlg& profile = Open(L"+821023456789");
    const QImage before = ClientArea(profile);
    ClickClient(profile.m_hWnd, CPoint(140, 100));  // nothing to open before the download ended
    EXPECT_TRUE(Seams::opened.empty());
    profile.RequestLargePhoto("127.0.0.1", port);
    ASSERT_TRUE(WaitFor([&] { return profile.m_pDownloadedPhoto != nullptr; }, 10000));
    const std::wstring file = profile.PhotoFilePath();
    EXPECT_EQ(file, CMyInfo::GetInstance()->GetUserFolder().str() + L"#" + Md5HexWide(L"+821023456789") + L".png");
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(file)));
    SaveGrab(Grab(profile.m_hWnd), "contacts-friend-profile-photo");
    EXPECT_NE(ClientArea(profile).copy(0, 0, 264, 200), before.copy(0, 0, 264, 200));
    ClickClient(profile.m_hWnd, CPoint(140, 100));
    EXPECT_EQ(Seams::opened, std::vector<std::wstring>{file});

    // No photo on the server: the photo click opens the skin's picture.
    CBuddyProfileDlg& none = Open(L"+829999999999");
    none.RequestLargePhoto("127.0.0.1", port);
    ASSERT_TRUE(WaitFor([&] { return none.m_bPhotoAvailable != 0; }, 10000));
    EXPECT_EQ(none.m_pDownloadedPhoto, nullptr);
    ClickClient(none.m_hWnd, CPoint(140, 100));
    EXPECT_EQ(Seams::opened.back(), (theApp.m_strSkinFolder + L"buddy_profile.jpg").str());

    // A dialog that goes while its download runs hears nothing of it.
    CBuddyProfileDlg& leaving = Open(L"+821023456789");
    leaving.RequestLargePhoto("127.0.0.1", port);
    dialog.reset();
    Pump(50);
}

}  // namespace
