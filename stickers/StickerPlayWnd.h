// CStickerPlayWnd: the borderless, click-through, colour-keyed pop-up on which a sticker plays over its chat window.
// An animated GIF shows its own frames twice; a PNG moves by one of 32 numbered motion effects, picked by the number
// in its file name ("name.7.png"), several of which chain into others. Every tick draws one whole frame off screen
// on the key colour and copies it in one go; when the animation ends the window is cleared and hidden.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdiplus/Gdiplus.h"
#include "platform/windows/Wnd.h"

class CStickerPlayWnd : public CWnd {
    DECLARE_DYNAMIC(CStickerPlayWnd)
public:
    // Timers of the window.
    static constexpr UINT_PTR kEffectTimer = 0;  // PNG effects
    static constexpr UINT_PTR kFrameTimer = 1;   // GIF frames
    static constexpr UINT_PTR kHoldTimer = 2;    // one delayed end
    // Everything drawn in this colour is see-through, and the mouse passes through the whole window.
    static constexpr COLORREF kColorKey = RGB(242, 242, 242);
    // The side of the square every PNG sticker is scaled to.
    static constexpr int kPictureSize = 142;

    CStickerPlayWnd();
    ~CStickerPlayWnd() override;

    void SetOwner(CWnd* owner) { m_pOwner = owner; }

    // The effect a PNG path asks for: the number after the last '.' before the first ".png"; 0 without one.
    static int ParseEffectNumber(const std::wstring& path);
    // The window size an effect plays in.
    static SIZE EffectWindowSize(int effect);

    // Clears the window, stops every timer, frees the pictures and puts the animation back to its start.
    void Reset();
    // Sizes, centres and shows the window for the picture, loads it and sets the effect's start values.
    void LoadSticker(const std::wstring& path);
    // Arms the first tick: 20 ms for a PNG, the first frame's delay for a GIF; nothing for anything else.
    void StartAnimation();

protected:
    afx_msg int OnCreate(LPCREATESTRUCT createStruct);
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnDestroy();

    DECLARE_MESSAGE_MAP()

private:
    // Tests drive the ticks and read the animation through it.
    friend struct StickerPlayProbe;

    enum class Format { None, Png, Gif };

    // One tick of each kind; g draws into the off-screen frame, present copies it to the window.
    void StepFrame(Gdiplus::Graphics& g, const std::function<void()>& present);
    void StepEffect(Gdiplus::Graphics& g, const std::function<void()>& present);
    void SetEffectStart(int effect);
    // A GIF frame's delay in milliseconds.
    UINT FrameDelayMs(int frame) const;
    // Clears and hides the window.
    void Hide();
    // Stops the effect timer, clears and hides the window.
    void EndAnimation();
    // Stops the effect timer and ends after ms milliseconds on the hold timer.
    void Hold(int ms);
    void ContinueWith(int effect);

    // Drawing forms.
    int CentreOffset() const;
    void DrawPlain(Gdiplus::Graphics& g);
    void DrawCentred(Gdiplus::Graphics& g);
    void DrawRotated(Gdiplus::Graphics& g, float px, float py, bool centred);
    void DrawWithOpacity(Gdiplus::Graphics& g, float opacity, bool centred);

    // Painters.
    void PaintRise(Gdiplus::Graphics& g);
    void PaintRiseMoveFirst(Gdiplus::Graphics& g);
    void PaintShake(Gdiplus::Graphics& g);
    void PaintBlink(Gdiplus::Graphics& g);
    void PaintSpin(Gdiplus::Graphics& g);
    void PaintBob(Gdiplus::Graphics& g);
    void PaintRock(Gdiplus::Graphics& g);
    void PaintWobble(Gdiplus::Graphics& g);
    void PaintBounceStretch(Gdiplus::Graphics& g);
    void PaintSlideLeft(Gdiplus::Graphics& g);
    void PaintThrob(Gdiplus::Graphics& g);
    void PaintSwellFade(Gdiplus::Graphics& g);
    void PaintFadePulse(Gdiplus::Graphics& g);
    void PaintDrop(Gdiplus::Graphics& g);
    void PaintDip(Gdiplus::Graphics& g);
    void PaintLurch(Gdiplus::Graphics& g);
    void PaintHopRight(Gdiplus::Graphics& g);
    void PaintHopLeft(Gdiplus::Graphics& g);
    void PaintHopLeftSmall(Gdiplus::Graphics& g);
    void PaintHopLeftLow(Gdiplus::Graphics& g);
    void PaintHop(Gdiplus::Graphics& g, int direction, int entryLimit, int entryStep, int hopStep, int sink);
    // Throb and swell-and-fade: grows and shrinks about its centre, fading by fade per step while growing.
    void PaintPulse(Gdiplus::Graphics& g, float fade);

    CWnd* m_pOwner = nullptr;
    int m_bMoveRight = 1;
    int m_bGrow = 1;
    Format m_format = Format::None;
    std::vector<GUID> m_frameDimensions;
    std::unique_ptr<Gdiplus::Bitmap> m_pPrepared;
    std::unique_ptr<Gdiplus::Image> m_pLoaded;
    std::vector<LONG> m_frameDelays;
    int m_nCurrentFrame = 0;
    int m_nFrameCount = 0;
    int m_nLoops = 0;
    int m_nEffect = -1;
    int m_x = 0;
    int m_y = 0;
    int m_width = 0;
    int m_height = 0;
    int m_nPhase = 1;
    int m_nSubStep = 0;
    int m_nStep = 0;
    int m_nInterval = 0;
    float m_opacity = 1.0f;
    float m_angle = 0.0f;
    BYTE m_bNoCentring = 0;
};
