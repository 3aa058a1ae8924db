// The main frame's hidden test command opens the photo editor as a window of its own beside the frame; the editor
// object goes with its window.
#include <gtest/gtest.h>

#include "contacts/ProfileImgEditDlg.h"
#include "mainwnd/MainFrame.h"
#include "platform/windows/VideoCapture.h"
#include "res/Resource.h"
#include "tests/mainwnd/MainViewLink.h"
#include "tests/mainwnd/MainWndTesting.h"
#include "tests/support/WindowTesting.h"

TEST(ProfileEditorCommand, OpensAModelessEditorOwnedByTheFrameThatDeletesItselfWhenClosed) {
    platform::SetFakeCaptureDevices({});
    {
        mainwnd_testing::FrameFixture fixture;
        fixture.frame->SendMessage(WM_COMMAND, ID_TEST_PROFILE_EDITOR, 0);
        CProfileImgEditDlg* editor = nullptr;
        auto watch = mainwnd_testing::WhenShown<CProfileImgEditDlg>([&](CProfileImgEditDlg* found) { editor = found; });
        ASSERT_TRUE(testing_support::WaitFor([&] { return editor != nullptr; }));
        const HWND handle = editor->m_hWnd;
        EXPECT_EQ(::GetWindow(handle, GW_OWNER), fixture.frameHandle);
        EXPECT_TRUE(::IsWindowEnabled(fixture.frameHandle)) << "the frame stays usable";
        // Closing it is the end of the object too (the leak check would see one left behind).
        editor->SendMessage(WM_CLOSE);
        EXPECT_TRUE(testing_support::WaitFor([&] { return !::IsWindow(handle); }));
    }
    platform::ResetCaptureDevices();
}
