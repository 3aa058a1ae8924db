/*
 * A slider that draws itself and keeps its position as a whole number, scaled by a power of ten
 * when the range has decimals. The setters and size changes recompute stored rectangles for label,
 * track, thumb and texts, and painting and mouse hits both read those rectangles. Mouse input
 * turns an x coordinate into a position and posts a message to the owner; positions set by code
 * post nothing. Label and range can only be set once the window exists, since those calls are
 * ignored before that.
 */
#include "ui/VorbelSliderCtrl.h"

#include <algorithm>
#include <cmath>

#include "core/ImageUtils.h"
#include "ui/ResManager.h"
#include "ui/SkinMngr.h"

using namespace Gdiplus;

namespace {

constexpr ARGB kTrackOutline = 0xFFAAB4BE;
constexpr ARGB kPlainTrack = 0xFFD2DBE0;
// White with alpha 200 of 255: laid over the skin colour it leaves a pale tint, against which the
// track in the full skin colour stands out.
constexpr ARGB kSkinVeil = 0xC8FFFFFF;
// Below this brightness of the skin colour the texts are white.
constexpr int kDarkSkinBrightness = 60;

// The plain mean of red, green and blue; alpha is ignored. 0xFF203040 gives (32 + 48 + 64) / 3 =
// 48, which is below kDarkSkinBrightness and turns the texts white.
int Brightness(ARGB color) {
    return (static_cast<int>((color >> 16) & 0xFF) + static_cast<int>((color >> 8) & 0xFF) +
            static_cast<int>(color & 0xFF)) /
           3;
}

// Measures on the screen's DC, so it does not depend on a paint in progress. The fraction of a
// pixel is cut off.
int MeasuredWidth(const CString& text, const Font* font) {
    HDC screen = ::GetDC(nullptr);
    RectF box = MeasureStringGdiPlus(screen, text, text.GetLength(), font);
    ::ReleaseDC(nullptr, screen);
    return static_cast<int>(box.Width);
}

}  // namespace

BEGIN_MESSAGE_MAP(CVorbelSliderCtrl, CWnd)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

BOOL CVorbelSliderCtrl::CreateSlider(const RECT& rect, CWnd* parent, int id) {
    if (rect.right - rect.left < kMinWidth || rect.bottom - rect.top < kMinHeight)
        return FALSE;
    m_nID = id;
    m_pOwner = parent;
    return Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, rect, parent, static_cast<UINT>(id));
}

int CVorbelSliderCtrl::OnCreate(LPCREATESTRUCT cs) {
    int result = CWnd::OnCreate(cs);
    Layout();
    return result;
}

void CVorbelSliderCtrl::OnSize(UINT type, int cx, int cy) {
    CWnd::OnSize(type, cx, cy);
    Layout();
}

// The track comes before the thumb and the range texts because both are placed from it. In a 300
// by 40 client with a 60-pixel label, the label box is 70 wide, the track runs from x 80 for 300 -
// 60 - 80 = 160 pixels at y 25, and the value box starts at 250.
void CVorbelSliderCtrl::Layout() {
    if (!m_hWnd)
        return;
    CRect client;
    GetClientRect(&client);
    const int W = client.Width();
    const int H = client.Height();
    const int L = m_nLabelWidth;
    m_rcLabel = Rect(0, H / 2, L + 10, H);
    m_rcValue = Rect(W - 50, H / 2, 50, H);
    m_rcTrack = Rect(L + 20, H / 2 + 5, W - L - 80, 4);
    MoveThumb();
    LayoutRangeTexts();
}

void CVorbelSliderCtrl::LayoutRangeTexts() {
    Font* font = CResManager::GetGlobalGdipFont(L"dotum.8");
    // Half the text's width plus 2 pixels of slack. The boxes are centred on the first and the
    // last pixel of the track, so the range texts may reach past its ends.
    const int a = MeasuredWidth(m_strMin, font) / 2 + 2;
    const int b = MeasuredWidth(m_strMax, font) / 2 + 2;
    m_rcMinText =
        RectF(static_cast<REAL>(m_rcTrack.X - a), static_cast<REAL>(m_rcTrack.Y - 15), static_cast<REAL>(2 * a), 9);
    m_rcMaxText = RectF(static_cast<REAL>(m_rcTrack.X + m_rcTrack.Width - b - 1), static_cast<REAL>(m_rcTrack.Y - 15),
                        static_cast<REAL>(2 * b), 9);
}

void CVorbelSliderCtrl::MoveThumb() {
    int offset = 0;
    // A label wider than the slider leaves no track; the thumb then stays at its start.
    if (m_rcTrack.Width > 0 && m_nMax > m_nMin) {
        // Range units per pixel. With range 0 to 100 on a 160-pixel track this is 0.625, so
        // position 50 lies 80 pixels along the track, and the thumb starts 6 pixels before that to
        // be centred on it.
        const double perPixel = static_cast<double>(m_nMax - m_nMin) / m_rcTrack.Width;
        offset = static_cast<int>(static_cast<double>(m_nPos - m_nMin) / perPixel);
    }
    m_rcThumb = Rect(m_rcTrack.X + offset - kThumbSize / 2, m_rcTrack.Y - 3, kThumbSize, kThumbSize);
}

// The font is kept as a pointer and used at each paint, so it must outlive its use here. The
// result equals the width of the label box at this label width.
int CVorbelSliderCtrl::SetLabel(LPCTSTR text, Font* font) {
    if (!m_hWnd)
        return 10;
    m_strLabel = text;
    m_pLabelFont = font;
    const int width = MeasuredWidth(m_strLabel, font);
    // The measured width is kept either way; only an automatic width lays the slider out again at once.
    m_nLabelWidth = width;
    if (m_bAutoLabelWidth) {
        Layout();
        Invalidate();
    }
    return width + 10;
}

// Turns automatic width off for good. It may be called before the window exists: the width is
// stored and OnCreate lays the slider out with it.
void CVorbelSliderCtrl::SetLabelWidth(int width) {
    m_nLabelWidth = width;
    m_bAutoLabelWidth = 0;
    Layout();
    if (m_hWnd)
        Invalidate();
}

// An empty or reversed range is refused, so the maximum stays above the minimum and the divisions
// by the range hold. A position outside the new range moves to its nearer end without a message to
// the owner.
void CVorbelSliderCtrl::SetRange(int minimum, int maximum) {
    if (!m_hWnd || minimum >= maximum)
        return;
    m_nMin = minimum;
    m_nMax = maximum;
    m_nPos = std::clamp(m_nPos, m_nMin, m_nMax);
    m_strMin.Format(L"%d", minimum);
    m_strMax.Format(L"%d", maximum);
    m_bFloat = 0;
    m_nDecimals = 0;
    Layout();
    Invalidate();
}

void CVorbelSliderCtrl::SetRangeFloat(float minimum, float maximum) {
    if (!m_hWnd || minimum >= maximum)
        return;
    // Rounded, not cut: 0.29 * 100 is 28.999... in floating point.
    m_nMin = static_cast<int>(std::lround(minimum * 100.0));
    m_nMax = static_cast<int>(std::lround(maximum * 100.0));
    // The stored number is clamped but not rescaled: an integer position of 50 reads as 0.50 from
    // here on. Set the position after the range.
    m_nPos = std::clamp(m_nPos, m_nMin, m_nMax);
    // FormatValue reads the number of decimals, so it must be set before the range texts are made.
    m_nDecimals = 2;
    m_bFloat = 1;
    m_strMin = FormatValue(minimum);
    m_strMax = FormatValue(maximum);
    Layout();
    Invalidate();
}

CString CVorbelSliderCtrl::FormatValue(double value) const {
    CString format;
    // Builds the format first: 2 decimals give "%0.2f", which turns 0.5 into "0.50".
    format.Format(L"%%0.%df", m_nDecimals);
    CString text;
    text.Format(format, value);
    return text;
}

// The value is stored as given, so the caller keeps it within the range. Nothing is posted, so an
// owner may call this while handling the slider's message without starting a loop.
void CVorbelSliderCtrl::SetPos(int position) {
    m_nPos = position;
    MoveThumb();
    if (m_hWnd)
        Invalidate();
}

void CVorbelSliderCtrl::SetPosFloat(float position) {
    // With two decimals 1.25 becomes 125; with an integer range the factor is 1 and 1.25 becomes
    // 1.
    SetPos(static_cast<int>(std::lround(position * std::pow(10.0, m_nDecimals))));
}

float CVorbelSliderCtrl::GetPosFloat() const {
    return static_cast<float>(m_nPos / std::pow(10.0, m_nDecimals));
}

// OnPaint covers the whole client area from a bitmap, so erasing first would only cause flicker.
BOOL CVorbelSliderCtrl::OnEraseBkgnd(CDC*) {
    return TRUE;
}

void CVorbelSliderCtrl::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    if (client.IsRectEmpty())
        return;
    CDC memDC;
    memDC.CreateCompatibleDC(&dc);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&dc, client.Width(), client.Height());
    CBitmap* oldBitmap = memDC.SelectObject(&bitmap);
    {
        // The Graphics has a block of its own so that its drawing is finished before BitBlt reads
        // the bitmap.
        Graphics graphics(memDC.GetSafeHdc());
        const CSkinMngr* skin = CSkinMngr::GetInstance();
        Color textColor(0xFF000000);
        Color trackColor(kPlainTrack);
        if (skin->m_bUseSkinColor) {
            SolidBrush skinBrush{Color(skin->m_skinColor)};
            graphics.FillRectangle(&skinBrush, 0, 0, client.Width(), client.Height());
            SolidBrush veil{Color(kSkinVeil)};
            graphics.FillRectangle(&veil, 0, 0, client.Width(), client.Height());
            if (Brightness(skin->m_skinColor) < kDarkSkinBrightness)
                textColor = Color(0xFFFFFFFF);
            trackColor = Color(skin->m_skinColor);
        } else {
            SolidBrush white{Color(0xFFFFFFFF)};
            graphics.FillRectangle(&white, 0, 0, client.Width(), client.Height());
        }
        SolidBrush trackBrush(trackColor);
        graphics.FillRectangle(&trackBrush, m_rcTrack);
        Pen outline{Color(kTrackOutline)};
        // GDI+ draws the right and bottom lines at x + width and y + height, so one is taken off
        // to keep the outline on the track.
        graphics.DrawRectangle(&outline, m_rcTrack.X, m_rcTrack.Y, m_rcTrack.Width - 1, m_rcTrack.Height - 1);

        // The range texts are taller than their 9-pixel boxes; they show whole rather than cut at the box.
        StringFormat format(StringFormatFlagsNoClip);
        format.SetAlignment(StringAlignmentCenter);
        format.SetLineAlignment(StringAlignmentNear);
        SolidBrush textBrush(textColor);
        auto toRectF = [](const Rect& r) {
            return RectF(static_cast<REAL>(r.X), static_cast<REAL>(r.Y), static_cast<REAL>(r.Width),
                         static_cast<REAL>(r.Height));
        };
        if (!m_strLabel.IsEmpty() && m_pLabelFont)
            graphics.DrawString(m_strLabel, -1, m_pLabelFont, toRectF(m_rcLabel), &format, &textBrush);
        CString value;
        if (m_bFloat)
            value = FormatValue(m_nPos / std::pow(10.0, m_nDecimals));
        else
            value.Format(L"%d", m_nPos);
        graphics.DrawString(value, -1, CResManager::GetGlobalGdipFont(L"dotum.bold.11"), toRectF(m_rcValue), &format,
                            &textBrush);
        Font* rangeFont = CResManager::GetGlobalGdipFont(L"dotum.8");
        graphics.DrawString(m_strMin, -1, rangeFont, m_rcMinText, &format, &textBrush);
        graphics.DrawString(m_strMax, -1, rangeFont, m_rcMaxText, &format, &textBrush);

        // The image is drawn at its own size, while the hit test uses kThumbSize. Without an image
        // nothing is drawn, but dragging still works.
        if (Image* thumb = CResManager::GetGlobalImage(L"frame.slider.Thumb"); thumb && thumb->GetWidth() > 0)
            graphics.DrawImage(thumb, m_rcThumb.X, m_rcThumb.Y, static_cast<INT>(thumb->GetWidth()),
                               static_cast<INT>(thumb->GetHeight()));
    }
    dc.BitBlt(0, 0, client.Width(), client.Height(), &memDC, 0, 0, SRCCOPY);
    // The bitmap is destroyed before the DC, and a bitmap still selected into a DC cannot be
    // deleted.
    memDC.SelectObject(oldBitmap);
}

// The two tests are independent. A press on the thumb starts a drag and, inside the track's band,
// also sets the position; a press on the track beside the thumb jumps there without starting a
// drag. With the track at y 25 the thumb covers 22 to 33 and the band 22 to 31.
void CVorbelSliderCtrl::OnLButtonDown(UINT, CPoint point) {
    if (point.x >= m_rcThumb.X && point.x < m_rcThumb.X + kThumbSize && point.y >= m_rcThumb.Y &&
        point.y < m_rcThumb.Y + kThumbSize) {
        SetCapture();
        m_bDragging = 1;
    }
    if (point.x >= m_rcTrack.X && point.x <= m_rcTrack.X + m_rcTrack.Width && point.y >= m_rcTrack.Y - 3 &&
        point.y < m_rcTrack.Y + m_rcTrack.Height + 3)
        SetPosFromX(point.x);
}

void CVorbelSliderCtrl::OnMouseMove(UINT, CPoint point) {
    // The capture keeps moves coming while the pointer is outside the slider; SetPosFromX then
    // holds the position at the nearer end.
    if (m_bDragging)
        SetPosFromX(point.x);
}

void CVorbelSliderCtrl::OnLButtonUp(UINT, CPoint) {
    if (!m_bDragging)
        return;
    m_bDragging = 0;
    ::ReleaseCapture();
    Notify();
}

// At or past either end the exact limit is taken, so cutting fractions cannot miss it. A track
// without width gives the minimum and avoids dividing by zero. With range 0 to 100 on a track from
// 80 to 240, x 160 gives 0.625 * 80 = 50.
void CVorbelSliderCtrl::SetPosFromX(int x) {
    if (x <= m_rcTrack.X || m_rcTrack.Width <= 0) {
        m_nPos = m_nMin;
    } else if (x >= m_rcTrack.X + m_rcTrack.Width) {
        m_nPos = m_nMax;
    } else {
        const double perPixel = static_cast<double>(m_nMax - m_nMin) / m_rcTrack.Width;
        m_nPos = static_cast<int>(perPixel * (x - m_rcTrack.X) + m_nMin);
    }
    Notify();
    MoveThumb();
    Invalidate();
}

void CVorbelSliderCtrl::Notify() {
    if (m_pOwner && m_pOwner->GetSafeHwnd())
        ::PostMessage(m_pOwner->GetSafeHwnd(), UWM_SLIDER_CHANGED, static_cast<WPARAM>(m_nID), 0);
}
