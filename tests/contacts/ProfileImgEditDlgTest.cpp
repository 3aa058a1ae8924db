// The profile photo editor: pictures fitted to the canvas, the crop square's drags and limits, the effect strip's
// wheel, ready-made effects that never pile up, the capture-device buttons, the saved JPEG (the square at quality
// 100), a save that fails, an unreadable picture, and the effect worker that every picture-reading action waits for.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "contacts/CamDlg.h"
#include "contacts/ProfileImgEditDlg.h"
#include "core/Config.h"
#include "core/VorbelApp.h"
#include "platform/windows/VideoCapture.h"
#include "res/Resource.h"
#include "tests/mainwnd/MainViewLink.h"
#include "tests/stickers/InstalledSkin.h"
#include "tests/support/TempHome.h"
#include "tests/support/WindowTesting.h"
#include "tests/ui/FileDialogAnswer.h"
#include "ui/SkinMngr.h"
#include "ui/VorbelSliderCtrl.h"

namespace {

namespace fs = std::filesystem;
using mainwnd_testing::AnswerNextBox;
using testing_support::Pump;
using testing_support::WaitFor;

unsigned Rgb(Gdiplus::Bitmap* bitmap, int x, int y) {
    Gdiplus::Color c;
    bitmap->GetPixel(x, y, &c);
    return c.GetValue() & 0xFFFFFF;
}

// The values of every quantisation table of a JPEG file; empty when it has none.
std::vector<int> QuantisationValues(const QByteArray& jpeg) {
    std::vector<int> values;
    for (int i = 2; i + 4 < jpeg.size();) {
        if (uchar(jpeg[i]) != 0xFF)
            break;
        const uchar marker = uchar(jpeg[i + 1]);
        const int length = (uchar(jpeg[i + 2]) << 8) | uchar(jpeg[i + 3]);
        if (marker == 0xDA)  // the picture data begins
            break;
        if (marker == 0xDB) {
            for (int at = i + 4; at < i + 2 + length;) {
                const bool wide = (uchar(jpeg[at]) >> 4) != 0;
                ++at;
                for (int k = 0; k < 64 && at < i + 2 + length; ++k) {
                    values.push_back(wide ? (uchar(jpeg[at]) << 8 | uchar(jpeg[at + 1])) : uchar(jpeg[at]));
                    at += wide ? 2 : 1;
                }
            }
        }
        i += 2 + length;
    }
    return values;
}

class ProfileImgEditDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        GetLangConfig().Load(CString(VORBEL_INSTALL_ROOT) + L"Bin/lang.xml", false, false);
        m_savedTemp = theApp.m_strTempFolder;
        theApp.m_strTempFolder = TempHome::Folder(m_home.Data() / "Temp").c_str();
        platform::SetFakeCaptureDevices({});
    }
    void TearDown() override {
        m_editor.reset();
        platform::ResetCaptureDevices();
        theApp.m_strTempFolder = m_savedTemp;
    }

    CProfileImgEditDlg& Open() {
        m_editor = std::make_unique<CProfileImgEditDlg>();
        EXPECT_TRUE(m_editor->Create(CProfileImgEditDlg::IDD, nullptr));
        m_editor->ShowWindow(SW_SHOW);
        Pump();
        return *m_editor;
    }
    // A picture file of the size, painted by the function (0xRRGGBB per pixel).
    std::wstring Picture(const char* name, int width, int height, const std::function<unsigned(int, int)>& paint) {
        QImage image(width, height, QImage::Format_RGB32);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.setPixel(x, y, 0xFF000000u | paint(x, y));
        const fs::path path = m_home.Root() / name;
        EXPECT_TRUE(image.save(QString::fromStdString(path.string())));
        return path.wstring();
    }
    std::wstring Flat(unsigned rgb) {
        return Picture("flat.png", 600, 450, [rgb](int, int) { return rgb; });
    }
    void Mouse(UINT message, int x, int y) {
        m_editor->SendMessage(message, message == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELPARAM(x, y));
    }
    void Drag(POINT from, POINT to) {
        Mouse(WM_LBUTTONDOWN, from.x, from.y);
        Mouse(WM_MOUSEMOVE, to.x, to.y);
        Mouse(WM_LBUTTONUP, to.x, to.y);
    }
    void Command(UINT id) { m_editor->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    // A click on the middle of effect k's thumbnail, the strip first wheeled to whichever end shows it.
    void ClickEffect(int k) {
        const Gdiplus::Rect& panel = m_editor->GetPanelRect();
        CPoint wheelAt(panel.X + 5, panel.Y + 5);
        m_editor->ClientToScreen(&wheelAt);
        const short toEnd = 10 + 90 * k + 80 > panel.Width ? -2400 : 2400;
        m_editor->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(toEnd)), MAKELPARAM(wheelAt.x, wheelAt.y));
        const int x = panel.X + 10 + 90 * k + 40 - m_editor->GetPanelScroll();
        Mouse(WM_LBUTTONDOWN, x, panel.Y + 40);
        Mouse(WM_LBUTTONUP, x, panel.Y + 40);
    }
    void ClickTab(int index) {
        const Gdiplus::RectF tab = m_editor->GetTabRect(index);
        const Gdiplus::Rect& strip = m_editor->GetTabStripRect();
        Mouse(WM_LBUTTONDOWN, strip.X + int(tab.X + tab.Width / 2), strip.Y + 10);
        Mouse(WM_LBUTTONUP, strip.X + int(tab.X + tab.Width / 2), strip.Y + 10);
    }
    // Moves slider 1 of the current tab to the value as a drag of the user would report it.
    void SetFirstSlider(int value) {
        m_editor->GetSlider(1).SetPos(value);
        m_editor->SendMessage(UWM_SLIDER_CHANGED, 1, 0);
    }
    std::vector<fs::path> TempFiles() const {
        std::vector<fs::path> files;
        if (fs::exists(m_home.Data() / "Temp"))
            for (const auto& entry : fs::directory_iterator(m_home.Data() / "Temp"))
                files.push_back(entry.path());
        return files;
    }

    TempHome m_home;
    InstalledSkin m_skin;
    CString m_savedTemp;
    std::unique_ptr<CProfileImgEditDlg> m_editor;
};

}  // namespace

TEST_F(ProfileImgEditDlgTest, PicturesAreFittedWithinTheCanvas) {
    struct Case {
        int width, height, fittedWidth, fittedHeight;
    };
    // Slightly wider than high is still too high for 600 wide: those fill the height.
    const Case cases[] = {{1600, 400, 600, 150}, {300, 600, 225, 450},   {500, 500, 450, 450},
                          {60, 45, 600, 450},    {3000, 2, 600, 1},      {1280, 1024, 562, 450},
                          {1000, 800, 562, 450}, {1100, 1000, 495, 450}, {801, 600, 600, 449}};
    CProfileImgEditDlg& editor = Open();
    for (const Case& c : cases) {
        ASSERT_TRUE(editor.LoadPicture(Picture("fit.png", c.width, c.height, [](int, int) { return 0x336699u; })));
        EXPECT_EQ(editor.GetWorkBitmap()->GetWidth(), UINT(c.fittedWidth)) << c.width << "x" << c.height;
        EXPECT_EQ(editor.GetWorkBitmap()->GetHeight(), UINT(c.fittedHeight)) << c.width << "x" << c.height;
        EXPECT_EQ(editor.GetDisplayBitmap()->GetWidth(), UINT(c.fittedWidth));
    }

    // A wide picture sits unscaled at the canvas's top: inside the crop square it shows down to its own height
    // (150 pixels), below that the canvas is empty.
    ASSERT_TRUE(editor.LoadPicture(Picture("wide.png", 1600, 400, [](int, int) { return 0x336699u; })));
    const QImage shown = testing_support::Grab(editor.m_hWnd);
    testing_support::SaveGrab(shown, "profile-img-edit-wide");
    CRect window, client(0, 0, 0, 0);
    editor.GetWindowRect(&window);
    editor.ClientToScreen(&client);
    const int dx = client.left - window.left, dy = client.top - window.top;
    EXPECT_EQ(testing_support::RgbAt(shown, dx + 410, dy + 10 + 140), 0x336699u);
    EXPECT_NE(testing_support::RgbAt(shown, dx + 410, dy + 10 + 160), 0x336699u);
}

TEST_F(ProfileImgEditDlgTest, CropDragsKeepTheOppositeCornerStaySquareAndStayOnTheCanvas) {
    // The canvas spans 110..710 x 10..460; the square starts at 230, 55 with side 360.
    struct Case {
        const char* name;
        POINT from, to;
        Gdiplus::Rect expected;
    };
    const Case cases[] = {
        {"top-left inward stops at 90", {230, 55}, {700, 450}, {500, 325, 90, 90}},
        {"bottom-right outward stops at the canvas", {590, 415}, {2000, 2000}, {230, 55, 405, 405}},
        {"top-right outward", {590, 55}, {2000, -300}, {230, 10, 405, 405}},
        {"bottom-left outward", {230, 415}, {-300, 2000}, {185, 55, 405, 405}},
        {"bottom-right inward", {590, 415}, {0, 0}, {230, 55, 90, 90}},
        {"move right beyond the edge", {400, 200}, {600, 200}, {350, 55, 360, 360}},
        {"move with the mouse off the canvas sideways", {400, 200}, {900, 250}, {230, 100, 360, 360}},
    };
    CProfileImgEditDlg& editor = Open();
    for (const Case& c : cases) {
        ASSERT_TRUE(editor.LoadPicture(Flat(0x808080)));  // the square back at its start
        Drag(c.from, c.to);
        const Gdiplus::Rect& crop = editor.GetCropRect();
        EXPECT_EQ((std::vector<int>{crop.X, crop.Y, crop.Width, crop.Height}),
                  (std::vector<int>{c.expected.X, c.expected.Y, c.expected.Width, c.expected.Height}))
            << c.name;
    }
    // Without a picture nothing is dragged.
    m_editor.reset();
    CProfileImgEditDlg& empty = Open();
    Drag({230, 55}, {600, 400});
    EXPECT_EQ(empty.GetCropRect().Width, 360);
}

TEST_F(ProfileImgEditDlgTest, TheEffectThumbnailsFollowTheSquareWhenTheDragEnds) {
    // Red left of canvas x 200, blue right of it; the square first made small at the right, over blue.
    CProfileImgEditDlg& editor = Open();
    ASSERT_TRUE(editor.LoadPicture(
        Picture("halves.png", 600, 450, [](int x, int) { return x < 200 ? 0xFF0000u : 0x0000FFu; })));
    Drag({230, 55}, {700, 450});  // the top-left corner inward: the square at 500, 325, side 90
    ASSERT_EQ(editor.GetCropRect().X, 500);
    const auto negativeThumb = [&] {
        return Rgb(static_cast<Gdiplus::Bitmap*>(editor.GetEffectThumbs()[8].image.get()), 40, 40);
    };
    EXPECT_EQ(negativeThumb(), 0xFFFF00u) << "blue, made negative, after the corner drag";

    // Moved to the canvas's left edge, over red: the thumbnails wait for the button to come up.
    Mouse(WM_LBUTTONDOWN, 545, 370);
    for (int x = 500; x >= 145; x -= 50)
        Mouse(WM_MOUSEMOVE, x, 370);
    ASSERT_EQ(editor.GetCropRect().X, 110);
    EXPECT_EQ(negativeThumb(), 0xFFFF00u) << "unchanged while dragging";
    Mouse(WM_LBUTTONUP, 145, 370);
    EXPECT_EQ(negativeThumb(), 0x00FFFFu) << "red, made negative, once let go";
}

TEST_F(ProfileImgEditDlgTest, TheTabsAndEffectStripStayWhenAnEffectIsPickedAndTheFrameRepainted) {
    CProfileImgEditDlg& editor = Open();
    ASSERT_TRUE(editor.LoadPicture(Flat(0x808080)));
    Pump();
    ClickEffect(7);  // Gray: repaints only the canvas and the preview
    editor.SendMessage(WM_NCACTIVATE, FALSE, 0);
    editor.SendMessage(WM_NCACTIVATE, TRUE, 0);
    editor.SendMessage(WM_NCPAINT, 1, 0);
    Pump();
    const QImage shown = testing_support::Grab(editor.m_hWnd);
    testing_support::SaveGrab(shown, "profile-img-edit-strip-after-frame-paint");
    CRect window, client(0, 0, 0, 0);
    editor.GetWindowRect(&window);
    editor.ClientToScreen(&client);
    const int dx = client.left - window.left, dy = client.top - window.top;
    const Gdiplus::Rect& panel = editor.GetPanelRect();
    const int x = panel.X + 10 + 90 * 7 + 40 - editor.GetPanelScroll();
    const unsigned thumb = testing_support::RgbAt(shown, dx + x, dy + panel.Y + 55);
    EXPECT_NEAR(int(thumb & 0xFF), 0x80, 2) << std::hex << thumb << ": the Gray thumbnail";
    EXPECT_EQ(thumb & 0xFF, thumb >> 16) << std::hex << thumb << ": the Gray thumbnail";
    const Gdiplus::Rect& strip = editor.GetTabStripRect();
    EXPECT_EQ(testing_support::RgbAt(shown, dx + strip.X + 2, dy + strip.Y + 24), 0xCBCBCBu) << "the tabs' line";
}

TEST_F(ProfileImgEditDlgTest, TheCursorShowsWhatADragAtItsPlaceWouldDo) {
    CProfileImgEditDlg& editor = Open();
    ASSERT_TRUE(editor.LoadPicture(Flat(0x808080)));
    const HCURSOR nwse = ::LoadCursorW(nullptr, IDC_SIZENWSE), nesw = ::LoadCursorW(nullptr, IDC_SIZENESW);
    const HCURSOR hand = ::LoadCursorW(nullptr, IDC_HAND), arrow = ::LoadCursorW(nullptr, IDC_ARROW);
    struct Case {
        POINT at;
        HCURSOR expected;
    };
    // The square is 230..590 x 55..415.
    const Case cases[] = {{{230, 55}, nwse},  {{591, 416}, nwse},  {{589, 54}, nesw},  {{228, 416}, nesw},
                          {{400, 200}, hand}, {{650, 200}, arrow}, {{592, 417}, arrow}};
    for (const Case& c : cases) {
        CPoint screen(c.at);
        editor.ClientToScreen(&screen);
        ::SetCursorPos(screen.x, screen.y);
        ::SetCursor(arrow);
        editor.SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(editor.m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        EXPECT_EQ(::GetCursor(), c.expected) << c.at.x << "," << c.at.y;
    }
}

TEST_F(ProfileImgEditDlgTest, TheWheelScrollsTheEffectStripByWholeNotchesWithinItsEnds) {
    CProfileImgEditDlg& editor = Open();
    ASSERT_TRUE(editor.LoadPicture(Flat(0x808080)));
    ASSERT_EQ(editor.GetStripWidth(), 995.0f);  // eleven columns of 90 and 5 more
    const Gdiplus::Rect& panel = editor.GetPanelRect();
    const int end = 995 - panel.Width;
    ASSERT_GT(end, 85);
    CPoint inside(panel.X + 50, panel.Y + 50);
    editor.ClientToScreen(&inside);
    struct Step {
        short delta;
        int scroll;
    };
    const Step steps[] = {{-120, 85}, {-60, 85}, {-240, 255}, {120, 170}, {-1200, end}, {2400, 0}, {120, 0}};
    for (const Step& s : steps) {
        editor.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(s.delta)), MAKELPARAM(inside.x, inside.y));
        EXPECT_EQ(editor.GetPanelScroll(), s.scroll) << "delta " << s.delta;
    }
    // Over the canvas the wheel leaves the strip alone.
    CPoint canvas(400, 200);
    editor.ClientToScreen(&canvas);
    editor.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-120)), MAKELPARAM(canvas.x, canvas.y));
    EXPECT_EQ(editor.GetPanelScroll(), 0);
}

TEST_F(ProfileImgEditDlgTest, ReadyMadeEffectsStartFromThePlainPictureEachTime) {
    CProfileImgEditDlg& editor = Open();
    ASSERT_TRUE(editor.LoadPicture(Flat(0xFF0000)));
    ASSERT_EQ(editor.GetEffectThumbs().size(), 11u);
    EXPECT_EQ(editor.GetEffectThumbs()[7].name, L"Gray");

    ClickEffect(7);  // Gray
    EXPECT_EQ(Rgb(editor.GetDisplayBitmap(), 300, 200), 0x4C4C4Cu);
    ClickEffect(8);  // Negative: of the red picture, not of the grey one
    EXPECT_EQ(Rgb(editor.GetDisplayBitmap(), 300, 200), 0x00FFFFu);
    EXPECT_EQ(editor.GetLastEffect(), 8);
    ClickEffect(8);  // the same effect again changes nothing
    EXPECT_EQ(Rgb(editor.GetDisplayBitmap(), 300, 200), 0x00FFFFu);

    Command(CProfileImgEditDlg::kResetId);
    EXPECT_EQ(Rgb(editor.GetDisplayBitmap(), 300, 200), 0xFF0000u);
    EXPECT_EQ(editor.GetLastEffect(), -1);
}

TEST_F(ProfileImgEditDlgTest, AReadyMadeEffectStaysOnThePictureWhenASliderMoves) {
    CProfileImgEditDlg& editor = Open();
    ASSERT_TRUE(editor.LoadPicture(Flat(0xFF0000)));
    ClickEffect(7);  // Gray
    ASSERT_EQ(Rgb(editor.GetDisplayBitmap(), 300, 200), 0x4C4C4Cu);
    ClickTab(1);
    SetFirstSlider(100);
    ASSERT_TRUE(WaitFor([&] { return !editor.IsEffectBusy(); }));
    Pump(20);
    const unsigned grey = Rgb(editor.GetDisplayBitmap(), 300, 200);
    EXPECT_EQ(grey & 0xFF, (grey >> 8) & 0xFF) << std::hex << grey << ": still grey";
    EXPECT_EQ(grey & 0xFF, (grey >> 16) & 0xFF) << std::hex << grey << ": still grey";
    EXPECT_GT(grey & 0xFF, 0x4Cu) << "and brighter";
    EXPECT_EQ(editor.GetLastEffect(), 7);

    // Another effect starts from the brightened picture; Gray applies again after it.
    ClickTab(0);
    ClickEffect(8);
    EXPECT_EQ(Rgb(editor.GetDisplayBitmap(), 300, 200) & 0xFF0000u, 0) << "the negative of a red picture";
    ClickEffect(7);
    EXPECT_EQ(Rgb(editor.GetDisplayBitmap(), 300, 200), grey);
}

TEST_F(ProfileImgEditDlgTest, TheSliderValueWhereADragEndsIsThePictures) {
    // The second value comes while the worker of the first may still run (nothing is pumped in between): it is the
    // one the picture, the slider and the saved file end with.
    CProfileImgEditDlg& editor = Open();
    ASSERT_TRUE(editor.LoadPicture(Flat(0x404040)));
    ClickTab(1);
    SetFirstSlider(50);
    SetFirstSlider(100);
    ASSERT_TRUE(WaitFor([&] { return !editor.IsEffectBusy(); }));
    Pump(20);
    EXPECT_EQ(Rgb(editor.GetDisplayBitmap(), 10, 10), 0xA4A4A4u);
    EXPECT_EQ(editor.GetSlider(1).GetPos(), 100);

    // The same with the save coming straight after the second value.
    SetFirstSlider(0);
    SetFirstSlider(50);
    Command(CProfileImgEditDlg::kSaveId);
    const QImage saved(QString::fromStdWString(editor.GetResultPath()));
    ASSERT_FALSE(saved.isNull());
    EXPECT_NEAR(qGreen(saved.pixel(5, 5)), 0x72, 2);
}

TEST_F(ProfileImgEditDlgTest, CaptureDevicesDecideWhichPhotoButtonIsOffered) {
    struct Case {
        int devices;
        bool takeVisible, takeEnabled, menuVisible;
    };
    const Case cases[] = {{0, true, false, false}, {1, true, true, false}, {3, false, true, true}};
    for (const Case& c : cases) {
        std::vector<platform::FakeCaptureDevice> devices;
        for (int i = 0; i < c.devices; ++i)
            devices.push_back({L"camera " + std::to_wstring(i), 4, 4, std::vector<uint32_t>(16, 0xFF00FF00u)});
        platform::SetFakeCaptureDevices(devices);
        CProfileImgEditDlg& editor = Open();
        CWnd* take = editor.GetDlgItem(CProfileImgEditDlg::kTakePhotoId);
        CWnd* menu = editor.GetDlgItem(CProfileImgEditDlg::kDeviceMenuId);
        EXPECT_EQ(take->IsWindowVisible() != FALSE, c.takeVisible) << c.devices;
        EXPECT_EQ(take->IsWindowEnabled() != FALSE, c.takeEnabled) << c.devices;
        EXPECT_EQ(menu->IsWindowVisible() != FALSE, c.menuVisible) << c.devices;
        EXPECT_FALSE(editor.GetDlgItem(CProfileImgEditDlg::kEffectMenuId)->IsWindowVisible());
        ASSERT_EQ(editor.GetDeviceNames().size(), std::size_t(c.devices));
        if (c.devices > 1) {
            auto* button = static_cast<CMFCMenuButton*>(menu);
            ASSERT_NE(button->m_hMenu, nullptr);
            ASSERT_EQ(::GetMenuItemCount(button->m_hMenu), c.devices) << "the placeholder is gone";
            EXPECT_EQ(::GetMenuItemID(button->m_hMenu, 2), CProfileImgEditDlg::kFirstDeviceCommand + 2);
            wchar_t text[40];
            ::GetMenuStringW(button->m_hMenu, 2, text, 40, MF_BYPOSITION);
            EXPECT_STREQ(text, L"camera 2");
        }
    }
}

TEST_F(ProfileImgEditDlgTest, AWebcamPhotoFromTheChosenDeviceBecomesThePicture) {
    // Three cameras, each of its own colour; the device menu's third item runs the webcam dialog on the third.
    const uint32_t colours[] = {0xFFFF0000u, 0xFF00FF00u, 0xFF2040C0u};
    std::vector<platform::FakeCaptureDevice> devices;
    for (uint32_t colour : colours)
        devices.push_back({L"camera", 64, 48, std::vector<uint32_t>(64 * 48, colour)});
    platform::SetFakeCaptureDevices(devices);
    CProfileImgEditDlg& editor = Open();

    // The webcam dialog: take, let the countdown run out, use the still.
    auto photograph = mainwnd_testing::WhenShown<CCamDlg>([](CCamDlg* camera) {
        camera->SendMessage(WM_COMMAND, IDOK, 0);
        for (int i = 0; i < 3; ++i)
            camera->SendMessage(WM_TIMER, 0, 0);
        camera->SendMessage(WM_COMMAND, IDOK, 0);
    });
    auto* menu = static_cast<CMFCMenuButton*>(editor.GetDlgItem(CProfileImgEditDlg::kDeviceMenuId));
    menu->m_nMenuResult = int(CProfileImgEditDlg::kFirstDeviceCommand) + 2;
    Command(CProfileImgEditDlg::kDeviceMenuId);
    ASSERT_NE(editor.GetWorkBitmap(), nullptr);
    EXPECT_EQ(editor.GetWorkBitmap()->GetWidth(), 600u);
    EXPECT_EQ(editor.GetWorkBitmap()->GetHeight(), 450u);
    EXPECT_EQ(Rgb(editor.GetDisplayBitmap(), 300, 200), 0x2040C0u);
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(theApp.m_strTempFolder.GetString(), ignored))
        EXPECT_NE(entry.path().filename().string().rfind("cap", 0), 0u) << "the take is deleted once read: " << entry;

    // A menu answer outside the device commands runs nothing (a webcam dialog that came up would be closed).
    bool opened = false;
    auto refuse = mainwnd_testing::WhenShown<CCamDlg>([&](CCamDlg* camera) {
        opened = true;
        camera->EndDialog(IDCANCEL);
    });
    menu->m_nMenuResult = int(CProfileImgEditDlg::kFirstDeviceCommand) + 10;
    Command(CProfileImgEditDlg::kDeviceMenuId);
    Pump(50);
    EXPECT_FALSE(opened);
    EXPECT_EQ(Rgb(editor.GetDisplayBitmap(), 300, 200), 0x2040C0u);
}

TEST_F(ProfileImgEditDlgTest, SavingWritesTheSquareAsAQuality100JpegAndEndsWithOk) {
    CProfileImgEditDlg& editor = Open();
    // Red left of canvas x 300, blue from there; the square is moved to start at canvas x 250 and shrunk to 100.
    ASSERT_TRUE(editor.LoadPicture(
        Picture("halves.png", 600, 450, [](int x, int) { return x < 300 ? 0xFF0000u : 0x0000FFu; })));
    Drag({590, 415}, {0, 0});      // side 90 at 230, 55
    Drag({300, 100}, {330, 100});  // moved right by 30: canvas x 150
    ASSERT_EQ(editor.GetCropRect().X, 260);
    Drag({260 + 90, 55 + 90}, {260 + 200, 55 + 200});  // side 200 from canvas x 150
    ASSERT_EQ(editor.GetCropRect().Width, 200);

    Command(IDOK);  // Enter
    EXPECT_TRUE(editor.IsWindowVisible()) << "only the save button ends the editor";

    Command(CProfileImgEditDlg::kSaveId);
    const std::wstring path = editor.GetResultPath();
    ASSERT_FALSE(path.empty());
    EXPECT_FALSE(editor.IsWindowVisible()) << "the dialog ended";
    EXPECT_EQ(fs::path(path).parent_path(), m_home.Data() / "Temp");
    EXPECT_EQ(fs::path(path).filename().string().rfind("pro", 0), 0u);

    QFile file(QString::fromStdWString(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QImageReader reader(QString::fromStdWString(path));
    EXPECT_EQ(reader.format(), "jpeg");
    const QImage saved = reader.read();
    ASSERT_EQ(saved.size(), QSize(200, 200));
    // Canvas x 150..349: red up to 299 (saved x 149), blue after.
    EXPECT_LT(qAbs(qRed(saved.pixel(100, 100)) - 255) + qBlue(saved.pixel(100, 100)), 8);
    EXPECT_LT(qAbs(qBlue(saved.pixel(170, 100)) - 255) + qRed(saved.pixel(170, 100)), 8);
    const std::vector<int> tables = QuantisationValues(bytes);
    ASSERT_FALSE(tables.empty());
    EXPECT_EQ(*std::max_element(tables.begin(), tables.end()), 1) << "quality 100 divides by 1 everywhere";
}

TEST_F(ProfileImgEditDlgTest, ASaveThatCannotWriteIsAFailureTheUserIsToldOf) {
    CProfileImgEditDlg& editor = Open();
    ASSERT_TRUE(editor.LoadPicture(Flat(0x808080)));
    // The Temp folder cannot be made: a file stands where its parent would be.
    QFile blocker(QString::fromStdString((m_home.Root() / "blocked").string()));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    theApp.m_strTempFolder = TempHome::Folder(m_home.Root() / "blocked" / "Temp").c_str();

    CString told;
    auto answer = AnswerNextBox(told);
    Command(CProfileImgEditDlg::kSaveId);
    EXPECT_EQ(told, CString(L"사진을 저장하지 못했습니다."));
    EXPECT_TRUE(editor.GetResultPath().empty());
    EXPECT_TRUE(editor.IsWindowVisible()) << "the editor stays open with the picture";
    EXPECT_NE(editor.GetDisplayBitmap(), nullptr);

    // Saving with no picture does nothing at all.
    m_editor.reset();
    CProfileImgEditDlg& empty = Open();
    Command(CProfileImgEditDlg::kSaveId);
    EXPECT_TRUE(empty.IsWindowVisible());
    EXPECT_TRUE(TempFiles().empty());
}

TEST_F(ProfileImgEditDlgTest, APhotoLargerThanAnyPictureDecodedWholeIsReadAtTheCanvasSize) {
    // 17,000 pixels wide: more than a picture may have on a side when it is decoded whole.
    QImage panorama(17000, 1200, QImage::Format_RGB32);
    panorama.fill(QColor(0x336699));
    const fs::path path = m_home.Root() / "panorama.jpg";
    ASSERT_TRUE(panorama.save(QString::fromStdString(path.string()), "JPG", 90));
    CProfileImgEditDlg& editor = Open();
    ASSERT_TRUE(editor.LoadPicture(path.wstring()));
    EXPECT_EQ(editor.GetWorkBitmap()->GetWidth(), 600u);
    EXPECT_EQ(editor.GetWorkBitmap()->GetHeight(), 42u);  // 600 * 1200 / 17000, cut
}

TEST_F(ProfileImgEditDlgTest, AnUnreadablePictureIsReportedAndTheCurrentOneKept) {
    CProfileImgEditDlg& editor = Open();
    ASSERT_TRUE(editor.LoadPicture(Flat(0x123456)));
    const fs::path junk = m_home.Root() / "junk.jpg";
    {
        QFile file(QString::fromStdString(junk.string()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("\xFF\xD8 not really a picture");
    }
    CString told;
    auto box = AnswerNextBox(told);
    ui_testing::DialogAnswer chooser({QString::fromStdString(junk.string())});
    Command(CProfileImgEditDlg::kChooseFileId);
    ASSERT_TRUE(WaitFor([&] { return !told.IsEmpty(); }));
    EXPECT_EQ(told, CString(L"사진을 열 수 없습니다."));
    EXPECT_EQ(Rgb(editor.GetWorkBitmap(), 10, 10), 0x123456u);
}

TEST_F(ProfileImgEditDlgTest, ActionsOnThePictureWaitForTheEffectWorker) {
    // Each action is sent while the worker of a brightness change may still run (nothing is pumped in between);
    // what it leaves must not be overwritten by the worker's picture arriving afterwards.
    CProfileImgEditDlg& editor = Open();
    ASSERT_TRUE(editor.LoadPicture(Flat(0x404040)));
    ClickTab(1);
    ASSERT_EQ(editor.GetCurrentTab(), 1);

    SetFirstSlider(100);
    Command(CProfileImgEditDlg::kResetId);
    ASSERT_TRUE(WaitFor([&] { return !editor.IsEffectBusy(); }));
    Pump(20);
    EXPECT_EQ(Rgb(editor.GetDisplayBitmap(), 10, 10), 0x404040u) << "reset";

    SetFirstSlider(100);
    ClickTab(0);
    ClickEffect(8);  // negative of the brightened picture
    Pump(20);
    EXPECT_EQ(Rgb(editor.GetDisplayBitmap(), 10, 10), 0xFFFFFFu - 0xA4A4A4u) << "effect click";

    ASSERT_TRUE(editor.LoadPicture(Flat(0x202020)));
    ClickTab(1);
    SetFirstSlider(50);
    ASSERT_TRUE(editor.LoadPicture(Flat(0x606060)));
    Pump(20);
    EXPECT_EQ(Rgb(editor.GetDisplayBitmap(), 10, 10), 0x606060u) << "loading";

    SetFirstSlider(100);
    Command(CProfileImgEditDlg::kSaveId);
    const QImage saved(QString::fromStdWString(editor.GetResultPath()));
    ASSERT_FALSE(saved.isNull());
    EXPECT_NEAR(qGreen(saved.pixel(5, 5)), 0xC4, 2) << "the save shows the brightened picture";
}

// Not a test: shows the editor with a photo for a person to look at (started by hand under a virtual screen).
// VORBEL_SHOW_SECONDS how long it stays up; VORBEL_SHOW_TAB the tab to open; VORBEL_SHOW_COLOUR turns the skin colour
// on.
class ProfileImgEditDlgShowHelper : public ProfileImgEditDlgTest {};

TEST_F(ProfileImgEditDlgShowHelper, ShowsTheEditor) {
    QImage photo(1200, 900, QImage::Format_RGB32);
    {
        QPainter p(&photo);
        QLinearGradient sky(0, 0, 0, 900);
        sky.setColorAt(0, QColor(0x4A90D9));
        sky.setColorAt(1, QColor(0xF6D29B));
        p.fillRect(photo.rect(), sky);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(0xFFE066));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPoint(900, 220), 110, 110);
        p.setBrush(QColor(0x3C7D3A));
        p.drawEllipse(QPoint(300, 1100), 700, 450);
        p.setBrush(QColor(0x2E5E2C));
        p.drawEllipse(QPoint(1000, 1150), 650, 450);
        p.setBrush(QColor(0xE8B89A));
        p.drawEllipse(QPoint(600, 520), 150, 180);
        p.setBrush(QColor(0x3B2A20));
        p.drawEllipse(QPoint(545, 480), 18, 22);
        p.drawEllipse(QPoint(655, 480), 18, 22);
    }
    const fs::path path = m_home.Root() / "photo.jpg";
    ASSERT_TRUE(photo.save(QString::fromStdString(path.string()), "JPG", 95));
    if (std::getenv("VORBEL_SHOW_COLOUR")) {
        CSkinMngr::GetInstance()->m_skinColor = 0xFF3D6FA8;
        CSkinMngr::GetInstance()->m_bUseSkinColor = true;
    }
    CProfileImgEditDlg& editor = Open();
    editor.MoveWindow(20, 20, CProfileImgEditDlg::kWidth, CProfileImgEditDlg::kHeight);
    ASSERT_TRUE(editor.LoadPicture(path.wstring()));
    if (const char* tab = std::getenv("VORBEL_SHOW_TAB")) {
        ClickTab(std::atoi(tab));
        if (std::atoi(tab) > 0) {
            SetFirstSlider(40);
            WaitFor([&] { return !editor.IsEffectBusy(); });
        }
    }
    if (std::getenv("VORBEL_SHOW_EFFECT"))
        ClickEffect(std::atoi(std::getenv("VORBEL_SHOW_EFFECT")));
    editor.Invalidate();
    const int seconds = std::getenv("VORBEL_SHOW_SECONDS") ? std::atoi(std::getenv("VORBEL_SHOW_SECONDS")) : 0;
    Pump(seconds * 1000);
    testing_support::SaveGrab(testing_support::Grab(editor.m_hWnd), "profile-img-edit");
}
