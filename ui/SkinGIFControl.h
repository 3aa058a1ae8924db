// CSkinGIFControl: plays an animated GIF skin. A zero-size child of the main window that draws nothing: it only
// selects the next frame of its image on its timer and tells its owner through a callback, so that the windows
// showing the skin repaint with the current frame.
#pragma once

#include <vector>

#include "platform/windows/Afx.h"
#include "platform/gdiplus/Gdiplus.h"

class CSkinGIFControl : public CStatic {
public:
    using FrameCallback = void (*)(void* context);

    CSkinGIFControl() = default;
    ~CSkinGIFControl() override;

    // Loads and starts the GIF; 0 when loaded, otherwise the file-type code of the file and nothing changes.
    int Load(LPCWSTR path, HWND owner);
    // Starts from frame 0 unless it is already playing.
    void Play();
    // Frees the frame list, the delays and the image; the caller kills the timer first.
    void Unload();
    // Kills the timer, stops and unloads, when it is playing.
    void Stop();
    void SetFrameCallback(FrameCallback callback, void* context) {
        m_pfnFrameCallback = callback;
        m_pCallbackContext = context;
    }

    // The image, with its current frame selected.
    Gdiplus::Image* m_pImage = nullptr;
    std::vector<GUID> m_dimensionIds;
    int m_nFrameCount = 0;
    // The frame delays in hundredths of a second, one per frame.
    std::vector<LONG> m_frameDelays;
    int m_nCurrentFrame = 0;
    bool m_bPlaying = false;
    HWND m_hOwner = nullptr;

protected:
    void PreSubclassWindow() override;
    afx_msg void OnTimer(UINT_PTR id);
    DECLARE_MESSAGE_MAP()

private:
    static constexpr UINT_PTR kFrameTimer = 1;
    LONG DelayOf(int frame) const;

    FrameCallback m_pfnFrameCallback = nullptr;
    void* m_pCallbackContext = nullptr;
};
