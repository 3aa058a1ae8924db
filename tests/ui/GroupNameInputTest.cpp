// The group-name prompt: the name comes back trimmed, the field takes at most 40 characters, and a blank name is
// refused with the message while the dialog stays open with what was typed.
#include <gtest/gtest.h>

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
