// A main view in a host window for the tests of its commands, with a skin, an account and the program's resources;
// it removes what it added to the process-wide buddy store and room registry.
#pragma once

#include <string>
#include <vector>

#include "core/MyInfo.h"
#include "mainwnd/VorbelMainView.h"
#include "messaging/BuddyMngr.h"
#include "messaging/ChatRoomMngr.h"
#include "res/Resource.h"
#include "tests/mainwnd/MainViewTesting.h"
#include "tests/support/TempHome.h"
#include "tests/support/WindowTesting.h"

namespace mainwnd_testing {

using namespace mainview_testing;
using namespace testing_support;

struct ViewFixture {
    explicit ViewFixture(int width = 300, int height = 600) : skin(home) {
        res::RegisterProgramResources();
        WriteListPictures(skin);
        CMyInfo::GetInstance()->OpenUser(L"01012345678");
        CMyInfo::GetInstance()->SetName(L"김민준");
        host.CreateTopLevel(CRect(50, 50, 50 + width, 50 + height));
        main = std::make_unique<ui_testing::MainWindowScope>(&host);
        EXPECT_TRUE(view.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, width, height), &host, 1));
    }
    ~ViewFixture() {
        GetRoomRegistry().CloseAllChatWindows();
        view.ResetAtLogout(FALSE);
        view.DestroyWindow();
        main.reset();
        host.DestroyWindow();
        std::vector<std::wstring> keys;
        for (const auto& [key, buddy] : CBuddyMngr::GetInstance().GetBuddies())
            keys.push_back(key);
        for (const std::wstring& key : keys)
            CBuddyMngr::GetInstance().RemoveBuddy(key);
        CMyInfo::GetInstance()->Reset();
    }

    TempHome home;
    ui_testing::TestSkin skin;
    ui_testing::RecorderWnd host;
    std::unique_ptr<ui_testing::MainWindowScope> main;
    CVorbelMainView view;
};

}  // namespace mainwnd_testing
