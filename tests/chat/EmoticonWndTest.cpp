// The emoticon and sticker picker: the emoticon grid of six a row and what its clicks ask of the chat window, the
// sticker tab's package strip and sticker grid filled from the catalogue, the shop behind the "more" tab, and the
// two ways the pop-up closes, after which the next opening starts on the emoticon tab again.
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <fstream>
#include <string>

#include "chat/ChatMessages.h"
#include "chat/EmoticonWnd.h"
#include "core/TextConversions.h"
#include "core/VorbelApp.h"
#include "res/Resource.h"
#include "stickers/EmoticonMngr.h"
#include "stickers/StickerItem.h"
#include "stickers/StickerMngr.h"
#include "stickers/StickerShopDlg.h"
#include "tests/stickers/StickerWebHost.h"
#include "tests/support/TempHome.h"
#include "tests/ui/ControlTesting.h"
#include "ui/ResManager.h"

namespace {

using namespace control_testing;
using testing_support::Pump;
using testing_support::WaitFor;

// Emoticon k is drawn in its own colour, so a grab shows which one sits in a cell.
QRgb EmoticonColor(int k) {
    return qRgb(20 + 15 * k, 200 - 10 * k, 60 + 7 * k);
}

class EmoticonWndTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_savedSkin = theApp.m_strSkinFolder;
        m_savedEmoticons = theApp.m_strEmoticonFolder;
        theApp.m_strSkinFolder = CString(VORBEL_INSTALL_ROOT) + L"skin/";
        CResManager::GetInstance()->Load();
        theApp.m_strEmoticonFolder = TempHome::Folder(m_home.Root() / "Emoticon").c_str();
        Mngr().m_strBuiltInFolder = TempHome::Folder(m_home.Root() / "builtin");
        Mngr().m_strDownloadedFolder = TempHome::Folder(m_home.Root() / "downloaded");
        m_savedCategories = Mngr().m_categories;
        Mngr().m_categories.clear();
        ASSERT_TRUE(m_owner.CreateBoard(400, 300, 400, 40));
    }
    void TearDown() override {
        if (m_picker.GetSafeHwnd())
            m_picker.DestroyWindow();
        m_owner.DestroyWindow();
        Mngr().DestroyShopDlg();
        Mngr().m_categories = m_savedCategories;
        Mngr().m_strBuiltInFolder.clear();
        Mngr().m_strDownloadedFolder.clear();
        CEmoticonMngr::GetInstance()->Clear();
        theApp.m_strEmoticonFolder = m_savedEmoticons;
        CResManager::GetInstance()->Release();
        theApp.m_strSkinFolder = m_savedSkin;
    }

    static CStickerMngr& Mngr() { return *CStickerMngr::GetInstance(); }

    void Picture(const std::filesystem::path& path, int width, int height, QRgb color) {
        std::filesystem::create_directories(path.parent_path());
        QImage image(width, height, QImage::Format_ARGB32);
        image.fill(color);
        ASSERT_TRUE(image.save(QString::fromStdString(path.string())));
    }
    // An emoticon set of count emoticons whose Korean codes are "(이모k)".
    void LoadEmoticons(int count) {
        std::string items, en, ko;
        for (int k = 0; k < count; ++k) {
            Picture(m_home.Root() / "Emoticon" / ("e" + std::to_string(k) + ".png"), 30, 30, EmoticonColor(k));
            items += "<item>@drawable/e" + std::to_string(k) + "</item>";
            en += (k ? "|" : "") + std::string("(e") + std::to_string(k) + ")";
            ko += (k ? "|" : "") + std::string("(이모") + std::to_string(k) + ")";
        }
        const std::filesystem::path path = m_home.Root() / "emoticons.xml";
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<resources><array name=\"pictures\">" << items
            << "</array><string name=\"emoticon_text_en\">" << en << "</string><string name=\"emoticon_text_ko\">" << ko
            << "</string></resources>";
        CEmoticonMngr::GetInstance()->Clear();
        if (count > 0)
            ASSERT_EQ(CEmoticonMngr::GetInstance()->Load(path.wstring().c_str()), 1);
    }
    static tagStickerCategory Category(const char* name, const char* price, bool installed,
                                       std::map<std::string, std::string> captions) {
        tagStickerCategory category;
        category.categorytitle = category.categoryname = name;
        category.categoryname_Android = std::string("(") + name + ")";
        category.categoryprice = price;
        category.installed = installed;
        category.stickers.categoryname = name;
        category.stickers.icon = std::string(name) + "_tab";
        category.stickers.captions = std::move(captions);
        return category;
    }
    void Open() {
        ASSERT_TRUE(m_picker.Create(&m_owner));
        m_picker.SetWindowPos(nullptr, 60, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
        Pump();
    }
    // The rows of the emoticon grid, each as the number of its cells that hold a code.
    std::string GridShape() {
        std::string shape;
        for (int row = 0; row < m_picker.m_listEmoticon.GetItemCount(); ++row) {
            int filled = 0;
            for (int column = 0; column < CEmoticonWnd::kColumns; ++column)
                filled += !m_picker.m_listEmoticon.GetItemText(row, column).IsEmpty();
            shape += (shape.empty() ? "" : ",") + std::to_string(filled);
        }
        return shape;
    }
    // The centre of an emoticon cell, in the emoticon list's client coordinates.
    static POINT EmoticonCell(int row, int column) { return POINT{40 * column + 15, 39 * row + 19}; }
    // The centre of a sticker cell (84 by 92, three a row), in the sticker list's client coordinates.
    static POINT StickerCell(int index) { return POINT{84 * (index % 3) + 42, 92 * (index / 3) + 46}; }
    // The sticker the chat window was last asked to take, read while the picker's list still holds it; the count of
    // such requests.
    std::pair<const tagStickerItem*, size_t> LastSelected() const {
        const std::vector<MSG> sent = m_owner.Messages(UWM_CHAT_SELECT_STICKER);
        if (sent.empty())
            return {nullptr, 0};
        return {reinterpret_cast<const tagStickerItem*>(sent.back().wParam), sent.size()};
    }

    TempHome m_home;
    CString m_savedSkin, m_savedEmoticons;
    std::vector<tagStickerCategory> m_savedCategories;
    BoardWnd m_owner;
    CEmoticonWnd m_picker;
};

TEST_F(EmoticonWndTest, TheEmoticonGridHoldsSixCodesARow) {
    struct Case {
        int count;
        const char* shape;
    };
    const Case cases[] = {{13, "6,6,1"}, {12, "6,6,0"}, {5, "5"}, {0, "0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        LoadEmoticons(c.count);
        Open();
        EXPECT_EQ(GridShape(), c.shape);
        EXPECT_TRUE(m_picker.m_listEmoticon.IsWindowVisible());
        EXPECT_FALSE(m_picker.m_listSticker.IsWindowVisible());
        m_picker.DestroyWindow();
    }

    LoadEmoticons(13);
    Open();
    // Each emoticon's picture is drawn in its cell; the cell after the last one stays white.
    for (const int k : {0, 5, 6, 12}) {
        const POINT p = EmoticonCell(k / 6, k % 6);
        EXPECT_EQ(PixelAt(m_picker.m_listEmoticon.m_hWnd, p.x, p.y), EmoticonColor(k) & 0xFFFFFFu) << k;
    }
    const POINT after = EmoticonCell(2, 1);
    EXPECT_EQ(PixelAt(m_picker.m_listEmoticon.m_hWnd, after.x, after.y), 0xFFFFFFu);
    testing_support::SaveGrab(testing_support::Grab(m_picker.m_hWnd), "emoticon-picker");
}

TEST_F(EmoticonWndTest, AnEmoticonClickSendsItsIndexAndAnEmptyCellSendsMinusOne) {
    LoadEmoticons(13);
    Open();
    const struct {
        int row, column;
        WPARAM index;
    } clicks[] = {{1, 2, 8}, {0, 0, 0}, {2, 0, 12}, {2, 3, static_cast<WPARAM>(-1)}};
    for (const auto& c : clicks) {
        const POINT p = EmoticonCell(c.row, c.column);
        ClickAt(m_picker.m_listEmoticon.m_hWnd, p.x, p.y);
        Pump();
    }
    const std::vector<MSG> sent = m_owner.Messages(UWM_CHAT_INSERT_EMOTICON);
    ASSERT_EQ(sent.size(), std::size(clicks));
    for (size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(sent[i].wParam, clicks[i].index) << i;
        EXPECT_EQ(sent[i].lParam, 0);
    }
    EXPECT_TRUE(m_picker.GetSafeHwnd()) << "the picker stays open for more";
}

TEST_F(EmoticonWndTest, TheStickerTabShowsInstalledPackagesAndHandsAClickedStickerToTheChatWindow) {
    const std::filesystem::path root = m_home.Root();
    // The shipped stickers' file names mark them: they are read from the built-in folder.
    Picture(root / "builtin/inza/sticker_vorbel1_01.png", 40, 40, 0xFFD02020);
    Picture(root / "builtin/inza/sticker_vorbel1_02.png", 60, 30, 0xFF2040E0);
    Picture(root / "downloaded/pack/pack_01.png", 40, 40, 0xFF20A040);
    // Even in a downloaded category.
    Picture(root / "builtin/pack/sticker_vorbel1_02.png", 40, 40, 0xFFE0A020);
    Picture(root / "downloaded/pack/sticker_vorbel1_02.png", 40, 40, 0xFF000000);
    Mngr().m_categories = {
        Category("inza", "default", true,
                 {{"(inza)01", "sticker_vorbel1_01.png"},
                  {"(inza)02", "sticker_vorbel1_02.png"},
                  {"(inza)03", "sticker_vorbel1_03.png"},
                  {"(inza)04", "../sticker_vorbel1_01.png"}}),
        Category("shop", "500", false, {{"(shop)01", "shop_01.png"}}),
        Category("pack", "1000", true, {{"(pack)01", "pack_01.png"}, {"(pack)02", "sticker_vorbel1_02.png"}}),
    };
    Open();
    const std::vector<tagStickerPackageTab>& tabs = m_picker.m_wndPackage.m_tabs;
    ASSERT_EQ(tabs.size(), 3u);
    EXPECT_EQ(tabs[0].kind, tagStickerPackageTab::kBuiltIn);
    EXPECT_EQ(tabs[0].categoryName, L"inza");
    EXPECT_EQ(tabs[0].GetSelectedImage(), L"inza_tab");
    EXPECT_EQ(tabs[0].GetNormalImage(), L"inza_tab");
    EXPECT_EQ(tabs[1].kind, tagStickerPackageTab::kDownloaded);
    EXPECT_EQ(tabs[1].categoryName, L"pack");
    EXPECT_EQ(tabs[2].kind, tagStickerPackageTab::kMore);
    EXPECT_EQ(tabs[2].categoryName, L"");

    ClickAt(m_picker.m_hWnd, 120, 20);  // the sticker tab
    Pump();
    ASSERT_TRUE(m_picker.m_listSticker.IsWindowVisible());
    EXPECT_TRUE(m_picker.m_wndPackage.IsWindowVisible());
    EXPECT_FALSE(m_picker.m_listEmoticon.IsWindowVisible());
    // The first package's stickers, a missing picture as a white cell, a name leaving its folder not at all.
    ASSERT_EQ(m_picker.m_listSticker.GetItemCount(), 3);
    const HWND list = m_picker.m_listSticker.m_hWnd;
    const unsigned expected[] = {0xD02020, 0x2040E0, 0xFFFFFF};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(PixelAt(list, StickerCell(i).x, StickerCell(i).y), expected[i]) << i;
    testing_support::SaveGrab(testing_support::Grab(m_picker.m_hWnd), "sticker-picker");

    ClickAt(list, StickerCell(1).x, StickerCell(1).y);
    Pump();
    const auto [chosen, count] = LastSelected();
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(chosen->caption, L"(inza)02");
    EXPECT_EQ(chosen->fileName, L"sticker_vorbel1_02.png");
    EXPECT_EQ(chosen, reinterpret_cast<const tagStickerItem*>(m_picker.m_listSticker.GetItemData(1)))
        << "the record stays the picker's";

    // The second package's tab fills the grid anew.
    ClickAt(m_picker.m_wndPackage.m_hWnd, 14 + 30 + 10, 15);
    Pump();
    ASSERT_EQ(m_picker.m_listSticker.GetItemCount(), 2);
    EXPECT_EQ(PixelAt(list, StickerCell(0).x, StickerCell(0).y), 0x20A040u);
    EXPECT_EQ(PixelAt(list, StickerCell(1).x, StickerCell(1).y), 0xE0A020u);
    ClickAt(list, StickerCell(0).x, StickerCell(0).y);
    Pump();
    ASSERT_EQ(LastSelected().second, 2u);
    EXPECT_EQ(LastSelected().first->caption, L"(pack)01");
    EXPECT_TRUE(m_picker.GetSafeHwnd());
}

TEST_F(EmoticonWndTest, WithNoInstalledPackageOnlyTheMoreTabIsThereAndItOpensTheShop) {
    Mngr().m_categories = {Category("shop", "500", false, {{"(shop)01", "shop_01.png"}})};
    Open();
    ASSERT_EQ(m_picker.m_wndPackage.m_tabs.size(), 1u);
    EXPECT_EQ(m_picker.m_wndPackage.m_tabs[0].kind, tagStickerPackageTab::kMore);
    ClickAt(m_picker.m_hWnd, 120, 20);
    Pump();
    EXPECT_EQ(m_picker.m_listSticker.GetItemCount(), 0);
    ASSERT_EQ(Mngr().m_pShopDlg, nullptr);

    // The "more" tab is selected from the start; it is a command, so a click on it still opens the shop.
    ClickAt(m_picker.m_wndPackage.m_hWnd, 14 + 10, 15);
    Pump();
    EXPECT_NE(Mngr().m_pShopDlg, nullptr);
}

TEST_F(EmoticonWndTest, TheCloseButtonEndsThePickerAtOnceAndDeactivationAsksTheChatWindow) {
    LoadEmoticons(13);
    Mngr().m_categories = {Category("inza", "default", true, {{"(inza)01", "inza_01.png"}})};
    Open();
    ClickAt(m_picker.m_hWnd, 120, 20);
    Pump();
    ASSERT_EQ(m_picker.m_listSticker.GetItemCount(), 1);

    // Deactivation only asks: the chat window decides to end the picker.
    m_picker.SendMessage(WM_ACTIVATE, WA_INACTIVE, 0);
    ASSERT_TRUE(WaitFor([&] { return m_owner.Count(UWM_EMOTICON_PICKER_CLOSED) == 1; }, 3000));
    EXPECT_TRUE(m_picker.GetSafeHwnd());

    // The close button, drawn at the top right, ends it at once; the sticker records go with it.
    const CRect close = m_picker.m_rcClose;
    ClickAt(m_picker.m_hWnd, close.CenterPoint().x, close.CenterPoint().y);
    Pump();
    EXPECT_FALSE(m_picker.GetSafeHwnd());
    EXPECT_TRUE(m_picker.m_wndPackage.m_tabs.empty());

    Open();
    EXPECT_TRUE(m_picker.m_listEmoticon.IsWindowVisible()) << "a new opening starts on the emoticon tab";
    EXPECT_FALSE(m_picker.m_listSticker.IsWindowVisible());
    EXPECT_EQ(m_picker.m_listSticker.GetItemCount(), 1);
    EXPECT_EQ(m_picker.m_wndPackage.m_nSelected, 0u);
}

TEST_F(EmoticonWndTest, TheShippedEmoticonsAndBuiltInStickersFillThePicker) {
    theApp.m_strEmoticonFolder = CString(VORBEL_INSTALL_ROOT) + L"Emoticon/";
    CEmoticonMngr* emoticons = CEmoticonMngr::GetInstance();
    ASSERT_EQ(emoticons->Load(VORBEL_INSTALL_ROOT L"Bin/emoticons.xml"), 1);
    Mngr().m_strBuiltInFolder = VORBEL_INSTALL_ROOT L"sticker/";
    CStickerMngr::tagCatalogueLoad load;
    ASSERT_TRUE(CStickerMngr::LoadCategories("{\"categorylist\":[]}", {Mngr().BuiltInStickerFolder(), L"", L""}, load));
    Mngr().m_categories = std::move(load.categories);
    Open();
    EXPECT_EQ(m_picker.m_listEmoticon.GetItemCount(), emoticons->GetCount() / CEmoticonWnd::kColumns + 1);
    EXPECT_NE(PixelAt(m_picker.m_listEmoticon.m_hWnd, 15, 19), 0xFFFFFFu) << "the first emoticon's picture";
    testing_support::SaveGrab(testing_support::Grab(m_picker.m_hWnd), "picker-shipped-emoticons");

    ClickAt(m_picker.m_hWnd, 120, 20);
    Pump();
    const std::vector<tagStickerPackageTab>& tabs = m_picker.m_wndPackage.m_tabs;
    ASSERT_EQ(tabs.size(), 3u);
    // Every tab finds its picture: the built-in categories' icons under their names, then the shop's.
    for (int k = 0; k < 3; ++k)
        EXPECT_NE(PixelAt(m_picker.m_wndPackage.m_hWnd, 16 + 30 * k + 15, 15), 0xFFFFFFu) << k;
    for (int tab = 0; tab < 2; ++tab) {
        SCOPED_TRACE(tab);
        if (tab == 1) {
            ClickAt(m_picker.m_wndPackage.m_hWnd, 14 + 30 + 10, 15);
            Pump();
        }
        const tagStickerCategory* category = Mngr().FindCategoryByName(tabs[tab].categoryName);
        ASSERT_TRUE(category);
        EXPECT_EQ(m_picker.m_listSticker.GetItemCount(), static_cast<int>(category->GetStickerList().captions.size()));
        for (int i = 0; i < std::min(3, m_picker.m_listSticker.GetItemCount()); ++i) {
            const auto* sticker = reinterpret_cast<const tagStickerItem*>(m_picker.m_listSticker.GetItemData(i));
            ASSERT_TRUE(sticker && sticker->preview);
            EXPECT_EQ(sticker->preview->GetLastStatus(), Gdiplus::Ok) << WideToUtf8(sticker->fileName);
        }
        testing_support::SaveGrab(testing_support::Grab(m_picker.m_hWnd),
                                  QString("picker-shipped-stickers-%1").arg(tab));
    }
}

bool NoFileServer(IServerListListener*, const std::wstring&, const std::wstring&, int) {
    return false;
}

// The category list fails at login as a web host can fail it; the sets that ship with the program are still there.
TEST_F(EmoticonWndTest, AfterABadCatalogueAnswerThePickerShowsTheBuiltInSetsAndTheShopOffersNoDownload) {
    using vorbel_test::ScriptedHttpServer;
    struct Restore {
        decltype(CStickerMngr::s_requestServerInfo) ask = CStickerMngr::s_requestServerInfo;
        ~Restore() {
            CStickerMngr::s_requestServerInfo = ask;
            CStickerMngr::GetInstance()->m_bCategoryListLoaded = false;
        }
    } restore;
    CStickerMngr::s_requestServerInfo = &NoFileServer;
    res::RegisterProgramResources();  // the shop's dialog template
    Mngr().m_strBuiltInFolder = VORBEL_INSTALL_ROOT L"sticker/";
    StickerWebHost web(m_home.Root());
    const std::string replies[] = {ScriptedHttpServer::Response(500, "<html>Internal Server Error</html>"),
                                   ScriptedHttpServer::Response(200, "{\"categorylist\":[{\"categoryname\":")};
    for (const std::string& reply : replies) {
        SCOPED_TRACE(reply.substr(0, reply.find('\r')));
        Mngr().m_categories.clear();
        Mngr().m_bCategoryListLoaded = false;
        web.SetReply(reply);
        ASSERT_TRUE(Mngr().RequestCategoryList());
        ASSERT_TRUE(WaitFor([&] { return Mngr().m_categories.size() == 2; }));
        ASSERT_TRUE(Mngr().WaitForLoader(10000));
        EXPECT_FALSE(Mngr().m_bCategoryListLoaded) << "the next login asks again";

        Open();
        const std::vector<tagStickerPackageTab>& tabs = m_picker.m_wndPackage.m_tabs;
        ASSERT_EQ(tabs.size(), 3u);
        EXPECT_EQ(tabs[0].categoryName, L"inza");
        EXPECT_EQ(tabs[0].kind, tagStickerPackageTab::kBuiltIn);
        EXPECT_EQ(tabs[1].categoryName, L"monster");
        EXPECT_EQ(tabs[1].kind, tagStickerPackageTab::kBuiltIn);
        EXPECT_EQ(tabs[2].kind, tagStickerPackageTab::kMore);
        ClickAt(m_picker.m_hWnd, 120, 20);  // the sticker tab
        Pump();
        EXPECT_EQ(m_picker.m_listSticker.GetItemCount(),
                  static_cast<int>(Mngr().FindCategoryByName(L"inza")->GetStickerList().captions.size()));
        EXPECT_GT(m_picker.m_listSticker.GetItemCount(), 0);

        // The shop lists only what can be downloaded: nothing, so nothing is shown and its button stays off.
        ClickAt(m_picker.m_wndPackage.m_hWnd, 14 + 60 + 10, 15);
        Pump();
        CStickerShopDlg* shop = Mngr().m_pShopDlg;
        ASSERT_TRUE(shop && shop->GetSafeHwnd());
        EXPECT_EQ(shop->m_listPackage.GetItemCount(), 0);
        EXPECT_EQ(shop->m_pShownItem, nullptr);
        EXPECT_FALSE(shop->m_btnDownload.IsWindowEnabled());
        Mngr().DestroyShopDlg();
        m_picker.DestroyWindow();
    }
}

}  // namespace
