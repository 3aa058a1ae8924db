// The skin settings as the account strip opens them over a logged-in main view: every kind of choice (the switch,
// pastel, palette and picker colours, sample pictures, an animated GIF, a picture placed over the frozen screen,
// recent skins) seen in the main window's pixels at once, cancel putting back the skin of the opening, apply
// recording the choice among the recent skins, and the guidance pop-up on the first opening only.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QElapsedTimer>
#include <QTimer>

#include <functional>

#include "app/VorbelDialogs.h"
#include "chat/CaptureWnd.h"
#include "mainwnd/AccountWnd.h"
#include "platform/windows/ScreenGrab.h"
#include "settings/SkinHelpDlg.h"
#include "settings/SkinSetDlg.h"
#include "tests/mainwnd/MainViewFixture.h"
#include "tests/ui/FileDialogAnswer.h"
#include "ui/ImageSizeDlg.h"
#include "ui/SkinGIFControl.h"

using namespace mainwnd_testing;

namespace {

constexpr QRgb kNoSkinStrip = 0xFF405060;  // the account strip's own picture, shown without a skin
constexpr QRgb kSampleColors[] = {0xFF802020, 0xFF208020, 0xFF202080, 0xFF808020, 0xFF208080, 0xFF802080, 0xFF606060};
constexpr QRgb kPictureColor = 0xFFC07030;
constexpr QRgb kGifGreen = 0xFF00FF00;

// A value of the user's settings as text.
std::string Setting(const wchar_t* key) {
    return WideToUtf8(GetUserConfig().GetValue(key, L"<absent>").str());
}

// The frozen screen of the placement: one colour, so nothing of it can pass for a skin.
HBITMAP GreyScreen(const RECT& area) {
    const int width = area.right - area.left, height = area.bottom - area.top;
    std::vector<std::uint32_t> bits(static_cast<std::size_t>(width) * height, 0xFF505050u);
    return ::CreateBitmap(width, height, 1, 32, bits.data());
}

// Answers the next colour picker with the colour, within two minutes; a picker that never comes fails the test.
struct ColorAnswer {
    explicit ColorAnswer(QColor color) {
        m_deadline.start();
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this, color] {
            auto* dialog = testing_support::ShownDialog<QColorDialog>();
            if (dialog) {
                m_timer.stop();
                dialog->setCurrentColor(color);
                dialog->accept();
            } else if (m_deadline.hasExpired(120000)) {
                m_timer.stop();
                ADD_FAILURE() << "no colour picker came up";
            }
        });
        m_timer.start();
    }
    QTimer m_timer;
    QElapsedTimer m_deadline;
};

struct SkinSettings : ::testing::Test {
    void SetUp() override {
        for (int i = 0; i < CSkinSetDlg::kSampleCount; ++i) {
            const std::string n = std::to_string(i);
            ui_testing::WritePng(f.skin.Folder() / "skinsample" / ("skin" + n + ".png"),
                                 ui_testing::Filled(720, 720, kSampleColors[i]));
            ui_testing::WritePng(f.skin.Folder() / "skinsample" / ("skin_pre" + n + ".png"),
                                 ui_testing::Filled(70, 70, kSampleColors[i]));
        }
        ui_testing::WritePng(f.skin.Folder() / "bg_me.png", ui_testing::Filled(20, 75, kNoSkinStrip));
        CResManager::GetInstance()->Release();
        CResManager::GetInstance()->Load();
        m_picture = f.home.Root() / "photo.png";
        ui_testing::WritePng(m_picture, ui_testing::Filled(900, 700, kPictureColor));
        m_gif = f.home.Root() / "moving.gif";
        ui_testing::WriteBytes(m_gif, vorbel_test::AnimatedGif({500, 500}, {1, 1}));
        CCaptureWnd::s_grabScreen = GreyScreen;
        f.view.OpenUserData();
        f.view.m_pDialogs = std::make_unique<CVorbelDialogs>();
    }
    void TearDown() override {
        if (CWnd* open = CAccountWnd::s_pSkinSetDlg; open && open->GetSafeHwnd())
            open->DestroyWindow();
        CCaptureWnd::s_grabScreen = platform::GrabScreenArea;
        CSkinMngr::GetInstance()->Reset();
    }

    CSkinSetDlg* Open() {
        f.view.m_wndAccount.SendMessage(WM_COMMAND, 32825, 0);
        auto* dialog = dynamic_cast<CSkinSetDlg*>(CAccountWnd::s_pSkinSetDlg);
        EXPECT_NE(dialog, nullptr);
        if (dialog)
            Pump();
        return dialog;
    }
    // The account strip just above its name, where the skin shows unmixed.
    QRgb Strip() { return Grab(f.view.m_wndAccount.m_hWnd).pixel(100, 5) | 0xFF000000; }
    void Click(CSkinSetDlg* dialog, const CRect& cell) { ClickClient(dialog->m_hWnd, cell.CenterPoint()); }
    void Unfold(CSkinSetDlg* dialog) {
        Key(dialog->m_hWnd, Qt::Key_J, QStringLiteral("j"));
        ASSERT_TRUE(WaitFor([&] { return dialog->m_bUnfolded == 1; }));
        CRect window, client, apply;
        dialog->GetWindowRect(&window);
        dialog->GetClientRect(&client);
        EXPECT_EQ(window.Size(), CSize(330, 688));
        dialog->m_pApplyButton->GetWindowRect(&apply);
        dialog->ScreenToClient(&apply);
        EXPECT_EQ(apply.TopLeft(), CPoint(210, client.Height() - 32)) << "the buttons keep to the bottom edge";
        EXPECT_TRUE(dialog->m_pUserColorButton->IsWindowVisible());
    }
    // Closes the dialog with one of its buttons and waits until the strip has heard of it.
    void Close(CSkinSetDlg* dialog, UINT id) {
        dialog->SendMessage(WM_COMMAND, id, 0);
        ASSERT_TRUE(WaitFor([] { return CAccountWnd::s_pSkinSetDlg == nullptr; }));
    }
    // Picks a file through the dialog's picture command.
    void ChooseFile(CSkinSetDlg* dialog, const std::filesystem::path& file) {
        ui_testing::DialogAnswer answer({QString::fromStdString(file.string())});
        dialog->SendMessage(WM_COMMAND, 1002, 0);
        EXPECT_TRUE(answer.m_answered);
    }
    // Places the chosen picture with the placement frame's apply button; the main window and the dialog are away
    // meanwhile and come back afterwards.
    void PlacePicture(CSkinSetDlg* dialog) {
        ASSERT_NE(dialog->m_pCaptureWnd, nullptr);
        ASSERT_TRUE(dialog->m_pCaptureWnd->m_bPictureMode);
        const HWND placement = dialog->m_pCaptureWnd->m_hImageSizeDlg;
        ASSERT_TRUE(::IsWindow(placement));
        EXPECT_FALSE(f.host.IsWindowVisible());
        EXPECT_FALSE(dialog->IsWindowVisible());
        ASSERT_NE(dialog->m_pHelpDlg, nullptr) << "the pop-up of the first opening is still open";
        EXPECT_FALSE(dialog->m_pHelpDlg->IsWindowVisible()) << "no part of the frozen screen";
        const CRect apply = dialog->m_pCaptureWnd->m_pImageSizeDlg->m_hitRects[CImageSizeDlg::kApplyButton];
        ClickClient(placement, apply.CenterPoint());
        ASSERT_TRUE(WaitFor([&] { return dialog->m_pCaptureWnd == nullptr && !::IsWindow(placement); }));
        EXPECT_TRUE(f.host.IsWindowVisible());
        EXPECT_TRUE(dialog->IsWindowVisible());
        EXPECT_TRUE(dialog->m_pHelpDlg->IsWindowVisible());
    }

    ViewFixture f;
    std::filesystem::path m_picture;
    std::filesystem::path m_gif;
};

TEST_F(SkinSettings, EveryChoiceShowsInTheMainWindowAtOnceAndCancelPutsBackNoSkin) {
    ASSERT_EQ(Strip(), kNoSkinStrip);
    CSkinSetDlg* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    CSkinMngr* skin = CSkinMngr::GetInstance();
    struct Step {
        const char* name;
        std::function<void()> choose;
        QRgb strip;
    };
    const Step steps[] = {
        {"the switch on: light blue without picture", [&] { Click(dialog, dialog->m_rcCheckBox); }, 0xFFB7DFF1},
        {"the switch off again: no skin", [&] { Click(dialog, dialog->m_rcCheckBox); }, kNoSkinStrip},
        {"a pastel swatch", [&] { Click(dialog, dialog->m_swatchRects[3]); }, 0xFFE2F4F8},
        {"a palette colour once unfolded",
         [&] {
             Unfold(dialog);
             Click(dialog, dialog->m_paletteRects[8]);
         },
         0xFF00469D},
        {"a sample picture", [&] { Click(dialog, dialog->m_sampleRects[2]); }, kSampleColors[2]},
        {"the colour picker",
         [&] {
             ColorAnswer answer(QColor(0x33, 0x66, 0x99));
             dialog->SendMessage(WM_COMMAND, 1000, 0);
         },
         0xFF336699},
        {"an animated GIF", [&] { ChooseFile(dialog, m_gif); }, kGifGreen},
        {"a picture of one's own, placed over the frozen screen",
         [&] {
             ChooseFile(dialog, m_picture);
             PlacePicture(dialog);
         },
         kPictureColor},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.choose();
        Pump();
        EXPECT_EQ(Strip(), step.strip) << std::hex << Strip();
    }
    EXPECT_FALSE(skin->m_bUseGIFImage) << "a placed picture ends the animation";
    SaveGrab(Grab(dialog->m_hWnd), "skin-settings-unfolded");

    Close(dialog, IDCANCEL);
    EXPECT_EQ(Strip(), kNoSkinStrip);
    EXPECT_EQ(Setting(L"UseSkincolor"), "0");
    EXPECT_EQ(Setting(L"RecentSkin"), "<absent>") << "cancel records nothing";
}

TEST_F(SkinSettings, ApplyRecordsTheChoiceAndRecentSkinsComeBackUntilCancelRestoresTheAnimatedSkin) {
    // A colour, recorded as the signed decimal of its ARGB value.
    CSkinSetDlg* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    Click(dialog, dialog->m_swatchRects[3]);
    Close(dialog, IDOK);
    EXPECT_EQ(Setting(L"RecentSkin"), "1?-1903368");

    // A sample picture goes in front; an opening without a choice records nothing.
    dialog = Open();
    Unfold(dialog);
    Click(dialog, dialog->m_sampleRects[5]);
    Close(dialog, IDOK);
    dialog = Open();
    Close(dialog, IDOK);
    const std::string sample = WideToUtf8((theApp.m_strSkinFolder + L"skinsample/skin5.png").str());
    EXPECT_EQ(Setting(L"RecentSkin"), "2?" + sample + "|1?-1903368");

    // An animated GIF applied, then the recent skins tried and the whole lot cancelled.
    dialog = Open();
    ChooseFile(dialog, m_gif);
    Close(dialog, IDOK);
    ASSERT_EQ(Strip(), kGifGreen);
    dialog = Open();
    Click(dialog, dialog->m_recentRects[1]);
    EXPECT_EQ(Strip(), kSampleColors[5]);
    Click(dialog, dialog->m_recentRects[2]);
    EXPECT_EQ(Strip(), 0xFFE2F4F8);
    SaveGrab(Grab(dialog->m_hWnd), "skin-settings-recent");
    Close(dialog, IDCANCEL);
    CSkinMngr* skin = CSkinMngr::GetInstance();
    EXPECT_TRUE(skin->m_bUseGIFImage);
    ASSERT_NE(skin->m_pGifControl, nullptr);
    EXPECT_TRUE(skin->m_pGifControl->m_bPlaying) << "the animation plays again";
    EXPECT_EQ(Strip(), kGifGreen);
    EXPECT_EQ(Setting(L"UseGIFImage"), "1");
}

TEST_F(SkinSettings, AnAppliedSkinIsOnTheDiskAtOnceAndACancelledOneIsNot) {
    const std::wstring path = GetUserConfig().GetPath();
    ASSERT_FALSE(path.empty());
    // What the file holds, read as the program reads it after a crash.
    auto onDisk = [&](const wchar_t* key) {
        CConfig saved;
        saved.Load(path.c_str(), GetUserConfig().ValuesEnciphered(), false);
        return WideToUtf8(saved.GetValue(key, L"<absent>").str());
    };
    CSkinSetDlg* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    Click(dialog, dialog->m_swatchRects[2]);
    Close(dialog, IDCANCEL);
    EXPECT_EQ(onDisk(L"RecentSkin"), "<absent>");

    dialog = Open();
    Click(dialog, dialog->m_swatchRects[3]);
    Close(dialog, IDOK);
    EXPECT_EQ(onDisk(L"RecentSkin"), "1?-1903368");
    EXPECT_EQ(onDisk(L"UseSkincolor"), "1");
    EXPECT_EQ(onDisk(L"SkinColor"), Setting(L"SkinColor"));
}

TEST_F(SkinSettings, TheHelpOpensByItselfOnlyTheFirstTimeAndFollowsTheDialog) {
    auto helpAtRightEdge = [](CSkinSetDlg* dialog) {
        CRect window, help;
        dialog->GetWindowRect(&window);
        dialog->m_pHelpDlg->GetWindowRect(&help);
        EXPECT_EQ(help.TopLeft(), CPoint(window.right, window.top));
        EXPECT_TRUE(dialog->m_pHelpDlg->IsWindowVisible());
    };
    CSkinSetDlg* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(dialog->m_pHelpDlg, nullptr) << "first opening";
    helpAtRightEdge(dialog);
    EXPECT_EQ(Setting(L"UseSkinHelp"), "1");
    SaveGrab(Grab(dialog->m_pHelpDlg->m_hWnd), "skin-help");

    // Moving the dialog takes the pop-up along.
    CRect moved(200, 150, 530, 520);
    dialog->SendMessage(WM_MOVING, WMSZ_LEFT, reinterpret_cast<LPARAM>(&moved));
    CRect help;
    dialog->m_pHelpDlg->GetWindowRect(&help);
    EXPECT_EQ(help.TopLeft(), CPoint(530, 150));

    // A click on it closes it, and the dialog forgets it.
    const HWND first = dialog->m_pHelpDlg->m_hWnd;
    ClickClient(first, CPoint(150, 30));
    ASSERT_TRUE(WaitFor([&] { return !::IsWindow(first) && dialog->m_pHelpDlg == nullptr; }));
    Close(dialog, IDCANCEL);

    // Not by itself the second time; the help icon brings it, and apply takes it away.
    dialog = Open();
    EXPECT_EQ(dialog->m_pHelpDlg, nullptr);
    Click(dialog, dialog->m_rcHelpIcon);
    ASSERT_NE(dialog->m_pHelpDlg, nullptr);
    helpAtRightEdge(dialog);
    const HWND second = dialog->m_pHelpDlg->m_hWnd;
    Close(dialog, IDOK);
    EXPECT_FALSE(::IsWindow(second));
}

}  // namespace
