// The main frame as a user handles it: dragged larger and maximised it shows one frame and nothing of the old one,
// it opens again where the user left it, and it carries the program's icon, also where a real window manager (icewm,
// on an Xvfb of its own) shows it.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <algorithm>
#include <vector>

#include "core/VorbelApp.h"
#include "mainwnd/MainFrame.h"
#include "platform/system/Profile.h"
#include "platform/windows/Resources.h"
#include "res/Resource.h"
#include "tests/support/TempHome.h"
#include "tests/support/WindowTesting.h"
#include "tests/support/X11Testing.h"
#include "tests/support/XvfbHelper.h"

inline void PrintTo(const CRect& r, std::ostream* os) {
    *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

namespace {

using namespace testing_support;

// The main frame as the start-up makes it, from the stored placement.
CMainFrame* OpenFrame() {
    res::RegisterProgramResources();
    auto* frame = new CMainFrame();  // deletes itself with its window
    if (!frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, nullptr))
        return nullptr;
    frame->ShowWindow(SW_SHOW);
    frame->UpdateWindow();
    return frame;
}

// The main frame as a previous run left it at `placement`.
CMainFrame* OpenFrameAt(const RECT& placement) {
    platform::StoreWindowPlacement(placement, 0, SW_SHOWNORMAL);
    return OpenFrame();
}

// What the screen shows of the window.
QImage ScreenPixels(HWND hwnd) {
    Pump(50);
    RECT wr;
    ::GetWindowRect(hwnd, &wr);
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, wr.left, wr.top, wr.right - wr.left, wr.bottom - wr.top)
        .toImage()
        .convertToFormat(QImage::Format_ARGB32);
}

void Drag(HWND hwnd, POINT from, POINT to) {
    Mouse(hwnd, QEvent::MouseButtonPress, from);
    Mouse(hwnd, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    Mouse(hwnd, QEvent::MouseButtonRelease, to);
}

// Every client pixel on the screen is the one the window paints now: no border line of an earlier size stayed
// inside it.
int StalePixels(HWND hwnd, const QImage& shot) {
    RECT wr, client;
    ::GetWindowRect(hwnd, &wr);
    ::GetClientRect(hwnd, &client);
    POINT origin{0, 0};
    ::ClientToScreen(hwnd, &origin);
    const int left = origin.x - wr.left, top = origin.y - wr.top;
    const QImage painted = Grab(hwnd);
    int stale = 0;
    for (int y = top; y < top + client.bottom; ++y) {
        for (int x = left; x < left + client.right; ++x)
            stale += RgbAt(shot, x, y) != RgbAt(painted, x, y);
    }
    return stale;
}

// Ends the program through its exit command, as the main window's going does (closing only hides it): the placement
// is saved, and the message loop's end is taken back by the test's own loop. The place saved.
CRect ExitAndReadSavedPlace(CMainFrame* frame) {
    const HWND hwnd = frame->GetSafeHwnd();
    theApp.m_pMainWnd = frame;
    frame->SendMessage(WM_COMMAND, ID_APP_EXIT, 0);
    WaitFor([&] { return !::IsWindow(hwnd); });
    MSG quit;
    while (::PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    EXPECT_FALSE(::IsWindow(hwnd));
    EXPECT_EQ(theApp.m_pMainWnd, nullptr);
    RECT stored{};
    int flags = -1, show = -1;
    EXPECT_TRUE(platform::LoadWindowPlacement(stored, flags, show));
    return CRect(stored);
}

TEST(MainFrameWindow, DraggedLargerAndMaximisedItShowsOnlyItsNewFrame) {
    TempHome home;
    CMainFrame* frame = OpenFrameAt(RECT{100, 100, 400, 600});
    ASSERT_NE(frame, nullptr);
    const HWND hwnd = frame->GetSafeHwnd();
    CRect wr;
    frame->GetWindowRect(&wr);
    ASSERT_EQ(wr, CRect(100, 100, 400, 600));
    EXPECT_EQ(StalePixels(hwnd, ScreenPixels(hwnd)), 0);

    // Inside the rounded corner of the skinned frame's region.
    const POINT corner{wr.right - 4, wr.bottom - 4};
    ASSERT_EQ(::SendMessageW(hwnd, WM_NCHITTEST, 0, MAKELPARAM(corner.x, corner.y)), HTBOTTOMRIGHT);
    Drag(hwnd, corner, POINT{corner.x + 73, corner.y + 67});
    frame->GetWindowRect(&wr);
    ASSERT_EQ(wr.Size(), CSize(373, 567));
    QImage shot = ScreenPixels(hwnd);
    SaveGrab(shot, QStringLiteral("main-frame-dragged"));
    EXPECT_EQ(StalePixels(hwnd, shot), 0);

    frame->SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    ASSERT_TRUE(frame->IsZoomed());
    shot = ScreenPixels(hwnd);
    SaveGrab(shot, QStringLiteral("main-frame-maximised"));
    EXPECT_EQ(StalePixels(hwnd, shot), 0);
    frame->DestroyWindow();
}

TEST(MainFrameWindow, OpensWhereTheUserLeftIt) {
    TempHome home;
    CMainFrame* frame = OpenFrameAt(RECT{100, 100, 400, 600});
    ASSERT_NE(frame, nullptr);
    const HWND hwnd = frame->GetSafeHwnd();
    // Moved by its caption, then closed.
    const POINT caption{250, 108};
    ASSERT_EQ(::SendMessageW(hwnd, WM_NCHITTEST, 0, MAKELPARAM(caption.x, caption.y)), HTCAPTION);
    Drag(hwnd, caption, POINT{caption.x + 40, caption.y + 30});
    CRect wr;
    frame->GetWindowRect(&wr);
    ASSERT_EQ(wr, CRect(140, 130, 440, 630));
    EXPECT_EQ(ExitAndReadSavedPlace(frame), CRect(140, 130, 440, 630));

    frame = OpenFrame();
    ASSERT_NE(frame, nullptr);
    frame->GetWindowRect(&wr);
    EXPECT_EQ(wr, CRect(140, 130, 440, 630));
    frame->DestroyWindow();
}

TEST(MainFrameWindow, MinimisedAtExitItSavesThePlaceItWillComeBackTo) {
    TempHome home;
    CMainFrame* frame = OpenFrameAt(RECT{120, 90, 420, 590});
    ASSERT_NE(frame, nullptr);
    frame->ShowWindow(SW_MINIMIZE);
    ASSERT_TRUE(frame->IsIconic());
    EXPECT_EQ(ExitAndReadSavedPlace(frame), CRect(120, 90, 420, 590));

    frame = OpenFrame();
    ASSERT_NE(frame, nullptr);
    CRect wr;
    frame->GetWindowRect(&wr);
    EXPECT_EQ(wr, CRect(120, 90, 420, 590));
    frame->DestroyWindow();
}

// The distances from the window's edges to its client area.
struct Margins {
    long left, top, right, bottom;
    bool operator==(const Margins&) const = default;
};

void PrintTo(const Margins& m, std::ostream* os) {
    *os << "left " << m.left << ", top " << m.top << ", right " << m.right << ", bottom " << m.bottom;
}

Margins MarginsOf(HWND hwnd) {
    RECT wr, client;
    ::GetWindowRect(hwnd, &wr);
    ::GetClientRect(hwnd, &client);
    POINT origin{0, 0};
    ::ClientToScreen(hwnd, &origin);
    return Margins{origin.x - wr.left, origin.y - wr.top, wr.right - (origin.x + client.right),
                   wr.bottom - (origin.y + client.bottom)};
}

// The frame as the program starts it shows what it holds inside the skin's caption and borders, on a first start
// (nothing stored) as on a later one, and its first move keeps them.
TEST(MainFrameWindow, OpensWithTheSkinsMarginsThatItsFirstMoveKeeps) {
    const Margins skin{1, CSkinFrame::kCaptionHeight, 1, CSkinFrame::kMainBottomBorder};
    for (const bool stored : {false, true}) {
        SCOPED_TRACE(stored ? "a later start" : "the first start");
        TempHome home;
        CMainFrame* frame = stored ? OpenFrameAt(RECT{100, 100, 400, 600}) : OpenFrame();
        ASSERT_NE(frame, nullptr);
        const HWND hwnd = frame->GetSafeHwnd();
        EXPECT_EQ(MarginsOf(hwnd), skin) << "opened";
        CRect wr;
        frame->GetWindowRect(&wr);
        frame->SetWindowPos(nullptr, wr.left + 40, wr.top + 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        EXPECT_EQ(MarginsOf(hwnd), skin) << "moved";
        frame->DestroyWindow();
    }
}

// The program's icon as its resource draws it.
QImage ProgramIcon() {
    const platform::ImageResource* icon = platform::FindIconResource(IDR_MAINFRAME);
    if (!icon)
        return QImage();
    QImage image(icon->width, icon->height, QImage::Format_ARGB32);
    for (int y = 0; y < icon->height; ++y) {
        for (int x = 0; x < icon->width; ++x)
            image.setPixel(x, y, icon->argb[static_cast<std::size_t>(y) * icon->width + x]);
    }
    return image;
}

// The icon the window gives the desktop, at the size of the program's icon.
QImage IconShownFor(HWND hwnd) {
    QWidget* widget = FrameWidgetOf(hwnd);
    if (!widget || widget->windowIcon().isNull())
        return QImage();
    return widget->windowIcon().pixmap(QSize(32, 32)).toImage().convertToFormat(QImage::Format_ARGB32);
}

TEST(MainFrameWindow, CarriesTheProgramsIconBigAndSmall) {
    TempHome home;
    CMainFrame* frame = OpenFrame();
    ASSERT_NE(frame, nullptr);
    const HICON program = platform::LoadResourceIcon(IDR_MAINFRAME);
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(frame->GetIcon(TRUE), program);
    EXPECT_EQ(frame->GetIcon(FALSE), program);
    EXPECT_EQ(IconShownFor(frame->GetSafeHwnd()), ProgramIcon());
    frame->DestroyWindow();
}

TEST(MainFrameOnDisplay, TheWindowManagerIsGivenTheProgramsIcon) {
    const XvfbRun run = RunHelperOnXvfbUnder(QStringLiteral("MainFrameXvfbHelper.*"), QStringLiteral("icewm"));
    if (run.noXvfb)
        GTEST_SKIP() << "no Xvfb";
    if (run.noWindowManager)
        GTEST_SKIP() << "no icewm";
    EXPECT_TRUE(run.failure.empty()) << run.failure;
}

TEST(MainFrameXvfbHelper, TheWindowManagerIsGivenTheProgramsIcon) {
    ASSERT_NO_FATAL_FAILURE(ExpectDesktop());
    TempHome home;
    CMainFrame* frame = OpenFrame();
    ASSERT_NE(frame, nullptr);
    const XWindow window = XWindowOf(frame->GetSafeHwnd());
    ASSERT_TRUE(WaitForDesktop([&] { return WmState(window) == 1; })) << "the window manager did not take the window";
    const std::vector<QImage> icons = NetWmIcons(window);
    EXPECT_FALSE(icons.empty()) << "the window names no icon (_NET_WM_ICON)";
    EXPECT_NE(std::find(icons.begin(), icons.end(), ProgramIcon()), icons.end()) << "the icon is not the program's";
    frame->DestroyWindow();
}

}  // namespace
