// A frameless, region-shaped window painted through the layer the way the program's skinned windows are: GDI for
// the background, GDI+ for an image, Korean text and outlined text.
#include <gtest/gtest.h>

#include "platform/windows/Afx.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/windows/WindowInternal.h"
#include "platform/windows/WindowWidgets.h"
#include "tests/support/WindowTesting.h"

namespace {

// A popup that erases nothing, paints its whole client area in one pass and takes its rounded
// outline from a region set right after creation. The drawing positions in OnPaint and the pixels
// the test samples belong together: moving a shape there means moving its probe too.
class ShapedWindow : public CWnd {
public:
    BOOL CreateShaped() {
        if (!CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS), L"모양 창", WS_POPUP, 40, 40, 320, 200, nullptr, nullptr)) {
            return FALSE;
        }
        CRgn region;
        // The right and bottom edges of a region are exclusive, so 321 by 201 covers the 320 by
        // 200 window. The corner ellipse is 28 across, a radius of 14.
        region.CreateRoundRectRgn(0, 0, 321, 201, 28, 28);
        // The window owns the region once it is set, so Detach takes the handle from the CRgn,
        // whose destructor would otherwise delete it.
        SetWindowRgn(static_cast<HRGN>(region.Detach()), TRUE);
        return TRUE;
    }

protected:
    // TRUE reports the background as done; OnPaint fills the full client rectangle before drawing
    // anything else.
    afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    afx_msg void OnPaint() {
        CPaintDC dc(this);
        CRect client;
        GetClientRect(&client);
        dc.FillSolidRect(client, RGB(245, 248, 252));

        Gdiplus::Graphics g(dc.GetSafeHdc());
        g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
        // An image: a small gradient picture with a white dot, drawn scaled.
        Gdiplus::Bitmap picture(40, 40, PixelFormat32bppARGB);
        {
            // The block ends this Graphics before the picture is used as a source below.
            Gdiplus::Graphics pg(&picture);
            Gdiplus::LinearGradientBrush brush(Gdiplus::Rect(0, 0, 40, 40), Gdiplus::Color(255, 44, 139, 191),
                                               Gdiplus::Color(255, 120, 200, 230),
                                               Gdiplus::LinearGradientModeVertical);
            pg.FillRectangle(&brush, 0, 0, 40, 40);
            Gdiplus::SolidBrush white(Gdiplus::Color(255, 255, 255, 255));
            pg.FillEllipse(&white, 12, 12, 16, 16);
        }
        // 40 pixels become 64, a factor of 1.6, so the dot's centre at 20 lands on 20 + 20 * 1.6 =
        // 52, the point the test samples.
        g.DrawImage(&picture, Gdiplus::Rect(20, 20, 64, 64));

        Gdiplus::FontFamily family(L"굴림");
        Gdiplus::Font font(&family, 16, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
        Gdiplus::SolidBrush ink(Gdiplus::Color(255, 30, 30, 30));
        g.DrawString(L"안녕하세요, 보르벨", -1, &font, Gdiplus::PointF(100, 30), &ink);

        // Outlined text: glyph outlines widened into a halo, then filled.
        Gdiplus::GraphicsPath path;
        Gdiplus::StringFormat format;
        path.AddString(L"테두리 글씨", -1, &family, Gdiplus::FontStyleBold, 26, Gdiplus::PointF(100, 80), &format);
        // A pen is centred on the path, so a width of 4 reaches 2 pixels beyond the glyph edge.
        // The fill comes second and covers the inner half of the stroke.
        Gdiplus::Pen halo(Gdiplus::Color(255, 44, 139, 191), 4);
        halo.SetLineJoin(Gdiplus::LineJoinRound);
        g.DrawPath(&halo, &path);
        Gdiplus::SolidBrush fill(Gdiplus::Color(255, 255, 255, 255));
        g.FillPath(&fill, &path);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ShapedWindow, CWnd)
    ON_WM_ERASEBKGND()
    ON_WM_PAINT()
END_MESSAGE_MAP()

TEST(ShapedWindow, RegionShapedWindowShowsImageKoreanAndOutlinedText) {
    ShapedWindow window;
    ASSERT_TRUE(window.CreateShaped());
    window.ShowWindow(SW_SHOWNA);
    QImage grab = testing_support::Grab(window.m_hWnd);
    // Outside the rounded corner the window has no pixels; the mask shows what the desktop will see.
    auto* rec = platform::detail::FindLive(window.m_hWnd);
    QImage shaped(grab.size(), QImage::Format_ARGB32);
    shaped.fill(Qt::transparent);
    for (int y = 0; y < grab.height(); ++y) {
        for (int x = 0; x < grab.width(); ++x) {
            if (rec->frame->mask().contains(QPoint(x, y))) shaped.setPixel(x, y, grab.pixel(x, y));
        }
    }
    testing_support::SaveGrab(shaped, QStringLiteral("platform-shaped-window"));
    // The corner's arc has its centre near (14, 14); (1, 1) is about 18 away from it, beyond the
    // radius of 14.
    EXPECT_FALSE(rec->frame->mask().contains(QPoint(1, 1)));
    EXPECT_EQ(testing_support::RgbAt(grab, 52, 52), 0xFFFFFFu) << "the picture's white dot, scaled";
    EXPECT_EQ(testing_support::RgbAt(grab, 300, 180), 0xF5F8FCu) << "background";
    int dark = 0, accent = 0;
    // Only the blue byte is compared: the ink has 30 there and the background 252, so a value
    // under 0x60 (96) is text.
    for (int y = 30; y < 52; ++y)
        for (int x = 100; x < 280; ++x) dark += (testing_support::RgbAt(grab, x, y) & 0xFF) < 0x60 ? 1 : 0;
    // The rows start 2 above the text's origin at 80, for the halo's reach. Only the exact pen
    // colour counts, so blended edge pixels are left out.
    for (int y = 78; y < 120; ++y)
        for (int x = 100; x < 280; ++x) accent += testing_support::RgbAt(grab, x, y) == 0x2C8BBFu ? 1 : 0;
    EXPECT_GT(dark, 50) << "Korean text drawn";
    EXPECT_GT(accent, 50) << "outline drawn";
    window.DestroyWindow();
}

}  // namespace
