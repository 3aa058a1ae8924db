// Layered and full-screen top-level windows: the colour key and per-pixel alpha show through, a window made
// layered after its creation still gets a see-through surface, a colour-keyed window is cut to its picture (what an
// X display without a compositing manager needs to show what lies below), and a borderless pop-up over a whole
// monitor asks to be full-screen there.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "platform/windows/Afx.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/windows/WindowInternal.h"
#include "platform/windows/WindowWidgets.h"
#include "tests/support/WindowTesting.h"
#include "tests/support/XvfbHelper.h"

namespace {

constexpr COLORREF kKey = RGB(0xB6, 0xB2, 0xC0);

// A pop-up whose left half is painted in the key colour and whose right half is blue.
class KeyedWnd : public CWnd {
public:
    BOOL Create(DWORD exStyle, const CRect& rect, DWORD visible = WS_VISIBLE) {
        return CreateEx(exStyle, AfxRegisterWndClass(0), L"keyed", WS_POPUP | visible, rect.left, rect.top,
                        rect.Width(), rect.Height(), nullptr, nullptr);
    }

protected:
    afx_msg void OnPaint() {
        CPaintDC dc(this);
        CRect client;
        GetClientRect(&client);
        dc.FillSolidRect(0, 0, client.Width() / 2, client.Height(), kKey);
        dc.FillSolidRect(client.Width() / 2, 0, client.Width() - client.Width() / 2, client.Height(), RGB(0, 0, 255));
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(KeyedWnd, CWnd)
ON_WM_PAINT()
END_MESSAGE_MAP()

// An ordinary pop-up that counts the presses of the left button it receives.
class PressCounter : public CWnd {
public:
    BOOL Create(const CRect& rect) {
        return CreateEx(0, AfxRegisterWndClass(0), L"below", WS_POPUP | WS_VISIBLE, rect.left, rect.top, rect.Width(),
                        rect.Height(), nullptr, nullptr);
    }
    int presses = 0;

protected:
    afx_msg void OnLButtonDown(UINT, CPoint) { ++presses; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(PressCounter, CWnd)
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

// A pop-up of the key colour with a small picture of its own colour at a place the test chooses.
class PictureWnd : public CWnd {
public:
    BOOL Create(const CRect& rect) {
        return CreateEx(WS_EX_LAYERED | WS_EX_TOOLWINDOW, AfxRegisterWndClass(0), L"picture", WS_POPUP, rect.left,
                        rect.top, rect.Width(), rect.Height(), nullptr, nullptr);
    }
    void Show(const CRect& at) {
        picture = at;
        Invalidate(FALSE);
    }
    CRect picture;
    COLORREF color = RGB(0xE0, 0x20, 0x20);

protected:
    afx_msg void OnPaint() {
        CPaintDC dc(this);
        CRect client;
        GetClientRect(&client);
        dc.FillSolidRect(&client, kKey);
        dc.FillSolidRect(&picture, color);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(PictureWnd, CWnd)
ON_WM_PAINT()
END_MESSAGE_MAP()

// An ordinary pop-up all of one colour.
class PlainWnd : public CWnd {
public:
    BOOL Create(const CRect& rect) {
        return CreateEx(0, AfxRegisterWndClass(0), L"plain", WS_POPUP | WS_VISIBLE, rect.left, rect.top, rect.Width(),
                        rect.Height(), nullptr, nullptr);
    }
    COLORREF color = RGB(0x20, 0xC0, 0x40);

protected:
    afx_msg void OnPaint() {
        CPaintDC dc(this);
        CRect client;
        GetClientRect(&client);
        dc.FillSolidRect(&client, color);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(PlainWnd, CWnd)
ON_WM_PAINT()
END_MESSAGE_MAP()

int AlphaAt(const QImage& image, int x, int y) {
    return qAlpha(image.pixel(x, y));
}

// What the window puts into its see-through backing store: rendered over transparent pixels, backgrounds left out.
QImage Composed(HWND hwnd) {
    testing_support::Pump();
    QWidget* frame = platform::detail::FindLive(hwnd)->frame;
    QImage image(frame->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // A shaped window renders only its shape, placed at the target offset: put it back where it stands.
    const QRegion shown = frame->mask().isEmpty() ? QRegion(frame->rect()) : frame->mask() & frame->rect();
    frame->render(&image, shown.boundingRect().topLeft(), QRegion(), QWidget::DrawChildren);
    return image.convertToFormat(QImage::Format_ARGB32);
}

}  // namespace

// A window may be made layered after its creation, before it is first shown (as dialogs do while they initialise).
TEST(LayeredWindow, ColourKeyPixelsAreSeeThroughAlsoWhenMadeLayeredAfterCreation) {
    for (bool layeredAtCreation : {true, false}) {
        SCOPED_TRACE(layeredAtCreation);
        KeyedWnd w;
        ASSERT_TRUE(w.Create(layeredAtCreation ? WS_EX_LAYERED : 0, CRect(20, 20, 120, 60), 0));
        if (!layeredAtCreation)
            w.ModifyStyleEx(0, WS_EX_LAYERED);
        ASSERT_TRUE(w.SetLayeredWindowAttributes(kKey, 0, LWA_COLORKEY));
        w.ShowWindow(SW_SHOWNOACTIVATE);
        EXPECT_TRUE(platform::detail::FindLive(w.m_hWnd)->frame->testAttribute(Qt::WA_TranslucentBackground));
        QImage grab = Composed(w.m_hWnd);
        EXPECT_EQ(AlphaAt(grab, 10, 20), 0);
        EXPECT_EQ(AlphaAt(grab, 90, 20), 255);
        EXPECT_EQ(grab.pixel(90, 20) & 0xFFFFFF, 0x0000FFu);
        w.DestroyWindow();
    }
}

TEST(LayeredWindow, PerPixelAlphaShowsThePicturesOwnAlpha) {
    KeyedWnd w;
    ASSERT_TRUE(w.Create(0, CRect(20, 20, 60, 50), 0));
    w.ModifyStyleEx(0, WS_EX_LAYERED);
    Gdiplus::Bitmap picture(40, 30, PixelFormat32bppARGB);
    {
        Gdiplus::Graphics g(&picture);
        g.Clear(Gdiplus::Color(0x80, 0xFF, 0, 0));
        Gdiplus::SolidBrush opaque(Gdiplus::Color(0xFF, 0, 0xFF, 0));
        g.FillRectangle(&opaque, 20, 0, 20, 30);
    }
    HBITMAP bitmap = nullptr;
    ASSERT_EQ(picture.GetHBITMAP(Gdiplus::Color(0, 0, 0, 0), &bitmap), Gdiplus::Ok);
    HDC screen = ::GetDC(nullptr);
    HDC memory = ::CreateCompatibleDC(screen);
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    POINT at{20, 20}, origin{0, 0};
    SIZE size{40, 30};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ASSERT_TRUE(::UpdateLayeredWindow(w.m_hWnd, screen, &at, &size, memory, &origin, 0, &blend, ULW_ALPHA));
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
    ::ReleaseDC(nullptr, screen);
    ::DeleteObject(bitmap);
    w.ShowWindow(SW_SHOWNOACTIVATE);

    QImage grab = Composed(w.m_hWnd);
    EXPECT_NEAR(AlphaAt(grab, 5, 5), 0x80, 2);
    EXPECT_EQ(AlphaAt(grab, 30, 5), 255);
    w.DestroyWindow();
}

TEST(LayeredWindow, BorderlessPopupOverAWholeMonitorIsFullScreen) {
    QScreen* primary = QGuiApplication::primaryScreen();
    ASSERT_NE(primary, nullptr);
    const QRect g = primary->geometry();
    KeyedWnd w;
    ASSERT_TRUE(w.Create(WS_EX_TOPMOST, CRect(g.left(), g.top(), g.left() + g.width(), g.top() + g.height())));
    QWidget* frame = platform::detail::FindLive(w.m_hWnd)->frame;
    EXPECT_TRUE(frame->windowState().testFlag(Qt::WindowFullScreen));
    CRect rect;
    w.GetWindowRect(&rect);
    EXPECT_EQ(rect, CRect(g.left(), g.top(), g.left() + g.width(), g.top() + g.height()));
    CRect client;
    w.GetClientRect(&client);
    EXPECT_EQ(client.Size(), CSize(g.width(), g.height()));

    // Smaller than the monitor, it is an ordinary window again.
    w.SetWindowPos(nullptr, g.left() + 10, g.top() + 10, 200, 100, SWP_NOZORDER);
    EXPECT_FALSE(frame->windowState().testFlag(Qt::WindowFullScreen));
    w.DestroyWindow();
}

// A layered window that is also transparent never takes the mouse: the desktop hands the input to what lies below
// (the toolkit's transparent-for-input window), and so does the program's own routing, whether the window got the
// styles at its creation or later.
TEST(LayeredWindow, TransparentLayeredPopupLetsClicksThroughToTheWindowBelow) {
    for (bool atCreation : {true, false}) {
        SCOPED_TRACE(atCreation ? "styles at creation" : "styles added later");
        PressCounter below;
        ASSERT_TRUE(below.Create(CRect(100, 100, 400, 400)));
        KeyedWnd over;
        const DWORD through = WS_EX_LAYERED | WS_EX_TRANSPARENT;
        ASSERT_TRUE(over.Create(WS_EX_TOOLWINDOW | (atCreation ? through : 0), CRect(150, 150, 350, 350)));
        if (!atCreation)
            over.ModifyStyleEx(0, through);
        over.SetLayeredWindowAttributes(kKey, 0, LWA_COLORKEY);
        testing_support::Pump();
        QWidget* frame = platform::detail::FindLive(over.m_hWnd)->frame;
        EXPECT_TRUE(frame->windowFlags().testFlag(Qt::WindowTransparentForInput));
        EXPECT_TRUE(frame->isVisible()) << "changing the input flag must not leave the window hidden";
        // The right half of the pop-up is opaque blue, and still the press goes below.
        const POINT point{300, 250};
        EXPECT_EQ(::WindowFromPoint(point), below.m_hWnd);
        testing_support::Mouse(over.m_hWnd, QEvent::MouseButtonPress, point);
        testing_support::Mouse(over.m_hWnd, QEvent::MouseButtonRelease, point);
        EXPECT_EQ(below.presses, 1);

        over.ModifyStyleEx(WS_EX_TRANSPARENT, 0);
        EXPECT_FALSE(frame->windowFlags().testFlag(Qt::WindowTransparentForInput));
        EXPECT_EQ(::WindowFromPoint(point), over.m_hWnd);
        over.DestroyWindow();
        below.DestroyWindow();
    }
}

// The shape of a colour-keyed window is its picture, follows the picture as it changes, keeps within a window region,
// and goes with the key.
TEST(LayeredWindow, AColourKeyedWindowIsShapedLikeItsPictureWhileTheKeyIsSet) {
    PictureWnd w;
    ASSERT_TRUE(w.Create(CRect(30, 30, 130, 130)));
    ASSERT_TRUE(w.SetLayeredWindowAttributes(kKey, 0, LWA_COLORKEY));
    w.Show(CRect(10, 20, 30, 50));
    w.ShowWindow(SW_SHOWNOACTIVATE);
    QWidget* frame = platform::detail::FindLive(w.m_hWnd)->frame;
    const auto shapedAs = [&](const QRegion& shape) {
        return testing_support::WaitFor([&] { return frame->mask() == shape; }, 3000);
    };
    EXPECT_TRUE(shapedAs(QRegion(10, 20, 20, 30))) << frame->mask().boundingRect().x();

    // A new picture of two parts: the shape follows.
    w.Show(CRect(40, 40, 90, 60));
    EXPECT_TRUE(shapedAs(QRegion(40, 40, 50, 20)));
    {
        CClientDC dc(&w);
        dc.FillSolidRect(0, 0, 5, 5, RGB(0, 0, 0));
    }
    EXPECT_TRUE(shapedAs(QRegion(40, 40, 50, 20) + QRegion(0, 0, 5, 5))) << "drawn outside a paint";

    // A window region cuts the shape further; all key colour is no shape at all, not an unshaped window.
    ASSERT_TRUE(w.SetWindowRgn(::CreateRectRgn(0, 0, 60, 100), TRUE));
    EXPECT_TRUE(shapedAs(QRegion(40, 40, 20, 20)));
    w.Show(CRect());
    EXPECT_TRUE(testing_support::WaitFor([&] { return !frame->mask().intersects(QRect(0, 0, 100, 100)); }, 3000));
    EXPECT_FALSE(frame->mask().isEmpty());

    // Without the key the window region alone is left, and without that no shape.
    ASSERT_TRUE(w.SetLayeredWindowAttributes(0, 200, LWA_ALPHA));
    EXPECT_EQ(frame->mask(), QRegion(0, 0, 60, 100));
    ASSERT_TRUE(w.SetLayeredWindowAttributes(kKey, 0, LWA_COLORKEY));
    w.Show(CRect(40, 40, 90, 60));
    EXPECT_TRUE(shapedAs(QRegion(40, 40, 20, 20)));
    w.SetWindowRgn(nullptr, TRUE);
    EXPECT_TRUE(shapedAs(QRegion(40, 40, 50, 20)));
    w.ModifyStyleEx(WS_EX_LAYERED, 0);
    EXPECT_TRUE(frame->mask().isEmpty());
    testing_support::Pump();
    EXPECT_TRUE(frame->mask().isEmpty()) << "a paint after the key has gone shapes nothing";
    w.DestroyWindow();
}

// On a real X display without a compositing manager: around the picture of a colour-keyed pop-up the window below
// shows, not black. Runs as a second process on an Xvfb of its own; skipped where no Xvfb is installed.
TEST(KeyShapeOnDisplay, TheWindowBelowShowsAroundThePicture) {
    const testing_support::XvfbRun run = testing_support::RunHelperOnXvfb(QStringLiteral("KeyShapeXvfbHelper.*"));
    if (run.noXvfb)
        GTEST_SKIP() << "no Xvfb";
    EXPECT_TRUE(run.failure.empty()) << run.failure;
}

TEST(KeyShapeXvfbHelper, ShowsTheWindowBelowAroundThePicture) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    PlainWnd below;
    ASSERT_TRUE(below.Create(CRect(0, 0, 400, 400)));
    PictureWnd over;
    ASSERT_TRUE(over.Create(CRect(100, 100, 300, 300)));
    over.ModifyStyleEx(0, WS_EX_TRANSPARENT);
    ASSERT_TRUE(over.SetLayeredWindowAttributes(kKey, 0, LWA_COLORKEY));
    over.Show(CRect(60, 60, 120, 120));
    over.SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    // The picture at 160..220 on the screen, the window below everywhere else.
    QImage shot;
    const bool shown = testing_support::WaitFor(
        [&] {
            shot = screen->grabWindow(0).toImage();
            return !shot.isNull() && testing_support::RgbAt(shot, 190, 190) == 0xE02020u &&
                   testing_support::RgbAt(shot, 110, 110) == 0x20C040u &&
                   testing_support::RgbAt(shot, 250, 180) == 0x20C040u &&
                   testing_support::RgbAt(shot, 50, 50) == 0x20C040u;
        },
        20000);
    EXPECT_TRUE(shown) << "around the picture: " << std::hex << testing_support::RgbAt(shot, 110, 110) << " "
                       << testing_support::SaveGrab(shot, QStringLiteral("key-shape-display")).toStdString();
    over.DestroyWindow();
    below.DestroyWindow();
}
