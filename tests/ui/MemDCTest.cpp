// The double-buffer device context: it buffers the target's clip box (or a given rectangle) in the target's own
// coordinates, starts from the target's background colour, and reaches the target only when it ends.
#include <gtest/gtest.h>

#include "platform/windows/Afx.h"
#include "ui/MemDC.h"

namespace {

constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);

// A 40 x 30 memory target filled blue with a red background colour.
struct Target {
    Target() {
        dc.CreateCompatibleDC(nullptr);
        CDC screen;
        screen.Attach(::GetDC(nullptr));
        bitmap.CreateCompatibleBitmap(&screen, 40, 30);
        ::ReleaseDC(nullptr, screen.Detach());
        old = dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, 40, 30, kBlue);
        dc.SetBkColor(kRed);
    }
    ~Target() { dc.SelectObject(old); }
    CDC dc;
    CBitmap bitmap;
    CBitmap* old = nullptr;
};

}  // namespace

TEST(MemDC, BuffersTheClipBoxInTargetCoordinatesAndCopiesItBackAtTheEnd) {
    struct Case {
        const char* name;
        bool explicitRect;
    };
    for (const Case& c : {Case{"clip box", false}, Case{"given rectangle", true}}) {
        SCOPED_TRACE(c.name);
        Target target;
        CRect area(10, 5, 30, 25);
        if (!c.explicitRect)
            target.dc.IntersectClipRect(area);
        {
            VORBEL::CMemDC mem(&target.dc, c.explicitRect ? &area : nullptr);
            EXPECT_EQ(mem.GetBufferRect(), area);
            EXPECT_EQ(mem.GetWindowOrg(), CPoint(10, 5));
            mem.FillSolidRect(12, 7, 3, 3, kGreen);
            // Nothing reaches the target before the buffer ends.
            EXPECT_EQ(target.dc.GetPixel(12, 7), kBlue);
        }
        target.dc.SelectClipRgn(nullptr);
        EXPECT_EQ(target.dc.GetPixel(13, 8), kGreen);
        EXPECT_EQ(target.dc.GetPixel(20, 20), kRed);  // the background colour filled the rest of the area
        EXPECT_EQ(target.dc.GetPixel(5, 2), kBlue);   // outside the area
        EXPECT_EQ(target.dc.GetPixel(35, 27), kBlue);
    }
}

TEST(MemDC, APrintingTargetIsDrawnOnDirectly) {
    Target target;
    target.dc.m_bPrinting = TRUE;
    CRect area(0, 0, 20, 20);
    {
        VORBEL::CMemDC mem(&target.dc, &area);
        EXPECT_EQ(mem.GetSafeHdc(), target.dc.GetSafeHdc());
        mem.FillSolidRect(2, 2, 2, 2, kGreen);
        EXPECT_EQ(target.dc.GetPixel(2, 2), kGreen);
    }
    // The target's handle outlives the buffer.
    EXPECT_EQ(target.dc.GetPixel(2, 2), kGreen);
    EXPECT_EQ(target.dc.GetPixel(10, 10), kRed);
}
