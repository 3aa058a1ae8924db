// The group-name prompt: the name comes back trimmed, the field takes at most 40 characters, and a blank name is
// refused with the message while the dialog stays open with what was typed.
#include <gtest/gtest.h>

#include <vector>

#include <QTimer>

#include "res/Resource.h"
#include "tests/support/WindowTesting.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/GroupNameInput.h"
#include "ui/InforDlg.h"

using namespace testing_support;

namespace {

CString EditText(CGroupNameInput& dlg) {
    CString text;
    dlg.m_editName.GetWindowText(text);
    return text;
}

struct PromptFixture {
    explicit PromptFixture(const TempHome& home) : skin(home), main(&mainWnd) {
        res::RegisterProgramResources();
        mainWnd.CreateTopLevel(RECT{100, 100, 500, 600});
    }
    ui_testing::TestSkin skin;
    ui_testing::RecorderWnd mainWnd;
    ui_testing::MainWindowScope main;
};

}  // namespace

TEST(GroupNameInput, ReturnsTheNameTrimmedAndLimitsItToFortyCharacters) {
    TempHome home;
    PromptFixture f(home);
    CGroupNameInput dlg(&f.mainWnd);
    CString typed;
    QTimer::singleShot(0, [&] {
        dlg.m_editName.SetFocus();
        for (int i = 0; i < 41; ++i)
            Key(dlg.m_editName.m_hWnd, Qt::Key_A, QStringLiteral("a"));
        typed = EditText(dlg);
        dlg.m_editName.SetWindowText(L"  회사 동료 \t");
        dlg.SendMessage(WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(typed.GetLength(), CGroupNameInput::kMaxNameLength);
    EXPECT_EQ(dlg.GetGroupName(), L"회사 동료");
}

TEST(GroupNameInput, ABlankNameIsRefusedAndTheDialogStaysOpen) {
    TempHome home;
    PromptFixture f(home);
    CGroupNameInput dlg(&f.mainWnd);
    bool messageShown = false;
    bool stillOpen = false;
    CString kept;
    QTimer::singleShot(0, [&] {
        dlg.m_editName.SetWindowText(L"   ");
        // The message box runs modally inside OK; it is answered as soon as it shows.
        QTimer::singleShot(0, [&] {
            HWND box = ::GetActiveWindow();
            messageShown = box && box != dlg.m_hWnd && dynamic_cast<CInforDlg*>(CWnd::FromHandlePermanent(box));
            Key(box, Qt::Key_Escape, QStringLiteral("\x1b"));
        });
        dlg.SendMessage(WM_COMMAND, IDOK, 0);
        stillOpen = ::IsWindow(dlg.m_hWnd) && dlg.IsWindowVisible();
        kept = EditText(dlg);
        dlg.SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(messageShown);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(kept, L"   ");
    EXPECT_EQ(dlg.GetGroupName(), L"");
}

TEST(GroupNameInput, IsLaidOutAtCreation) {
    TempHome home;
    PromptFixture f(home);
    CGroupNameInput dlg(&f.mainWnd);
    EXPECT_FALSE(dlg.m_skinFrame.m_bPaintClient);
    CRect window, client, parent;
    QImage grab;
    std::vector<bool> controlsShown;
    QTimer::singleShot(0, [&] {
        for (int id : {IDC_GROUP_NAME_EDIT, IDOK, IDCANCEL}) {
            CWnd* control = dlg.GetDlgItem(id);
            controlsShown.push_back(control && control->IsWindowVisible());
        }
        dlg.GetWindowRect(&window);
        dlg.GetClientRect(&client);
        dlg.ClientToScreen(&client);
        f.mainWnd.GetWindowRect(&parent);
        grab = Grab(dlg.m_hWnd);
        SaveGrab(grab, QStringLiteral("group-name-prompt"));
        dlg.SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(controlsShown, std::vector<bool>(3, true)) << "the name field, OK and Cancel";
    // One size, centred over the owner, the client right under the 29-pixel caption.
    EXPECT_EQ(window.Size(), CSize(270, 120));
    EXPECT_EQ(window.CenterPoint().x, parent.CenterPoint().x);
    EXPECT_LE(std::abs(window.CenterPoint().y - parent.CenterPoint().y), 1);
    EXPECT_EQ(client.top - window.top, 29);
    ASSERT_EQ(grab.size(), QSize(270, 120));
    // With the skin colour off the client is white, under the main caption.
    EXPECT_EQ(RgbAt(grab, 135, 10), ui_testing::kCaptionColor & 0xFFFFFF);
    EXPECT_EQ(RgbAt(grab, 200, client.top - window.top + 2), 0xFFFFFFu);
    EXPECT_EQ(RgbAt(grab, 3, 100), 0xFFFFFFu);
}
