// The settings dialog itself: its fixed size, the page under the tabs, tab switching, one brush per run (made at
// each opening, deleted once at each closing) and bringing an open dialog to the front.
#include "tests/settings/SettingsTesting.h"

using namespace settings_testing;

TEST(ConfigDlg, TabsSwitchPagesOnAWhiteBackgroundAtEveryRun) {
    SettingsFixture f;
    for (int run = 0; run < 2; ++run) {
        f.RunSettings([&](CConfigDlg& dialog) {
            CRect window;
            dialog.GetWindowRect(&window);
            EXPECT_EQ(window.Size(), CSize(CConfigDlg::kWidth, CConfigDlg::kHeight));
            EXPECT_TRUE(f.view.Dialogs().BringSettingsToFront()) << "an open dialog comes to the front";

            CRect client, page;
            dialog.GetClientRect(&client);
            dialog.m_basicPage.GetWindowRect(&page);
            dialog.ScreenToClient(&page);
            EXPECT_EQ(page, CRect(10, 38, client.Width() - 10, client.Height() - 36));
            EXPECT_EQ(dialog.GetSelectedTab(), 0);

            QImage shot = Grab(dialog.m_hWnd);
            SaveGrab(shot, QStringLiteral("settings-basic-%1").arg(run));
            // The lent brush paints the page white; the frame around the page is grey.
            CRect frame;
            dialog.GetWindowRect(&frame);
            const CPoint offset = page.TopLeft() + (CPoint(client.left, client.top));
            CPoint inPage(offset.x + 340, offset.y + 200);
            dialog.ClientToScreen(&inPage);
            EXPECT_EQ(RgbAt(shot, inPage.x - frame.left, inPage.y - frame.top), 0xFFFFFFu) << "run " << run;

            ClickClient(dialog.m_hWnd, POINT{130, 20});
            EXPECT_EQ(dialog.GetSelectedTab(), 1);
            EXPECT_FALSE(dialog.m_basicPage.IsWindowVisible());
            SaveGrab(Grab(dialog.m_hWnd), QStringLiteral("settings-friends-%1").arg(run));
            ClickClient(dialog.m_hWnd, POINT{50, 20});
            EXPECT_EQ(dialog.GetSelectedTab(), 0);
            ClickClient(dialog.m_hWnd, POINT{300, 20});
            EXPECT_EQ(dialog.GetSelectedTab(), 0) << "beside the tabs nothing changes";
            dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
        });
        EXPECT_FALSE(f.view.Dialogs().BringSettingsToFront()) << "a closed dialog is run anew";
    }
}

TEST(ConfigDlg, TheTabsAndTheBackgroundStayWhenTheFrameIsRepaintedAfterASwitch) {
    SettingsFixture f;
    f.RunSettings([&](CConfigDlg& dialog) {
        ClickClient(dialog.m_hWnd, POINT{130, 20});
        ASSERT_EQ(dialog.GetSelectedTab(), 1);
        dialog.UpdateWindow();
        // The frame repaints itself whenever the dialog is activated or deactivated.
        dialog.SendMessage(WM_NCACTIVATE, FALSE, 0);
        dialog.SendMessage(WM_ACTIVATE, WA_INACTIVE, 0);
        const QImage shot = Grab(dialog.m_hWnd);
        SaveGrab(shot, QStringLiteral("settings-friends-after-activation"));
        CRect client;
        dialog.GetClientRect(&client);
        CPoint beside(4, 200);  // between the client edge and the page: the dialog's own grey background
        dialog.ClientToScreen(&beside);
        CRect frame;
        dialog.GetWindowRect(&frame);
        EXPECT_EQ(RgbAt(shot, beside.x - frame.left, beside.y - frame.top), 0xF0F0F0u);
    });
}
