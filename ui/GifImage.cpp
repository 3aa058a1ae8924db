/*
 * Plays the frames of a GDI+ image in a window. The owner sets m_pImage, calls PrepareFrames and
 * then ShowCurrentFrame, which arms the first timer. From then on each tick selects a frame, arms
 * the next tick with that frame's delay and asks for a repaint.
 */
#include "ui/GifImage.h"

#include <cstdlib>
#include <cstring>

BEGIN_MESSAGE_MAP(CGifImage, CWnd)
ON_WM_TIMER()
ON_WM_PAINT()
END_MESSAGE_MAP()

namespace {
constexpr UINT kZeroDelayMs = 50;
}  // namespace

CGifImage::~CGifImage() {
    std::free(m_pFrameDelays);
}

void CGifImage::PrepareFrames() {
    if (!ImageUsable())
        return;
    const UINT dimensions = m_pImage->GetFrameDimensionsCount();
    GUID first{};
    m_nFrameCount = dimensions && m_pImage->GetFrameDimensionsList(&first, 1) == Gdiplus::Ok
                        ? static_cast<int>(m_pImage->GetFrameCount(&first))
                        : 0;
    const UINT size = m_pImage->GetPropertyItemSize(PropertyTagFrameDelay);
    // An image without frame delays reports size 0; no timer is then armed for it.
    if (size < sizeof(Gdiplus::PropertyItem))
        return;
    auto* item = static_cast<Gdiplus::PropertyItem*>(std::malloc(size));
    if (item && m_pImage->GetPropertyItem(PropertyTagFrameDelay, size, item) == Gdiplus::Ok) {
        std::free(m_pFrameDelays);
        // The property's value lies in the same block as the item, so one free releases both.
        m_pFrameDelays = item;
    } else {
        std::free(item);
    }
}

// Needs m_pFrameDelays to be set, which ShowCurrentFrame tests first. A stored 7 gives 70 ms.
UINT CGifImage::DelayMs(int frame) const {
    // A file may list fewer delays than frames; the missing ones count as 0.
    const ULONG count = m_pFrameDelays->value ? m_pFrameDelays->length / sizeof(LONG) : 0;
    LONG delay = 0;
    if (frame >= 0 && static_cast<ULONG>(frame) < count)
        std::memcpy(&delay, static_cast<const char*>(m_pFrameDelays->value) + frame * sizeof(LONG), sizeof(LONG));
    return delay > 0 ? static_cast<UINT>(delay) * 10 : kZeroDelayMs;
}

void CGifImage::ShowCurrentFrame() {
    if (!ImageUsable())
        return;
    m_pImage->SelectActiveFrame(&Gdiplus::FrameDimensionTime, static_cast<UINT>(m_nCurrentFrame));
    if (m_pFrameDelays && m_hWnd)
        SetTimer(kFrameTimer, DelayMs(m_nCurrentFrame), nullptr);
}

void CGifImage::OnTimer(UINT_PTR id) {
    if (id != kFrameTimer)
        return;
    // A one-shot timer: ShowCurrentFrame arms it again with the delay of the frame it selects.
    KillTimer(kFrameTimer);
    ShowCurrentFrame();
    // Advanced after the selection, so the index names the next frame; with 3 frames, 2 is
    // followed by 0.
    if (m_nFrameCount != 0)
        m_nCurrentFrame = (m_nCurrentFrame + 1) % m_nFrameCount;
    Invalidate(FALSE);
}

void CGifImage::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    Gdiplus::Graphics graphics(dc.GetSafeHdc());
    graphics.Clear(Gdiplus::Color(0xFFFFFFFF));
    if (m_pImage)
        graphics.DrawImage(m_pImage, Gdiplus::Rect(0, 0, client.Width(), client.Height()));
}
