// GDI+ drawing on a real window through its paint DC, mixed with GDI drawing on the same painter: a gradient, a
// stretched picture, outlined Korean text; what they draw shows in a grab of the window.
#include <gtest/gtest.h>

#include "platform/gdiplus/Gdiplus.h"
#include "platform/windows/WindowDcs.h"
#include "platform/windows/Wnd.h"
#include "tests/support/WindowTesting.h"

namespace {

// Paints one small popup with GDI+ and then GDI through a single paint DC, and checks the outcome
// by the colours of chosen pixels in a grab of the window. OnPaint lays down a white ground, a
// gradient, a stretched picture and outlined text in that order. The test shows the window, waits
// until OnPaint has run and only then grabs it, so the coordinates in both places must be changed
// together.
class GdiplusWindow : public CWnd {
public:
    // A popup without frame or caption, so client coordinates are also those of the grab. It is
    // created hidden and shown by the test.
    BOOL CreateTopLevel() {
        return CreateEx(0, AfxRegisterWndClass(0, ::LoadCursorW(nullptr, IDC_ARROW)), L"GDI+", WS_POPUP, 60, 60, 220,
                        120, nullptr, nullptr);
    }
    int paints = 0;

protected:
    afx_msg void OnPaint() {
        using namespace Gdiplus;
        ++paints;
        // Declared before the Graphics that uses its handle, so it is destroyed after it.
        CPaintDC dc(this);
        Graphics g(dc.GetSafeHdc());
        g.Clear(Color(0xFFFFFFFFu));
        LinearGradientBrush band(Rect(0, 0, 220, 30), Color(0xFF2040A0u), Color(0xFFA0C0FFu),
                                 LinearGradientModeVertical);
        g.FillRectangle(&band, 0, 0, 220, 30);
        g.SetSmoothingMode(SmoothingModeAntiAlias);

        Bitmap checker(2, 2, PixelFormat32bppARGB);
        checker.SetPixel(0, 0, Color(0xFFFF0000u));
        checker.SetPixel(1, 1, Color(0xFFFF0000u));
        checker.SetPixel(1, 0, Color(0xFF00A000u));
        checker.SetPixel(0, 1, Color(0xFF00A000u));
        g.SetInterpolationMode(InterpolationModeNearestNeighbor);
        // With the half-pixel offset each source pixel fills an exact 20x20 block: 2 px become 40,
        // red covers x 10 to 29 in the top row and green starts at 30. That is why the test reads
        // x = 15 and 35.
        g.SetPixelOffsetMode(PixelOffsetModeHalf);
        g.DrawImage(&checker, Rect(10, 40, 40, 40), 0, 0, 2, 2, UnitPixel);

        FontFamily family(L"돋움");
        GraphicsPath path;
        path.AddString(L"한글 Vorbel", -1, &family, FontStyleBold, 22, PointF(60, 45), StringFormat::GenericDefault());
        Pen halo(Color(0xFF202020u), 4);
        halo.SetLineJoin(LineJoinRound);
        g.DrawPath(&halo, &path);
        SolidBrush white(Color(0xFFFFFFFFu));
        g.FillPath(&white, &path);

        // GDI on the same DC after GDI+: both go through the one painter of the window surface.
        dc.FillSolidRect(200, 100, 10, 10, RGB(0, 0, 255));
    }
    // Claims the background as erased, since OnPaint clears the whole surface itself.
    afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    DECLARE_MESSAGE_MAP()
};

// The erase entry passes a null CDC, so OnEraseBkgnd must not use its parameter.
BEGIN_MESSAGE_MAP(GdiplusWindow, CWnd)
ON_WM_PAINT()
VORBEL_WM(WM_ERASEBKGND, *pResult = self->OnEraseBkgnd(nullptr); return true;)
END_MESSAGE_MAP()

TEST(GdiplusWindow, PaintDcShowsGradientPictureAndOutlinedText) {
    GdiplusWindow window;
    ASSERT_TRUE(window.CreateTopLevel());
    window.ShowWindow(SW_SHOWNOACTIVATE);
    window.UpdateWindow();
    // Grabbing earlier could catch a window that has not been painted.
    ASSERT_TRUE(testing_support::WaitFor([&] { return window.paints > 0; }));
    const QImage grab = testing_support::Grab(window.m_hWnd);
    testing_support::SaveGrab(grab, QStringLiteral("gdiplus-window"));
    using testing_support::RgbAt;
    EXPECT_EQ(RgbAt(grab, 5, 0), 0x2040A0u) << "gradient starts with its first colour";
    EXPECT_EQ(RgbAt(grab, 15, 45), 0xFF0000u) << "picture stretched without blending";
    EXPECT_EQ(RgbAt(grab, 35, 45), 0x00A000u);
    EXPECT_EQ(RgbAt(grab, 205, 105), 0x0000FFu) << "GDI after GDI+";
    int dark = 0, white = 0;
    for (int y = 40; y < 90; ++y) {
        for (int x = 60; x < 215; ++x) {
            dark += RgbAt(grab, x, y) == 0x202020u;
        }
    }
    for (int x = 60; x < 215; ++x)
        white += RgbAt(grab, x, 60) == 0xFFFFFFu;
    EXPECT_GT(dark, 50) << "halo of the outlined text";
    EXPECT_GT(white, 10);
    window.DestroyWindow();
    testing_support::Pump();
}

}  // namespace
