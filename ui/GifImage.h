// CGifImage: a child window that plays an animated GIF, stepping through its frames on a timer with each frame's
// own delay and drawing the current frame stretched over its client area.
#pragma once

#include "platform/windows/Afx.h"
#include "platform/gdiplus/Gdiplus.h"

class CGifImage : public CWnd {
public:
    CGifImage() = default;
    ~CGifImage() override;

    // Reads the frame count and the frame delays of the image the owner set.
    void PrepareFrames();
    // Selects the current frame and arms the timer with its delay (50 ms for a delay of 0).
    void ShowCurrentFrame();

    // Set by the owner, who keeps it.
    Gdiplus::Image* m_pImage = nullptr;
    // The frame-delay property: one 32-bit count of hundredths of a second per frame. Owned.
    Gdiplus::PropertyItem* m_pFrameDelays = nullptr;
    int m_nFrameCount = 0;
    // The next frame to show.
    int m_nCurrentFrame = 0;

    static constexpr UINT_PTR kFrameTimer = 1000;

protected:
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    bool ImageUsable() const { return m_pImage && m_pImage->GetLastStatus() == Gdiplus::Ok; }
    UINT DelayMs(int frame) const;
};
