// CSkinFrame: the caption, borders, caption buttons, opacity slider, rounded region and opacity of a skinned
// window. The owner window holds it by value and feeds it from its own message handlers: non-client size, paint,
// hit test and activation, size changes, and its pre-translated mouse messages.
#pragma once

#include "platform/windows/Afx.h"
#include "platform/gdiplus/Gdiplus.h"

class CSkinFrame {
public:
    // Geometry of the skinned look, in pixels.
    static constexpr int kCaptionHeight = 29;
    static constexpr int kMainBottomBorder = 9;
    static constexpr int kSliderLength = 34;

    // What holds the mouse capture.
    enum { PRESSED_NONE = 0, PRESSED_MIN = 1, PRESSED_MAX = 2, PRESSED_CLOSE = 4, PRESSED_THUMB = 5 };

    CSkinFrame(CWnd* owner, BOOL paintClient);
    ~CSkinFrame();
    CSkinFrame(const CSkinFrame&) = delete;
    CSkinFrame& operator=(const CSkinFrame&) = delete;

    // The title becomes a copy of the image.
    void SetTitleImage(Gdiplus::Image* image);
    // Renders the title from a main and a second text. In the skin-colour mode the frame picks white or black for
    // the main text itself and writes its choice back into mainColor.
    void SetTitleText(LPCWSTR mainText, Gdiplus::Font* mainFont, Gdiplus::Color& mainColor, Gdiplus::Font* secondFont,
                      Gdiplus::Color& secondColor, LPCWSTR secondText);
    // The main window's title: a logo followed by text.
    void SetTitleLogoText(Gdiplus::Image* logo, LPCWSTR text, Gdiplus::Font* font, Gdiplus::Color& color);

    void PaintFrame();
    // Caption mouse handling; TRUE when the message is used up.
    BOOL PreTranslateMessage(MSG* msg);
    void OnNcCalcSize(BOOL calcValidRects, NCCALCSIZE_PARAMS* params);
    // HTCLOSE, HTMINBUTTON, HTMAXBUTTON, HTSKINSLIDER, the sizing edges of a resizable window (HTLEFT to
    // HTBOTTOMRIGHT), HTCAPTION, or 0 for the default processing to decide.
    LRESULT NcHitTest(CPoint screenPoint);
    void LayoutButtons();
    void ApplyWindowRegion();
    void ApplyOpacity();
    void SetSliderFromPoint(CPoint windowPoint);
    // The monitor of the owner less the taskbar (the desktop's work area where there is no taskbar window).
    void GetMonitorWorkRect(LPRECT rect);
    // A window without the opacity slider.
    void HideSlider();

    Gdiplus::ImageAttributes m_inactiveTitleAttributes;
    Gdiplus::Bitmap* m_pTitleBitmap = nullptr;
    Gdiplus::RectF m_titleRect{9, 10, 70, 15};
    CRect m_closeRect;
    CRect m_minRect;
    CRect m_maxRect;
    CRect m_sliderBarRect;
    CRect m_sliderThumbRect;
    int m_nOpacity = 100;
    // Image cells: close and minimise 0 normal, 1 hot, 2 pressed; maximise the same, or 3 normal and 5 hot or
    // pressed while the window is maximised.
    int m_nCloseState = 0;
    int m_nMinState = 0;
    int m_nMaxState = 0;
    bool m_bMinBox = false;
    bool m_bMaxBox = false;
    int m_nPressedPart = PRESSED_NONE;
    bool m_bActive = true;
    bool m_bShowSlider = true;
    bool m_bMainStyle = true;
    CWnd* m_pOwner = nullptr;
    HCURSOR m_hArrowCursor = nullptr;
    HCURSOR m_hHandCursor = nullptr;
    bool m_bResizable = true;
    BOOL m_bPaintClient = FALSE;
    CRgn m_windowRegion;
    bool m_bAnimatedCaption = false;

private:
    bool HasCaption() const;
    bool IsMaximized() const;
    int BottomBorder() const;
    int RestingMaxState() const { return IsMaximized() ? 3 : 0; }
    void ResetStates();
    BOOL MoveSlider(CPoint windowPoint);
    void PlaceThumb(int centre);
    // Notes the minimise and maximise boxes the owner's style asks for.
    void RecordBoxes();
};
