// The framework's window DCs on a real window: CPaintDC inside WM_PAINT, CClientDC at client coordinates, CWindowDC
// over the frame; what they draw shows in a grab of the window.
#include <gtest/gtest.h>

#include "platform/windows/WindowDcs.h"
#include "platform/windows/Wnd.h"
#include "tests/support/WindowTesting.h"

namespace {

// Height of the blue strip and also the shift between the two coordinate systems: client y 10 is y
// 30 in a grab of the whole window.
constexpr int kCaption = 20;

class PaintedWindow : public CWnd {
public:
    BOOL CreateTopLevel() {
        return CreateEx(0, AfxRegisterWndClass(0, ::LoadCursorW(nullptr, IDC_ARROW)), L"DC", WS_POPUP | WS_CAPTION, 50,
                        50, 200, 120, nullptr, nullptr);
    }
    int paints = 0;

protected:
    // Only the top edge moves, so the 200 x 120 window keeps a client area of 200 x 100 starting
    // at its left edge.
    afx_msg void OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS* params) { params->rgrc[0].top += kCaption; }
    afx_msg void OnNcPaint() {
        CWindowDC dc(this);
        dc.FillSolidRect(0, 0, 200, kCaption, RGB(0, 0, 255));
    }
    afx_msg void OnPaint() {
        ++paints;
        CPaintDC dc(this);
        CRect rc;
        GetClientRect(&rc);
        dc.FillSolidRect(&rc, RGB(255, 255, 255));
        CPen pen(PS_SOLID, 1, RGB(255, 0, 0));
        CPen* old = dc.SelectObject(&pen);
        dc.MoveTo(0, 10);
        dc.LineTo(100, 10);
        // The pen is declared after the DC and destroyed before it, so it has to be deselected
        // first.
        dc.SelectObject(old);
        dc.SetBkMode(TRANSPARENT);
        CRect text(0, 20, 200, 60);
        dc.DrawText(CString(L"한글 DC"), &text, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    }
    // The message map passes null here, so the DC must not be used; OnPaint fills the background
    // itself.
    afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(PaintedWindow, CWnd)
ON_WM_NCCALCSIZE()
ON_WM_NCPAINT()
ON_WM_PAINT()
VORBEL_WM(WM_ERASEBKGND, *pResult = self->OnEraseBkgnd(nullptr); return true;)
END_MESSAGE_MAP()

TEST(WindowDcs, PaintClientAndWindowDcsDrawIntoTheWindow) {
    PaintedWindow window;
    ASSERT_TRUE(window.CreateTopLevel());
    window.ShowWindow(SW_SHOWNOACTIVATE);
    window.UpdateWindow();
    // OnPaint fills the whole client area white, so the green square may only be drawn after the
    // first paint.
    ASSERT_TRUE(testing_support::WaitFor([&] { return window.paints > 0; }));
    {
        CClientDC dc(&window);
        dc.FillSolidRect(150, 70, 10, 10, RGB(0, 255, 0));  // client coordinates, below the caption
    }
    QImage grab = testing_support::Grab(window.m_hWnd);
    testing_support::SaveGrab(grab, QStringLiteral("gdi-window-dcs"));
    using testing_support::RgbAt;
    // Colours read back as 0xRRGGBB, the reverse of COLORREF's byte order.
    EXPECT_EQ(RgbAt(grab, 5, 5), 0x0000FFu) << "frame drawn by the window DC";
    EXPECT_EQ(RgbAt(grab, 50, kCaption + 10), 0xFF0000u) << "line of the paint DC";
    EXPECT_EQ(RgbAt(grab, 100, kCaption + 10), 0xFFFFFFu) << "the line leaves out its end";
    EXPECT_EQ(RgbAt(grab, 155, kCaption + 75), 0x00FF00u) << "client DC at client coordinates";
    int ink = 0;
    // Scans just the text's rows, 40 to 79 in the grab; the red line at 30 and the green square
    // from 90 stay outside the count.
    for (int y = kCaption + 20; y < kCaption + 60; ++y) {
        for (int x = 0; x < 200; ++x)
            ink += RgbAt(grab, x, y) != 0xFFFFFFu;
    }
    EXPECT_GT(ink, 30) << "text drawn";
    window.DestroyWindow();
    testing_support::Pump();
}

}  // namespace
