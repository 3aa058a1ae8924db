// Stickers between two real chat windows through vorbel-devserver: 김민준, logged in through the process-wide engine,
// loads the sticker catalogue from the service, buys a package in the shop (sticker list, package from the sticker
// file server, unpacked and installed, its category in the picker's strip), and sends one of its stickers from his
// window of the room with 이서연; her own engine hands it to a real chat window of hers, whose bubble plays it.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "bubbles/BubbleItem.h"
#include "bubbles/VorbelListCtrl.h"
#include "chat/ChatDlg.h"
#include "chat/ChatMessages.h"
#include "chat/EmoticonWnd.h"
#include "core/ServiceHosts.h"
#include "core/TextConversions.h"
#include "core/VorbelApp.h"
#include "stickers/StickerItem.h"
#include "stickers/StickerMngr.h"
#include "stickers/StickerPlayThread.h"
#include "stickers/StickerPlayWnd.h"
#include "stickers/StickerShopDlg.h"
#include "tests/chat/ChatSendTesting.h"
#include "tests/e2e/ChatReceiveProbe.h"
#include "tests/e2e/KimChatFixture.h"
#include "tests/mainwnd/MainViewLink.h"
#include "tests/mainwnd/MainViewTesting.h"
#include "tests/messaging/EngineClient.h"
#include "tests/support/FileBytes.h"
#include "tests/support/WindowTesting.h"

// Which sticker player a chat window runs.
struct ChatPlaybackProbe {
    static CStickerPlayThread* Player(const CChatDlg& chat) { return chat.m_pStickerPlayer; }
    static bool Stop(CChatDlg& chat) { return chat.StopStickerPlayer(); }
};

namespace {

namespace fs = std::filesystem;
using e2e_testing::kKim;
using e2e_testing::kLee;
using mainview_testing::ChatOf;
using mainwnd_testing::AnswerNextBox;
using vorbel_test::EngineClient;
using vorbel_test::PumpUntil;

// A demo category of the local service: its name and one of its PNG stickers.
constexpr wchar_t kCategory[] = L"dotori";

class StickerShopEndToEnd : public e2e_testing::KimChatFixture {
protected:
    void SetUp() override {
        StartKimSession();
        if (HasFatalFailure())
            return;
        // The sticker web host is the service's web port, as a person's "stage.ini" would name it.
        const fs::path stage = home.Data() / "stage.ini";
        vorbel_test::WriteAll(stage, "[HOST]\nstickerweb=http://127.0.0.1:" + std::to_string(server.WebPort()) + "\n");
        LoadServiceHosts(Utf8ToWide(stage.string()).c_str());
        Mngr().m_strBuiltInFolder = std::wstring(CString(VORBEL_INSTALL_ROOT).GetString()) + L"sticker/";
        Mngr().m_strDownloadedFolder = TempHome::Folder(home.Data() / "Sticker");
        Mngr().m_strTempFolder = TempHome::Folder(home.Data() / "Sticker" / "Temp");
        Mngr().m_strPackageFolder = TempHome::Folder(home.Data() / "Temp");
        fs::create_directories(home.Data() / "Sticker" / "Temp");
        fs::create_directories(home.Data() / "Temp");

        view.OpenRoom(kLee, L"이서연", 0);
        kimsWindow = ChatOf(kLee);
        ASSERT_NE(kimsWindow, nullptr);

        OpenLeesWindow(lee, leesWindow, leesHwnd);
    }
    void TearDown() override {
        if (::IsWindow(leesHwnd)) {
            // The player's window goes on the GUI thread once its thread has taken the stop.
            if (ChatPlaybackProbe::Stop(*leesWindow))
                EXPECT_TRUE(PumpUntil([] { return !PlayWindowExists(); }, 5000)) << "the player's window stayed";
            ::DestroyWindow(leesHwnd);
        }
        Mngr().DestroyShopDlg();
        Mngr().WaitForLoader(10000);
        if (lee)
            lee->LogOut();
        EndKimSession();
        lee.reset();
        Mngr().m_categories.clear();
        Mngr().m_bCategoryListLoaded = false;
        Mngr().m_strBuiltInFolder.clear();
        Mngr().m_strDownloadedFolder.clear();
        Mngr().m_strTempFolder.clear();
        Mngr().m_strPackageFolder.clear();
        LoadServiceHosts(L"");
    }

    static CStickerMngr& Mngr() { return *CStickerMngr::GetInstance(); }
    static bool PlayWindowExists() {
        bool found = false;
        ::EnumWindows(
            [](HWND hwnd, LPARAM lParam) -> BOOL {
                if (!dynamic_cast<CStickerPlayWnd*>(CWnd::FromHandlePermanent(hwnd)))
                    return TRUE;
                *reinterpret_cast<bool*>(lParam) = true;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&found));
        return found;
    }
    int ShopRow(const std::wstring& name) {
        CListCtrl& list = Mngr().m_pShopDlg->m_listPackage;
        for (int i = 0; i < list.GetItemCount(); ++i) {
            const auto* item = reinterpret_cast<const tagStickerShopItem*>(list.GetItemData(i));
            if (item && item->name == name)
                return i;
        }
        return -1;
    }
    // A click on a link of her newest bubble, as the bubble list hands it to the window.
    void ClickLeesLink(const std::wstring& command) { ChatReceiveProbe::ClickLink(*leesWindow, command); }

    CChatDlg* kimsWindow = nullptr;
    std::unique_ptr<EngineClient> lee;
    CChatDlg* leesWindow = nullptr;  // deletes itself when its window goes
    HWND leesHwnd = nullptr;
};

TEST_F(StickerShopEndToEnd, APackageBoughtInTheShopInstallsAndItsStickerPlaysInTheOtherWindow) {
    // The catalogue after the login: the built-in categories, then the service's, none of them installed yet.
    Mngr().RequestCategoryList();
    ASSERT_TRUE(PumpUntil([] { return Mngr().m_bCategoryListLoaded; }, 20000)) << "the category list never loaded";
    ASSERT_NE(Mngr().FindCategoryByName(kCategory), nullptr);
    EXPECT_FALSE(Mngr().FindCategoryByName(kCategory)->installed);
    const fs::path temp = home.Data() / "Sticker" / "Temp";
    EXPECT_TRUE(PumpUntil(
        [&] { return fs::exists(temp / "dotori_thumb.png") && fs::exists(temp / "dotori_preview.png"); }, 20000))
        << "the shop's pictures never came from the sticker file server";

    // The shop from the picker's "more" tab, with the package chosen in its list.
    Mngr().ShowShop(kimsWindow);
    CStickerShopDlg* shop = Mngr().m_pShopDlg;
    ASSERT_TRUE(shop && shop->GetSafeHwnd());
    const int row = ShopRow(kCategory);
    ASSERT_GE(row, 0) << "the shop does not offer the package";
    CRect rowRect;
    ASSERT_TRUE(shop->m_listPackage.GetItemRect(row, &rowRect, LVIR_BOUNDS));
    testing_support::ClickClient(shop->m_listPackage.m_hWnd, rowRect.CenterPoint());
    ASSERT_NE(shop->m_pShownItem, nullptr);
    EXPECT_EQ(shop->m_pShownItem->name, kCategory);
    testing_support::SaveGrab(testing_support::Grab(shop->m_hWnd), "e2e-sticker-shop.png");

    // Download: the shop waits, disabled, until the manager tells it the package is in.
    CString told;
    auto answer = AnswerNextBox(told);
    shop->m_btnDownload.SendMessage(BM_CLICK);
    ASSERT_TRUE(PumpUntil([&] { return !told.IsEmpty(); }, 30000)) << "the shop was never told the download ended";
    EXPECT_EQ(std::wstring(told.GetString()), L"스티커를 내려받았습니다.");
    EXPECT_TRUE(shop->IsWindowEnabled());
    const tagStickerCategory* category = Mngr().FindCategoryByName(kCategory);
    ASSERT_NE(category, nullptr);
    EXPECT_TRUE(category->installed);
    ASSERT_FALSE(category->stickers.captions.empty());
    EXPECT_TRUE(fs::exists(home.Data() / "Sticker" / "dotori" / "dotori.json"));
    const int installedRow = ShopRow(kCategory);
    ASSERT_GE(installedRow, 0);
    EXPECT_EQ(reinterpret_cast<const tagStickerShopItem*>(shop->m_listPackage.GetItemData(installedRow))->installed, 1)
        << "the rebuilt list counts the package as installed";

    // Its category appears in the picker's package strip.
    kimsWindow->ShowEmoticonPicker();
    auto* picker = dynamic_cast<CEmoticonWnd*>(CWnd::FindWindow(nullptr, L"EmoticonWnd"));
    ASSERT_NE(picker, nullptr);
    bool listed = false;
    for (const tagStickerPackageTab& tab : picker->m_wndPackage.m_tabs)
        listed = listed || tab.categoryName == kCategory;
    EXPECT_TRUE(listed) << "the installed category has no tab in the picker";
    picker->DestroyWindow();

    // One of its PNG stickers, chosen as the picker hands it over, goes out from 김민준's window.
    std::wstring caption, fileName;
    for (const auto& [code, file] : category->stickers.captions) {
        if (file.size() > 4 && file.compare(file.size() - 4, 4, ".png") == 0) {
            caption = Utf8ToWide(code);
            fileName = Utf8ToWide(file);
            break;
        }
    }
    ASSERT_FALSE(caption.empty());
    tagStickerItem chosen;
    chosen.caption = caption;
    chosen.fileName = fileName;
    kimsWindow->SendMessage(UWM_CHAT_SELECT_STICKER, reinterpret_cast<WPARAM>(&chosen), 0);
    ChatSendProbe kim(kimsWindow);
    ASSERT_TRUE(kim.Sticker().HasSticker()) << "the chosen sticker is not in the preview";
    ASSERT_TRUE(PumpUntil([&] { return kim.SendButton().IsWindowEnabled() != FALSE; }, 5000));
    const int leesBubbles = ChatReceiveProbe::BubbleCount(leesWindow);
    kimsWindow->SendMessage(WM_COMMAND, MAKEWPARAM(kim.SendButton().GetDlgCtrlID(), BN_CLICKED),
                            reinterpret_cast<LPARAM>(kim.SendButton().m_hWnd));

    // Her window shows it as a sticker bubble whose picture is the installed file, and a click on it plays it.
    ASSERT_TRUE(PumpUntil([&] { return ChatReceiveProbe::BubbleCount(leesWindow) > leesBubbles; }, 20000))
        << "the sticker never reached her window";
    const std::wstring path = Mngr().GetStickerFilePath(caption, fileName);
    ASSERT_FALSE(path.empty());
    CVorbelListCtrl& bubbles = ChatReceiveProbe::List(*leesWindow);
    const CBubbleItem* bubble = bubbles.GetItem(bubbles.GetCount() - 1);
    ASSERT_NE(bubble, nullptr);
    EXPECT_NE(bubble->MessageText().find(L"sticker:" + path), std::wstring::npos) << WideToUtf8(bubble->MessageText());

    ClickLeesLink(L"sticker:" + path);
    ASSERT_TRUE(PumpUntil(
        [&] {
            const CStickerPlayThread* player = ChatPlaybackProbe::Player(*leesWindow);
            return player && player->GetPlayWnd() && player->GetPlayWnd()->IsWindowVisible();
        },
        10000))
        << "no sticker plays over her window";
    EXPECT_EQ(ChatPlaybackProbe::Player(*leesWindow)->GetStickerPath(), path);
    testing_support::SaveGrab(testing_support::Grab(ChatPlaybackProbe::Player(*leesWindow)->GetPlayWnd()->m_hWnd),
                              "e2e-sticker-playing.png");
}

}  // namespace
