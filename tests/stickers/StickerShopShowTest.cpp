// How the sticker manager opens its shop: the window is made once, from its template and without a parent, centred
// on the window that asked and shown; later asks bring the same window back; log-out destroys it.
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/Config.h"
#include "core/VorbelApp.h"
#include "res/Resource.h"
#include "stickers/StickerMngr.h"
#include "stickers/StickerShopDlg.h"
#include "tests/stickers/InstalledSkin.h"
#include "tests/support/TempHome.h"
#include "tests/support/WindowTesting.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/ResManager.h"

namespace {

class StickerShopShowTest : public ::testing::Test {
protected:
    void SetUp() override { Mngr().m_strTempFolder = TempHome::Folder(m_home.Root()); }
    void TearDown() override {
        Mngr().DestroyShopDlg();
        Mngr().m_strTempFolder.clear();
    }
    static CStickerMngr& Mngr() { return *CStickerMngr::GetInstance(); }
    // Whether the two windows' centres agree (to the pixel lost halving an odd difference of sizes).
    static bool SameCentre(CWnd& a, CWnd& b) {
        CRect ra, rb;
        a.GetWindowRect(&ra);
        b.GetWindowRect(&rb);
        return std::abs(ra.left + ra.right - rb.left - rb.right) <= 1 &&
               std::abs(ra.top + ra.bottom - rb.top - rb.bottom) <= 1;
    }

    TempHome m_home;
    InstalledSkin m_skin;
};

TEST_F(StickerShopShowTest, TheShopWindowIsMadeOnceAndCentredOnTheAskingWindow) {
    ui_testing::RecorderWnd first, second;
    ASSERT_TRUE(first.CreateTopLevel(CRect(0, 0, 700, 500)));
    ASSERT_TRUE(second.CreateTopLevel(CRect(40, 60, 740, 560)));

    // Without a shop object (no category list asked for yet) one is made.
    Mngr().ShowShop(&first);
    CStickerShopDlg* shop = Mngr().m_pShopDlg;
    ASSERT_NE(shop, nullptr);
    ASSERT_TRUE(shop->GetSafeHwnd());
    const HWND window = shop->m_hWnd;
    EXPECT_TRUE(shop->IsWindowVisible());
    EXPECT_EQ(::GetParent(window), nullptr);
    EXPECT_TRUE(SameCentre(*shop, first));

    // Closed (hidden) and asked for again from another window: the same window, centred there.
    shop->ShowWindow(SW_HIDE);
    Mngr().ShowShop(&second);
    EXPECT_EQ(Mngr().m_pShopDlg, shop);
    EXPECT_EQ(shop->m_hWnd, window);
    EXPECT_TRUE(shop->IsWindowVisible());
    EXPECT_TRUE(SameCentre(*shop, second));

    // Log-out: the window and the object go.
    Mngr().DestroyShopDlg();
    EXPECT_EQ(Mngr().m_pShopDlg, nullptr);
    EXPECT_FALSE(::IsWindow(window));
}

}  // namespace
