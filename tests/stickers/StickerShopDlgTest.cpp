// The sticker shop over a small catalogue: which packages it lists and shows, what the download button may do, the
// states after the manager reports the end of a download (success, failure, a category the server does not know),
// every failure reply of the web host, the progress bar's pixels and the rows' pictures, which never come from outside
// the sticker temporary folder.
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <memory>
#include <string>

#include "core/Config.h"
#include "core/VorbelApp.h"
#include "res/Resource.h"
#include "stickers/StickerMngr.h"
#include "stickers/StickerShopDlg.h"
#include "tests/mainwnd/MainViewLink.h"
#include "tests/stickers/InstalledSkin.h"
#include "tests/stickers/StickerWebHost.h"
#include "tests/support/TempHome.h"
#include "tests/support/WindowTesting.h"
#include "tests/ui/ControlTesting.h"
#include "ui/InforDlg.h"
#include "ui/ResManager.h"

namespace {

namespace fs = std::filesystem;
using mainwnd_testing::AnswerNextBox;
using testing_support::Grab;
using testing_support::Pump;
using testing_support::RgbAt;
using testing_support::SaveGrab;
using testing_support::WaitFor;

// Colours are written without alpha, to be compared with what RgbAt reads from a grab. The two
// picture colours differ from each other and from both row backgrounds, so one pixel tells which
// picture was drawn, if any.
constexpr unsigned kThumbnailRgb = 0xD02020;
constexpr unsigned kOutsideRgb = 0x20D020;
constexpr unsigned kSelectedRowRgb = 0x9B9B9B;
constexpr unsigned kPlainRowRgb = 0xF9F9F9;
constexpr unsigned kBarRgb = 0x0000FF;

// Builds one catalogue entry from the few values the tests vary. Name and title are the same text,
// so a row can be recognised by the name it was given here.
tagStickerCategory Category(const char* name, const char* price, bool installed, const char* thumbnail = "") {
    tagStickerCategory c;
    c.categoryname = c.categorytitle = name;
    c.categoryname_Android = std::string("(") + name + ")";
    c.categoryprice = price;
    c.categorycontent = std::string("about ") + name;
    c.categorythumbnail = thumbnail;
    // SetUp creates no such file, so each shop opened over these entries has to cope with a
    // preview it cannot load.
    c.categorypreview = "missing_preview.png";
    c.installed = installed;
    return c;
}

class StickerShopDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        GetLangConfig().Load(CString(VORBEL_INSTALL_ROOT) + L"Bin/lang.xml", false, false);
        fs::create_directories(m_home.Root() / "sticker-temp");
        Picture(m_home.Root() / "sticker-temp" / "pack_thumb.png", kThumbnailRgb);
        // Beside the temporary folder: a row that names it through ".." must not show it.
        Picture(m_home.Root() / "outside.png", kOutsideRgb);
        // The manager is a singleton and outlives the fixture, so the folder and catalogue set
        // here would leak into later tests if TearDown did not clear them.
        Mngr().m_strTempFolder = TempHome::Folder(m_home.Root() / "sticker-temp");
        // The order matters: "inza" at index 0 gets no row, so list rows lag the catalogue by one.
        // "pack" is index 1 but row 0, which is why tests reach it as m_categories[1] or begin() +
        // 1.
        Mngr().m_categories = {Category("inza", "default", true), Category("pack", "1000", false, "pack_thumb.png"),
                               Category("owned", "2000", true, "pack_thumb.png"),
                               Category("evil", "3000", false, "../outside.png")};
    }
    // The shop goes first, so no window is left to draw rows from a catalogue and folder that are
    // being emptied.
    void TearDown() override {
        m_shop.reset();
        Mngr().m_categories.clear();
        Mngr().m_strTempFolder.clear();
    }

    static CStickerMngr& Mngr() { return *CStickerMngr::GetInstance(); }
    static void Picture(const fs::path& path, unsigned rgb) {
        QImage image(16, 16, QImage::Format_ARGB32);
        // The alpha byte is forced to opaque, as rgb comes without one; left at zero, the picture
        // would be fully transparent and its colour would not show in a grab.
        image.fill(0xFF000000u | rgb);
        ASSERT_TRUE(image.save(QString::fromStdString(path.string())));
    }

    // Opens a shop at a fixed place and size, which the pixel checks count on, and pumps messages
    // so it has settled before the test looks at it. A second call destroys the previous shop, so
    // references and item pointers taken from that one are then dead.
    CStickerShopDlg& Open() {
        m_shop = std::make_unique<CStickerShopDlg>();
        EXPECT_TRUE(m_shop->Create(CStickerShopDlg::IDD, nullptr));
        m_shop->MoveWindow(20, 20, CStickerShopDlg::kWidth, CStickerShopDlg::kMinHeight);
        m_shop->ShowWindow(SW_SHOW);
        Pump();
        return *m_shop;
    }
    // With no shown item it gives a text that matches no package, so a comparison fails with a
    // readable message instead of following a null pointer.
    std::wstring Shown() const { return m_shop->m_pShownItem ? m_shop->m_pShownItem->name : L"(none)"; }
    bool ButtonEnabled() const { return m_shop->m_btnDownload.IsWindowEnabled() != FALSE; }
    // The shop's client area as it is on the screen.
    QImage GrabClient() const {
        // The grab covers the whole window with its frame, so the client area has to be cut out of
        // it. Both rectangles are brought to screen coordinates and subtracted: a window at (20,
        // 20) whose client area starts at (24, 50) gives a copy from (4, 30).
        const QImage whole = Grab(m_shop->m_hWnd);
        CRect window, client;
        m_shop->GetWindowRect(&window);
        m_shop->GetClientRect(&client);
        m_shop->ClientToScreen(&client);
        return whole.copy(client.left - window.left, client.top - window.top, client.Width(), client.Height());
    }

    TempHome m_home;
    InstalledSkin m_skin;
    std::unique_ptr<CStickerShopDlg> m_shop;
};

TEST_F(StickerShopDlgTest, ListsTheDownloadableCategoriesAndTheButtonFollowsTheShownRow) {
    // Added at the end, this entry becomes row 3. With the built-in one skipped, five entries make
    // four rows.
    Mngr().m_categories.push_back(Category("../odd", "4000", false));
    CStickerShopDlg& shop = Open();
    ASSERT_EQ(shop.m_listPackage.GetItemCount(), 4) << "the built-in category is never offered";
    EXPECT_EQ(Shown(), L"pack") << "the first row is shown at once";
    EXPECT_TRUE(ButtonEnabled());

    struct Step {
        int row;
        const wchar_t* shown;
        bool buttonEnabled;
    };
    // A package whose name can be no folder is never fetched, so it cannot be asked for.
    const Step steps[] = {{1, L"owned", false}, {2, L"evil", true}, {3, L"../odd", false}, {0, L"pack", true}};
    // The order makes the button change on each click, off, on, off and on again, so a button that
    // merely kept its previous state would fail.
    for (const Step& s : steps) {
        CRect row;
        ASSERT_TRUE(shop.m_listPackage.GetItemRect(s.row, &row, LVIR_BOUNDS));
        testing_support::ClickClient(shop.m_listPackage.m_hWnd, row.CenterPoint());
        Pump();
        EXPECT_EQ(Shown(), s.shown) << "row " << s.row;
        EXPECT_EQ(ButtonEnabled(), s.buttonEnabled) << "row " << s.row;
    }
}

// Clicked one after another, packages leave one row highlighted: the one shown, which the button would fetch. A
// Shift+click highlights a range; a plain click then on its last row keeps that row shown, not one that lost its
// highlight.
TEST_F(StickerShopDlgTest, OnlyTheShownPackageIsHighlighted) {
    CStickerShopDlg& shop = Open();
    struct Step {
        const char* what;
        int row;
        Qt::KeyboardModifiers modifiers;
        const wchar_t* shown;
        const char* highlighted;  // one mark a row, '#' highlighted
    };
    // Each step builds on the highlight left by the one before. A Shift range runs from the last
    // plain click: after a plain click on row 1, Shift on row 0 marks rows 0 and 1, and after one
    // on row 0, Shift on row 2 marks all three.
    const Step steps[] = {
        {"the third package", 2, Qt::NoModifier, L"evil", "..#"},
        {"then the second", 1, Qt::NoModifier, L"owned", ".#."},
        {"Shift and the first", 0, Qt::ShiftModifier, L"pack", "##."},
        {"the first again", 0, Qt::NoModifier, L"pack", "#.."},
        {"Shift and the third", 2, Qt::ShiftModifier, L"evil", "###"},
        {"the third again", 2, Qt::NoModifier, L"evil", "..#"},
    };
    const int h = CStickerShopDlg::kRowHeight;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // The middle of the row, at an x well clear of the thumbnail. The same point is read back
        // from the grab below, so row 2 is both clicked and probed at 2 * h + h / 2.
        const POINT at = control_testing::OnScreen(shop.m_listPackage.m_hWnd, 200, step.row * h + h / 2);
        testing_support::Mouse(shop.m_hWnd, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::NoButton, step.modifiers);
        testing_support::Mouse(shop.m_hWnd, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton,
                               step.modifiers);
        Pump();
        EXPECT_EQ(Shown(), step.shown);
        const QImage client = GrabClient();
        // One character a row, so a single comparison covers the row that should be highlighted
        // and also those that should have lost it.
        std::string highlighted;
        for (int row = 0; row < 3; ++row)
            highlighted += control_testing::Near(RgbAt(client, 200, row * h + h / 2), kSelectedRowRgb) ? '#' : '.';
        EXPECT_EQ(highlighted, step.highlighted);
    }
    SaveGrab(GrabClient(), "sticker-shop-one-highlighted");
}

TEST_F(StickerShopDlgTest, WithNothingToOffer_TheListIsEmptyAndDownloadDoesNothing) {
    Mngr().m_categories = {Category("inza", "default", true)};
    CStickerShopDlg& shop = Open();
    EXPECT_EQ(shop.m_listPackage.GetItemCount(), 0);
    EXPECT_EQ(shop.m_pShownItem, nullptr);
    EXPECT_FALSE(ButtonEnabled()) << "nothing is shown, so nothing can be downloaded";
    // The command goes straight to the shop, past the disabled button, so the handler itself has
    // to cope with there being no shown item.
    shop.SendMessage(WM_COMMAND, MAKEWPARAM(1002, BN_CLICKED), reinterpret_cast<LPARAM>(shop.m_btnDownload.m_hWnd));
    EXPECT_TRUE(shop.IsWindowEnabled());
}

TEST_F(StickerShopDlgTest, TheEndOfADownloadTellsTheUserAndEnablesTheShop) {
    struct Case {
        const char* name;
        int result;
        const wchar_t* told;
        bool rebuilt;  // the list is built anew from the catalogue, whose package now counts as installed
    };
    const Case cases[] = {
        {"success", CStickerShopDlg::kDownloadDone, L"스티커를 내려받았습니다.", true},
        {"failure", CStickerShopDlg::kDownloadFailed, L"스티커를 내려받지 못했습니다.", false},
        {"unknown category", CStickerShopDlg::kDownloadUnknownCategory, L"스티커를 내려받지 못했습니다.", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The success case leaves "pack" installed in the shared catalogue. Without this reset
        // before Open, the next case would start with a package that cannot be downloaded.
        Mngr().m_categories[1].installed = false;
        CStickerShopDlg& shop = Open();
        // A download of the first row runs: the shop waits, the manager has reported some progress and then
        // installs the category.
        shop.m_listPackage.EnableWindow(FALSE);
        // No download really runs; the waiting state is put together by hand, so that the checks
        // below can tell what OnDownloadState undoes.
        shop.m_btnDownload.EnableWindow(FALSE);
        shop.m_nProgress = 40;
        // Set before the result is reported, since the list is rebuilt from the catalogue during
        // that call and would otherwise still show the package as not installed.
        Mngr().m_categories[1].installed = c.result == CStickerShopDlg::kDownloadDone;
        // Only compared in the failure cases and never followed: after a success the list has been
        // rebuilt, and this item may no longer exist.
        tagStickerShopItem* before = shop.m_pShownItem;

        CString told;
        // Has to be armed before the call below, because the message box comes up inside
        // OnDownloadState and needs an answer for that call to return. The text of the box ends up
        // in told.
        auto answer = AnswerNextBox(told);
        shop.OnDownloadState(c.result);

        EXPECT_EQ(std::wstring(told.GetString()), c.told);
        EXPECT_TRUE(shop.IsWindowEnabled());
        EXPECT_TRUE(shop.m_listPackage.IsWindowEnabled());
        EXPECT_EQ(shop.m_nProgress, 0);
        EXPECT_EQ(shop.m_listPackage.GetItemCount(), 3);
        ASSERT_NE(shop.m_pShownItem, nullptr);
        EXPECT_EQ(shop.m_pShownItem->name, L"pack");
        EXPECT_EQ(shop.m_pShownItem->installed, c.rebuilt ? 1 : 0);
        EXPECT_EQ(ButtonEnabled(), !c.rebuilt) << "an installed package cannot be downloaded again";
        if (!c.rebuilt)
            EXPECT_EQ(shop.m_pShownItem, before) << "a failure leaves the list as it was";
    }
}

TEST_F(StickerShopDlgTest, ADownloadTheManagerCannotStart_LeavesTheShopEnabled) {
    // The shop is opened while "pack" is still listed, so its row stays shown after the entry is
    // erased and the command asks for a category that is gone.
    CStickerShopDlg& shop = Open();
    // The catalogue was loaded anew and no longer lists the shown package: the manager answers from inside the
    // download command.
    Mngr().m_categories.erase(Mngr().m_categories.begin() + 1);
    CString told;
    auto answer = AnswerNextBox(told);
    shop.SendMessage(WM_COMMAND, MAKEWPARAM(1002, BN_CLICKED), reinterpret_cast<LPARAM>(shop.m_btnDownload.m_hWnd));
    // Checked without any waiting, since the failure is reported before SendMessage returns.
    EXPECT_EQ(std::wstring(told.GetString()), L"스티커를 내려받지 못했습니다.");
    EXPECT_TRUE(shop.IsWindowEnabled()) << "the shop can always be closed";
}

TEST_F(StickerShopDlgTest, EveryFailureReplyOfTheWebHostEnablesTheWaitingShop) {
    struct Case {
        const char* name;
        int status;
        const char* body;
    };
    const Case cases[] = {
        {"unknown category", 200, R"({"result":"category_not_exist"})"},
        {"unreadable list", 200, "{\"categoryname\":"},
        {"list of a category the catalogue lacks", 200,
         R"({"categoryname":"gone","icon":"g","stickerfile":"g.tar.gz","stickerlist":[]})"},
        {"server error", 500, "oops"},
    };
    StickerWebHost web(m_home.Root());
    CStickerShopDlg& shop = Open();
    // One shop serves all the cases, so each failure must also leave it fit for the next click; a
    // shop left waiting would fail in the following case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        web.SetReply(vorbel_test::ScriptedHttpServer::Response(c.status, c.body));
        CString told;
        auto answer = AnswerNextBox(told);
        // The web host's reply arrives later, through the message loop, so the command returns
        // with the shop still waiting. That is what lets the next checks see the disabled list and
        // button.
        shop.SendMessage(WM_COMMAND, MAKEWPARAM(1002, BN_CLICKED), reinterpret_cast<LPARAM>(shop.m_btnDownload.m_hWnd));
        EXPECT_TRUE(shop.IsWindowEnabled()) << "the shop can be closed while it waits";
        EXPECT_FALSE(shop.m_listPackage.IsWindowEnabled()) << "the shop waits while the sticker list is asked for";
        EXPECT_FALSE(ButtonEnabled());
        ASSERT_TRUE(WaitFor([&] { return !told.IsEmpty(); }, 15000)) << "the shop was never told";
        EXPECT_EQ(std::wstring(told.GetString()), L"스티커를 내려받지 못했습니다.");
        EXPECT_TRUE(shop.m_listPackage.IsWindowEnabled());
        EXPECT_TRUE(ButtonEnabled());
        EXPECT_EQ(Shown(), L"pack") << "the list stays as it was";
    }
}

TEST_F(StickerShopDlgTest, WhileADownloadRunsTheShopCanBeClosed_AndATransferThatNeverStartsEndsIt) {
    StickerWebHost web(m_home.Root());
    // A well-formed list for a known category, so the download gets past this stage and goes on to
    // ask for the file server.
    web.SetReply(vorbel_test::ScriptedHttpServer::Response(
        200, R"({"categoryname":"pack","icon":"p","stickerfile":"p.tar.gz","stickerlist":[]})"));
    // The server list takes the question for the file server and never answers it.
    const auto ask = CStickerMngr::s_requestServerInfo;
    const UINT wait = CStickerMngr::s_serverWaitMs;
    CStickerMngr::s_requestServerInfo = [](IServerListListener*, const std::wstring&, const std::wstring&, int) {
        return true;
    };
    // As the question is accepted but not answered, only this time limit can end the download.
    // Half a second keeps the test short and well inside the 15 seconds allowed below.
    CStickerMngr::s_serverWaitMs = 500;
    CStickerShopDlg& shop = Open();
    CString told;
    auto answer = AnswerNextBox(told);
    shop.SendMessage(WM_COMMAND, MAKEWPARAM(1002, BN_CLICKED), reinterpret_cast<LPARAM>(shop.m_btnDownload.m_hWnd));
    EXPECT_FALSE(shop.m_listPackage.IsWindowEnabled());
    EXPECT_FALSE(ButtonEnabled());
    // The caption's close button posts WM_CLOSE; a disabled window would never get the click.
    EXPECT_TRUE(shop.IsWindowEnabled());
    shop.PostMessage(WM_CLOSE, 0, 0);
    // Closing is expected to hide the shop, not to destroy it: its list and button are still read
    // below, once the failure has been reported.
    EXPECT_TRUE(WaitFor([&] { return !shop.IsWindowVisible(); }, 15000));
    ASSERT_TRUE(WaitFor([&] { return !told.IsEmpty(); }, 15000)) << "the shop was never told";
    EXPECT_EQ(std::wstring(told.GetString()), L"스티커를 내려받지 못했습니다.");
    EXPECT_TRUE(shop.m_listPackage.IsWindowEnabled());
    EXPECT_TRUE(ButtonEnabled());
    // The manager has to give up the stalled download as well, not only tell the shop.
    EXPECT_TRUE(Mngr().IsIdle());
    CStickerMngr::s_requestServerInfo = ask;
    CStickerMngr::s_serverWaitMs = wait;
}

TEST_F(StickerShopDlgTest, AShopDestroyedWhileItsMessageBoxRunsIsNotTouchedAfterwards) {
    // Log-out destroys the manager's shop; here it comes while the shop tells the user that the download ended.
    Mngr().m_pShopDlg = new CStickerShopDlg();
    ASSERT_TRUE(Mngr().m_pShopDlg->Create(CStickerShopDlg::IDD, nullptr));
    Mngr().m_pShopDlg->ShowWindow(SW_SHOW);
    bool destroyed = false;
    // Armed before the call that opens the box. The callback runs while OnDownloadState is still
    // on the stack, so the shop is destroyed beneath its own method.
    auto logOut = mainwnd_testing::WhenShown<CInforDlg>([&](CInforDlg*) {
        Mngr().DestroyShopDlg();
        destroyed = true;
    });
    // Once the box is gone this method may not use a single member, as its object has been
    // deleted. The test likewise looks only at its own flag and the manager's pointer afterwards.
    Mngr().m_pShopDlg->OnDownloadState(CStickerShopDlg::kDownloadDone);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(Mngr().m_pShopDlg, nullptr);
}

TEST_F(StickerShopDlgTest, TheProgressBarShowsTheDoneShareInTheBarColourAndDarkensTheRest) {
    CStickerShopDlg& shop = Open();
    const unsigned darkened = control_testing::Blend(kBarRgb, 0x78000000);
    struct Case {
        int progress;
        int offset;  // from the bar's left edge
        unsigned expected;
    };
    // The done share is (width / 100) x progress with integer division first: 2 x 50 = 100 of 215 pixels.
    const Case cases[] = {
        {50, 50, kBarRgb},   {50, 99, kBarRgb},    {50, 100, darkened}, {50, 210, darkened},
        {100, 199, kBarRgb}, {100, 205, darkened}, {250, 199, kBarRgb}, {0, 50, 0xFFFFFF},
    };
    // At 100 the share is 2 x 100 = 200 pixels, so +205 stays dark even when complete. At 250 it
    // would be 500, more than the bar's width, and +199 still has the bar colour. At 0 no bar is
    // drawn and the white behind it shows.
    for (const Case& c : cases) {
        // The width is pinned on each pass so the pixel counts above hold whatever the layout
        // gave; the bar's left, top and height are taken from the shop.
        shop.m_nProgressWidth = 215;
        shop.m_nProgress = c.progress;
        // The fields are written directly, which repaints nothing by itself, so a new paint has to
        // be asked for before the grab.
        shop.Invalidate(FALSE);
        const QImage client = GrabClient();
        // The bar's left edge is counted from the right side of the list, so the list's width is
        // added to get a client coordinate.
        const int x = CStickerShopDlg::kListWidth + shop.m_nProgressLeft + c.offset;
        const int y = shop.m_nProgressTop + shop.m_nProgressHeight / 2;
        EXPECT_TRUE(control_testing::Near(RgbAt(client, x, y), c.expected))
            << "progress " << c.progress << " at +" << c.offset << ": " << std::hex << RgbAt(client, x, y);
        if (c.progress == 50)
            SaveGrab(client, "sticker-shop-progress-50.png");
    }
}

TEST_F(StickerShopDlgTest, RowsDrawTheirSelectionAndThumbnailButNothingFromOutsideTheTemporaryFolder) {
    CStickerShopDlg& shop = Open();
    const QImage client = GrabClient();
    SaveGrab(client, "sticker-shop.png");
    const int h = CStickerShopDlg::kRowHeight;
    struct Probe {
        const char* what;
        int x, y;
        unsigned expected;
    };
    // Row 0 is "pack", selected on opening, row 1 "owned" and row 2 "evil". The picture "evil"
    // names does exist, as SetUp saved it, so a plain background at its thumbnail's place means it
    // was refused, not that it was missing.
    const Probe probes[] = {
        {"selected row's background", 200, h / 2, kSelectedRowRgb},
        {"plain row's background", 200, h + h / 2, kPlainRowRgb},
        {"thumbnail", 20, h / 2, kThumbnailRgb},
        {"a thumbnail named through \"..\" is not drawn", 20, 2 * h + h / 2, kPlainRowRgb},
    };
    for (const Probe& p : probes)
        EXPECT_TRUE(control_testing::Near(RgbAt(client, p.x, p.y), p.expected))
            << p.what << ": " << std::hex << RgbAt(client, p.x, p.y);
}

}  // namespace
