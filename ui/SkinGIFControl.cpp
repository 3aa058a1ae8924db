/*
 * Plays a GIF by timer without drawing it: Load reads the frame count and delays through GDI+,
 * Play selects frame 0 and arms the timer, and OnTimer selects one further frame per tick and
 * calls the frame callback. m_nCurrentFrame holds the frame the next tick will select, not the one
 * on show. Stop and Load kill a running timer before Unload frees the image. The callback runs
 * inside OnTimer, after the next tick has been armed.
 */
#include "ui/SkinGIFControl.h"

#include <cstring>

#include "core/ImageUtils.h"

BEGIN_MESSAGE_MAP(CSkinGIFControl, CStatic)
ON_WM_TIMER()
END_MESSAGE_MAP()

CSkinGIFControl::~CSkinGIFControl() {
    if (m_hWnd)
        KillTimer(kFrameTimer);
    Unload();
}

void CSkinGIFControl::PreSubclassWindow() {
    CStatic::PreSubclassWindow();
    ModifyStyle(0, SS_NOTIFY | SS_OWNERDRAW);
}

int CSkinGIFControl::Load(LPCWSTR path, HWND owner) {
    const int type = DetectImageFileType(path);
    if (type != 1)
        return type;
    // A second GIF replaces the first one whole.
    if (m_bPlaying && m_hWnd)
        KillTimer(kFrameTimer);
    // Play returns at once while this flag is set, so it has to be cleared before the new image
    // can start.
    m_bPlaying = false;
    Unload();

    m_hOwner = owner;
    m_pImage = new Gdiplus::Image(path, FALSE);
    const UINT dimensions = m_pImage->GetFrameDimensionsCount();
    m_dimensionIds.assign(dimensions, GUID{});
    if (dimensions)
        m_pImage->GetFrameDimensionsList(m_dimensionIds.data(), dimensions);
    m_nFrameCount = dimensions ? static_cast<int>(m_pImage->GetFrameCount(&m_dimensionIds[0])) : 0;
    const UINT size = m_pImage->GetPropertyItemSize(PropertyTagFrameDelay);
    if (size >= sizeof(Gdiplus::PropertyItem)) {
        std::vector<unsigned char> buffer(size);
        auto* item = reinterpret_cast<Gdiplus::PropertyItem*>(buffer.data());
        if (m_pImage->GetPropertyItem(PropertyTagFrameDelay, size, item) == Gdiplus::Ok && item->value) {
            // item->value points into the buffer itself, so the delays are copied out before it
            // goes. A length of 48 bytes gives 12 delays.
            m_frameDelays.resize(item->length / sizeof(LONG));
            std::memcpy(m_frameDelays.data(), item->value, m_frameDelays.size() * sizeof(LONG));
        }
    }
    Play();
    return 0;
}

void CSkinGIFControl::Play() {
    if (m_bPlaying || !m_pImage)
        return;
    m_pImage->SelectActiveFrame(&Gdiplus::FrameDimensionTime, 0);
    m_nCurrentFrame = 0;
    // The first frame waits its own delay, with no minimum.
    if (m_hWnd)
        SetTimer(kFrameTimer, static_cast<UINT>(DelayOf(0) * 10), nullptr);
    m_nCurrentFrame = 1;
    if (m_hWnd)
        Invalidate();
    m_bPlaying = true;
}

void CSkinGIFControl::Unload() {
    m_dimensionIds.clear();
    m_frameDelays.clear();
    delete m_pImage;
    m_pImage = nullptr;
    m_nFrameCount = 0;
}

void CSkinGIFControl::Stop() {
    if (!m_bPlaying)
        return;
    if (m_hWnd)
        KillTimer(kFrameTimer);
    m_bPlaying = false;
    Unload();
}

// A file with no delay list, or a short one, gives 0 here, which OnTimer turns into 100 ms.
LONG CSkinGIFControl::DelayOf(int frame) const {
    if (frame < 0 || frame >= static_cast<int>(m_frameDelays.size()))
        return 0;
    return m_frameDelays[static_cast<std::size_t>(frame)];
}

void CSkinGIFControl::OnTimer(UINT_PTR id) {
    // A Windows timer repeats at one interval while frames differ in their delays, so it is killed
    // and set anew at each tick.
    KillTimer(id);
    if (!m_pImage || m_nFrameCount <= 0)
        return;
    if (m_nCurrentFrame >= m_nFrameCount)
        m_nCurrentFrame = 0;
    m_pImage->SelectActiveFrame(&Gdiplus::FrameDimensionTime, static_cast<UINT>(m_nCurrentFrame));
    // Frames shorter than 50 ms show for 100 ms, so the skinned windows repaint at most 20 times a second.
    LONG delay = DelayOf(m_nCurrentFrame);
    if (delay < 5)
        delay = 10;
    SetTimer(kFrameTimer, static_cast<UINT>(delay * 10), nullptr);
    m_nCurrentFrame = (m_nCurrentFrame + 1) % m_nFrameCount;
    if (m_pfnFrameCallback)
        m_pfnFrameCallback(m_pCallbackContext);
}
