// The screen-region capture: hit codes, drawing, moving and resizing the rectangle, the buttons under it, cancelling,
// and the saved JPEG against the frozen picture (a painted picture offscreen, the real screen under Xvfb).
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "chat/CaptureWnd.h"
#include "chat/ChatMessages.h"
#include "core/Config.h"
#include "core/MyInfo.h"
#include "core/VorbelApp.h"
#include "platform/gdi/Gdi.h"
#include "platform/windows/ScreenGrab.h"
#include "res/Resource.h"
#include "tests/support/WindowTesting.h"
#include "tests/support/XvfbHelper.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/ImageSizeDlg.h"
#include "ui/ImageTextButton.h"
#include "ui/SkinAdjustWnd.h"

namespace {

using testing_support::Grab;
using testing_support::Pump;
using testing_support::RgbAt;
using testing_support::WaitFor;

// The known picture: blocks of 80 pixels in eight strong colours, by screen position.
constexpr int kBlock = 80;
unsigned BlockColor(int x, int y) {
    static const unsigned palette[] = {0xE02020, 0x20C040, 0x2040E0, 0xF0D000, 0xFFFFFF, 0x101010, 0xE000E0, 0x00C0C0};
    return palette[((x / kBlock) + 3 * (y / kBlock)) % 8];
}

HBITMAP PaintedScreen(const RECT& area) {
    const int width = area.right - area.left, height = area.bottom - area.top;
    std::vector<std::uint32_t> bits(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bits[static_cast<std::size_t>(y) * width + x] = 0xFF000000u | BlockColor(area.left + x, area.top + y);
    return ::CreateBitmap(width, height, 1, 32, bits.data());
}

HBITMAP NoScreen(const RECT&) {
    return nullptr;
}

int Channel(unsigned rgb, int shift) {
    return static_cast<int>((rgb >> shift) & 0xFF);
}

// Largest difference of the three channels.
int ColorDistance(unsigned a, unsigned b) {
    int most = 0;
    for (int shift : {0, 8, 16})
        most = std::max(most, std::abs(Channel(a, shift) - Channel(b, shift)));
    return most;
}

unsigned Dimmed(unsigned rgb) {
    unsigned out = 0;
    for (int shift : {0, 8, 16})
        out |= static_cast<unsigned>(64 + Channel(rgb, shift) / 2) << shift;
    return out;
}

// What the owner heard: the wParam of every UWM_CAPTURE_DONE, in order.
std::vector<WPARAM> Results(const ui_testing::RecorderWnd& owner) {
    std::vector<WPARAM> out;
    for (const MSG& msg : owner.m_records)
        if (msg.message == UWM_CAPTURE_DONE)
            out.push_back(msg.wParam);
    return out;
}

// Checks the saved file against the frozen picture inside the selection (screen coordinates), sampling the middle
// of every block the selection holds; JPEG changes a colour a little, dimming would change it a lot.
void ExpectSavedPicture(const CString& path, const CRect& selection, const char* what) {
    const QImage saved(QString::fromStdWString(path.str()));
    ASSERT_FALSE(saved.isNull()) << what;
    ASSERT_EQ(saved.size(), QSize(selection.Width(), selection.Height())) << what;
    int sampled = 0;
    for (int y = kBlock / 2; y < 2000; y += kBlock) {
        for (int x = kBlock / 2; x < 2000; x += kBlock) {
            if (!selection.PtInRect(CPoint(x, y)))
                continue;
            const unsigned got = RgbAt(saved, x - selection.left, y - selection.top);
            EXPECT_LE(ColorDistance(got, BlockColor(x, y)), 16)
                << what << " at " << x << "," << y << ": " << std::hex << got << " for " << BlockColor(x, y);
            ++sampled;
        }
    }
    EXPECT_GE(sampled, 4) << what;
}

struct CaptureFixture : ::testing::Test {
    void SetUp() override {
        res::RegisterProgramResources();
        m_savedSkin = theApp.m_strSkinFolder;
        theApp.m_strSkinFolder = CString(VORBEL_INSTALL_ROOT) + L"skin/";
        CMyInfo::GetInstance()->OpenUser(L"capture-tester");
        CCaptureWnd::s_grabScreen = PaintedScreen;
        ASSERT_TRUE(owner.CreateTopLevel(CRect(0, 0, 10, 10), WS_POPUP));
    }
    void TearDown() override {
        if (capture.GetSafeHwnd())
            capture.DestroyWindow();
        owner.DestroyWindow();
        CCaptureWnd::s_grabScreen = platform::GrabScreenArea;
        CMyInfo::GetInstance()->Reset();
        theApp.m_strSkinFolder = m_savedSkin;
    }
    void Open() {
        ASSERT_TRUE(capture.Create(&owner));
        ASSERT_TRUE(capture.IsWindowVisible());
    }
    void Send(UINT message, CPoint point) {
        capture.SendMessage(message, message == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELPARAM(point.x, point.y));
    }
    // A press, one move and a release, as the mouse delivers them.
    void Drag(CPoint from, CPoint to) {
        Send(WM_LBUTTONDOWN, from);
        Send(WM_MOUSEMOVE, to);
        Send(WM_LBUTTONUP, to);
    }
    bool WaitForResult(WPARAM result) {
        return WaitFor([&] { return !Results(owner).empty(); }) && Results(owner).back() == result;
    }
    CRect WindowRectOf(CWnd* wnd) {
        CRect r;
        wnd->GetWindowRect(&r);
        return r;
    }
    ui_testing::RecorderWnd owner;
    CCaptureWnd capture;
    CString m_savedSkin;
};

TEST_F(CaptureFixture, HitCodesAllowThreePixelsAndCornersWinOverEdges) {
    capture.m_rcSelection = CRect(100, 100, 200, 160);
    struct Case {
        int x, y, expected;
    };
    const Case cases[] = {
        {150, 130, HTCLIENT},  {97, 130, HTLEFT},       {103, 130, HTLEFT},        {96, 130, 0},  {203, 130, HTRIGHT},
        {204, 130, 0},         {150, 97, HTTOP},        {150, 163, HTBOTTOM},      {150, 164, 0}, {98, 98, HTTOPLEFT},
        {202, 97, HTTOPRIGHT}, {97, 163, HTBOTTOMLEFT}, {203, 158, HTBOTTOMRIGHT}, {97, 95, 0},   {103, 103, HTTOPLEFT},
        {196, 130, HTCLIENT},
    };
    for (const Case& c : cases)
        EXPECT_EQ(capture.HitTestSelection(c.x, c.y), c.expected) << c.x << "," << c.y;
}

TEST_F(CaptureFixture, ASelectionIsDrawnThenMovedOrPulledByThePartUnderThePress) {
    Open();
    struct Case {
        const char* part;
        CPoint press, release;
        CRect expected;
    };
    const Case cases[] = {
        {"inside", {150, 130}, {170, 110}, {120, 80, 220, 140}},
        {"left", {100, 130}, {90, 130}, {90, 100, 200, 160}},
        {"right", {200, 130}, {230, 140}, {100, 100, 230, 160}},
        {"top", {150, 100}, {150, 70}, {100, 70, 200, 160}},
        {"bottom", {150, 160}, {140, 190}, {100, 100, 200, 190}},
        {"top left", {100, 100}, {80, 90}, {80, 90, 200, 160}},
        {"top right", {200, 100}, {210, 95}, {100, 95, 210, 160}},
        {"bottom left", {100, 160}, {95, 170}, {95, 100, 200, 170}},
        {"bottom right", {200, 160}, {250, 200}, {100, 100, 250, 200}},
    };
    for (const Case& c : cases) {
        capture.ResetSelection();
        // Drawn from the bottom right up to the top left: the rectangle is kept normalised.
        Drag({200, 160}, {100, 100});
        ASSERT_EQ(capture.m_bSelected, 1) << c.part;
        ASSERT_EQ(capture.m_rcSelection, CRect(100, 100, 200, 160)) << c.part;
        EXPECT_EQ(capture.m_bShowGuides, 0) << c.part;
        Send(WM_LBUTTONDOWN, c.press);
        Send(WM_MOUSEMOVE, c.release);
        EXPECT_FALSE(capture.m_pSendButton->IsWindowVisible()) << c.part << ": no buttons while adjusting";
        Send(WM_LBUTTONUP, c.release);
        EXPECT_EQ(capture.m_rcSelection, c.expected) << c.part;
        EXPECT_TRUE(capture.m_pSendButton->IsWindowVisible()) << c.part;
    }
}

TEST_F(CaptureFixture, AReleaseUnderTwentyPixelsOrInsideOutStartsOver) {
    Open();
    struct Case {
        const char* what;
        CPoint from, to;
        bool selected;
    };
    const Case cases[] = {
        {"a click", {300, 300}, {300, 300}, false},
        {"19 wide", {100, 100}, {119, 200}, false},
        {"19 high", {100, 100}, {200, 119}, false},
        {"20 by 20", {100, 100}, {120, 120}, true},
    };
    for (const Case& c : cases) {
        capture.ResetSelection();
        Drag(c.from, c.to);
        EXPECT_EQ(capture.m_bSelected != 0, c.selected) << c.what;
        EXPECT_EQ(capture.m_pSendButton->IsWindowVisible() != FALSE, c.selected) << c.what;
        if (!c.selected) {
            EXPECT_TRUE(capture.m_rcSelection.IsRectEmpty()) << c.what;
            EXPECT_EQ(capture.m_bShowGuides, 1) << c.what;
            EXPECT_EQ(capture.m_ptGuide, c.to) << c.what << ": the guides cross at the release";
        }
    }
    // The left edge pulled past the right one drops the finished selection.
    capture.ResetSelection();
    Drag({100, 100}, {200, 160});
    ASSERT_EQ(capture.m_bSelected, 1);
    Drag({100, 130}, {260, 130});
    EXPECT_EQ(capture.m_bSelected, 0);
    EXPECT_TRUE(capture.m_rcSelection.IsRectEmpty());
    EXPECT_FALSE(capture.m_pSendButton->IsWindowVisible());
}

TEST_F(CaptureFixture, TheButtonsStandUnderTheSelectionAndNeverBelowTheMonitor) {
    Open();
    CRect window = WindowRectOf(&capture);
    const int bottom = window.Height();
    struct Case {
        const char* where;
        CRect selection;
        int expectedTop;  // of the buttons, in client coordinates; -1: the monitor's bottom less their height
    };
    const Case cases[] = {
        {"middle", {100, 100, 300, 200}, 200},
        {"at the bottom", {100, bottom - 60, 300, bottom}, -1},
        {"near the bottom", {100, bottom - 60, 300, bottom - 10}, -1},
    };
    for (const Case& c : cases) {
        capture.ResetSelection();
        Drag(c.selection.TopLeft(), c.selection.BottomRight());
        ASSERT_EQ(capture.m_rcSelection, c.selection) << c.where;
        CRect send = WindowRectOf(capture.m_pSendButton), cancel = WindowRectOf(capture.m_pCancelButton);
        capture.ScreenToClient(&send);
        capture.ScreenToClient(&cancel);
        const int top = c.expectedTop >= 0 ? c.expectedTop : bottom - send.Height();
        EXPECT_EQ(send.top, top) << c.where;
        EXPECT_LE(send.bottom, bottom) << c.where;
        EXPECT_EQ(cancel.top, send.top) << c.where;
        EXPECT_EQ(cancel.left, send.right) << c.where << ": 전송 left of 취소";
        EXPECT_LE(std::abs((send.left + cancel.right) / 2 - c.selection.CenterPoint().x), 1) << c.where;
    }
}

TEST_F(CaptureFixture, EscAndTheCancelButtonEachReportACancelAndLeaveTheWindowAsItIs) {
    Open();
    testing_support::Key(capture.m_hWnd, Qt::Key_Escape, QStringLiteral("\x1b"));
    ASSERT_TRUE(WaitForResult(2));
    EXPECT_TRUE(capture.IsWindowVisible()) << "the owner hides it";

    Drag({100, 100}, {300, 200});
    CRect cancel = WindowRectOf(capture.m_pCancelButton);
    capture.m_pCancelButton->ScreenToClient(&cancel);
    testing_support::ClickClient(capture.m_pCancelButton->m_hWnd, cancel.CenterPoint());
    ASSERT_TRUE(WaitFor([&] { return Results(owner).size() == 2; }));
    EXPECT_EQ(Results(owner).back(), 2u);
    EXPECT_TRUE(capture.GetCaptureFilePath().IsEmpty());
}

TEST_F(CaptureFixture, OutsideTheSelectionThePictureIsDimmedAndInsideItIsAsTaken) {
    Open();
    Drag({90, 90}, {250, 250});
    const QImage shown = Grab(capture.m_hWnd);
    testing_support::SaveGrab(shown, QStringLiteral("capture-overlay"));
    for (const CPoint p : {CPoint(40, 40), CPoint(300, 130), CPoint(130, 300)})
        EXPECT_EQ(RgbAt(shown, p.x, p.y), Dimmed(BlockColor(p.x, p.y))) << p.x << "," << p.y;
    for (const CPoint p : {CPoint(120, 120), CPoint(200, 200), CPoint(170, 100)})
        EXPECT_EQ(RgbAt(shown, p.x, p.y), BlockColor(p.x, p.y)) << p.x << "," << p.y;
    EXPECT_EQ(RgbAt(shown, 90, 170), 0x3F9DBDu) << "the frame";
}

TEST_F(CaptureFixture, TheGuidanceBalloonFollowsThePointerUntilTheFirstReleaseAndNeverShowsAgain) {
    CConfig& tips = GetTooltipConfig();
    tips.SetValue(L"chat.CaptureWnd", L"");
    Open();
    ::SetCursorPos(300, 200);
    Send(WM_MOUSEMOVE, {300, 200});
    Grab(capture.m_hWnd);  // the paint shows it
    ASSERT_TRUE(capture.m_tip.IsWindowVisible());
    CRect first = WindowRectOf(&capture.m_tip);
    ::SetCursorPos(500, 260);
    Send(WM_MOUSEMOVE, {500, 260});
    Grab(capture.m_hWnd);
    const CRect moved = WindowRectOf(&capture.m_tip);
    EXPECT_EQ(CPoint(moved.left - first.left, moved.top - first.top), CPoint(200, 60)) << "it follows";

    Drag({100, 100}, {300, 300});
    EXPECT_FALSE(capture.m_tip.IsWindowVisible());
    EXPECT_EQ(tips.GetValue(L"chat.CaptureWnd", L""), L"1");
    capture.DestroyWindow();
    Open();
    Grab(capture.m_hWnd);
    EXPECT_FALSE(capture.m_tip.IsWindowVisible()) << "not in the next capture";
    tips.SetValue(L"chat.CaptureWnd", L"");
}

TEST_F(CaptureFixture, TheSentRectangleIsSavedAtFullBrightnessEachTimeInItsOwnFile) {
    Open();
    const CRect selection(50, 30, 370, 290);
    Drag(selection.TopLeft(), selection.BottomRight());
    capture.SendMessage(WM_COMMAND, 1, 0);
    ASSERT_TRUE(WaitForResult(1));
    const CString first = capture.GetCaptureFilePath();
    ExpectSavedPicture(first, selection, "first");
    EXPECT_EQ(first.Find(CMyInfo::GetInstance()->GetUserFolder(L"temp")), 0) << "in the user's temp folder";

    // Sent again at once: a file of its own, the first one stays.
    capture.SendMessage(WM_COMMAND, 1, 0);
    ASSERT_TRUE(WaitFor([&] { return Results(owner).size() == 2; }));
    EXPECT_NE(capture.GetCaptureFilePath(), first);
    EXPECT_TRUE(std::filesystem::exists(first.str()));

    // A temp folder that cannot take the file: a failure, not a path.
    const std::filesystem::path temp(CMyInfo::GetInstance()->GetUserFolder(L"temp").str());
    std::filesystem::remove_all(temp);
    std::ofstream(temp.parent_path()) << "not a folder";
    capture.SendMessage(WM_COMMAND, 1, 0);
    ASSERT_TRUE(WaitFor([&] { return Results(owner).size() == 3; }));
    EXPECT_EQ(Results(owner).back(), 0u);
    EXPECT_TRUE(capture.GetCaptureFilePath().IsEmpty());
    std::filesystem::remove(temp.parent_path());
}

TEST_F(CaptureFixture, InPictureModeThePlacementDialogAnswersAndGoesWithTheWindow) {
    capture.m_bPictureMode = 1;
    capture.m_strPicturePath = theApp.m_strSkinFolder + L"bar.png";
    Open();
    const HWND placement = capture.m_hImageSizeDlg;
    ASSERT_TRUE(::IsWindow(placement));
    Drag({100, 100}, {300, 300});
    EXPECT_TRUE(capture.m_rcSelection.IsRectEmpty()) << "presses draw nothing over the backdrop";
    EXPECT_EQ(capture.m_bSelected, 0);
    // Its cancel button: the owner hears a cancel, and the dialog closes and deletes itself.
    const CRect cancel = capture.m_pImageSizeDlg->m_hitRects[CImageSizeDlg::kCancelButton];
    testing_support::ClickClient(placement, cancel.CenterPoint());
    ASSERT_TRUE(WaitForResult(2));
    ASSERT_TRUE(WaitFor([&] { return !::IsWindow(placement); }));
    capture.DestroyWindow();  // must not reach the dialog that is gone

    // A second capture's dialog goes when the capture window goes.
    Open();
    const HWND second = capture.m_hImageSizeDlg;
    ASSERT_TRUE(::IsWindow(second));
    capture.DestroyWindow();
    EXPECT_FALSE(::IsWindow(second));
}

TEST_F(CaptureFixture, NoPictureOfTheScreenMeansNoWindowAndAFailure) {
    CCaptureWnd::s_grabScreen = NoScreen;
    EXPECT_FALSE(capture.Create(&owner));
    EXPECT_EQ(capture.GetSafeHwnd(), nullptr);
    ASSERT_TRUE(WaitForResult(0));
}

// Under a real X display: the program's own window of colour blocks is on the screen, the capture freezes the
// screen, and the saved rectangle holds those blocks as the display showed them. Runs as a second process (the
// test program on the display of an Xvfb of its own); skipped where no Xvfb is installed.
TEST(CaptureOnDisplay, TheSavedRectangleIsTheScreenAsItWasAtFullBrightness) {
    const testing_support::XvfbRun run = testing_support::RunHelperOnXvfb(QStringLiteral("CaptureXvfbHelper.*"));
    if (run.noXvfb)
        GTEST_SKIP() << "no Xvfb";
    EXPECT_TRUE(run.failure.empty()) << run.failure;
}

// A window of the program that shows the known picture where it stands on the screen.
struct BlockWindow : CWnd {
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message != WM_PAINT)
            return CWnd::WindowProc(message, wParam, lParam);
        PAINTSTRUCT paint;
        HDC dc = ::BeginPaint(m_hWnd, &paint);
        CRect client;
        GetClientRect(&client);
        for (int y = 0; y < client.bottom; y += kBlock)
            for (int x = 0; x < client.right; x += kBlock) {
                const unsigned c = BlockColor(x, y);
                HBRUSH brush = ::CreateSolidBrush(RGB(c >> 16, (c >> 8) & 0xFF, c & 0xFF));
                const RECT block{x, y, x + kBlock, y + kBlock};
                ::FillRect(dc, &block, brush);
                ::DeleteObject(brush);
            }
        ::EndPaint(m_hWnd, &paint);
        return 0;
    }
};

TEST(CaptureXvfbHelper, SavesTheScreenAsShown) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect geometry = screen->geometry();
    BlockWindow blocks;
    ASSERT_TRUE(blocks.CreateEx(0, AfxRegisterWndClass(0), L"blocks", WS_POPUP, 0, 0, geometry.width(),
                                geometry.height(), nullptr, nullptr));
    blocks.SetWindowPos(nullptr, 0, 0, geometry.width(), geometry.height(), SWP_NOZORDER | SWP_SHOWWINDOW);
    // Shown once the display holds the window's pixels.
    QImage shot;
    const bool shown = WaitFor(
        [&] {
            shot = screen->grabWindow(0).toImage();
            return !shot.isNull() && RgbAt(shot, 40, 40) == BlockColor(40, 40) &&
                   RgbAt(shot, 200, 200) == BlockColor(200, 200);
        },
        20000);
    ASSERT_TRUE(shown) << testing_support::SaveGrab(shot, QStringLiteral("capture-display")).toStdString();
    CMyInfo::GetInstance()->OpenUser(L"capture-on-display");
    ui_testing::RecorderWnd owner;
    ASSERT_TRUE(owner.CreateTopLevel(CRect(0, 0, 10, 10), WS_POPUP));
    CCaptureWnd capture;
    ASSERT_TRUE(capture.Create(&owner));
    const CRect selection(40, 40, 600, 440);
    capture.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(selection.left, selection.top));
    capture.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(selection.right, selection.bottom));
    capture.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(selection.right, selection.bottom));
    // The overlay itself, dimmed, is on the screen now; what is saved is the picture taken before it.
    Pump(50);
    capture.SendMessage(WM_COMMAND, 1, 0);
    ASSERT_TRUE(WaitFor([&] { return !Results(owner).empty(); }));
    EXPECT_EQ(Results(owner).back(), 1u);
    ExpectSavedPicture(capture.GetCaptureFilePath(), selection, "on the display");
    capture.DestroyWindow();
    owner.DestroyWindow();
    blocks.DestroyWindow();
    CMyInfo::GetInstance()->Reset();
}

// In picture mode the placement frame comes up while the frozen screen is being made; once that is shown, the frame
// must still be seen above it, or the user faces a grey screen with nothing to press. Under a real X display
// without a window manager, which keeps nothing above other windows by itself; skipped where no Xvfb is installed.
TEST(CaptureOnDisplay, InPictureModeThePlacementFrameIsSeenOverTheFrozenScreen) {
    const testing_support::XvfbRun run = testing_support::RunHelperOnXvfb(QStringLiteral("CapturePictureXvfbHelper.*"));
    if (run.noXvfb)
        GTEST_SKIP() << "no Xvfb";
    EXPECT_TRUE(run.failure.empty()) << run.failure;
}

HBITMAP GreyScreen(const RECT& area) {
    const int width = area.right - area.left, height = area.bottom - area.top;
    std::vector<std::uint32_t> bits(static_cast<std::size_t>(width) * height, 0xFF505050u);
    return ::CreateBitmap(width, height, 1, 32, bits.data());
}

TEST(CapturePictureXvfbHelper, ShowsTheFrameOverTheFrozenScreen) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    res::RegisterProgramResources();
    theApp.m_strSkinFolder = CString(VORBEL_INSTALL_ROOT) + L"skin/";
    CMyInfo::GetInstance()->OpenUser(L"capture-picture-on-display");
    constexpr unsigned kPicture = 0xC07030;
    const std::filesystem::path picture =
        std::filesystem::path(CMyInfo::GetInstance()->GetUserFolder(L"temp").str()) / "placed.png";
    std::filesystem::create_directories(picture.parent_path());
    QImage flat(900, 700, QImage::Format_RGB32);
    flat.fill(0xFF000000u | kPicture);
    ASSERT_TRUE(flat.save(QString::fromStdString(picture.string()), "PNG"));
    CCaptureWnd::s_grabScreen = GreyScreen;

    ui_testing::RecorderWnd owner;
    ASSERT_TRUE(owner.CreateTopLevel(CRect(0, 0, 10, 10), WS_POPUP));
    CCaptureWnd capture;
    capture.m_bPictureMode = 1;
    capture.m_strPicturePath = picture.wstring().c_str();
    ASSERT_TRUE(capture.Create(&owner, 0));
    ASSERT_TRUE(::IsWindow(capture.m_hImageSizeDlg));
    CRect frame;
    ::GetWindowRect(capture.m_hImageSizeDlg, &frame);
    // Low in the frame's picture area, below the miniature: the picture, not the dimmed grey of the frozen screen.
    const CPoint probe(frame.CenterPoint().x, frame.bottom - 30);
    QScreen* screen = QGuiApplication::primaryScreen();
    QImage shot;
    const bool seen = WaitFor(
        [&] {
            shot = screen->grabWindow(0).toImage();
            return !shot.isNull() && ColorDistance(RgbAt(shot, probe.x, probe.y), kPicture) <= 8;
        },
        10000);
    EXPECT_TRUE(seen) << std::hex << RgbAt(shot, probe.x, probe.y) << " "
                      << testing_support::SaveGrab(shot, QStringLiteral("capture-picture-display")).toStdString();
    capture.DestroyWindow();
    owner.DestroyWindow();
    CCaptureWnd::s_grabScreen = platform::GrabScreenArea;
    CMyInfo::GetInstance()->Reset();
}

}  // namespace
