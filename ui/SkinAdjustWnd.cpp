/*
 * Shows a draggable, topmost picture of a window with caption, account strip, tabs and search
 * strip, so that a skin can be judged. Create leads to OnCreate, which copies the user's photo and
 * calls Render once. Render draws everything through DrawPreview into an ARGB bitmap and hands
 * that to UpdateLayeredWindow; there is no paint handler, so a change of skin colour or name shows
 * only after another Render. The mouse handlers share m_bDragging and m_ptLast to move the window
 * inside the dialog's bounds.
 */
#include "ui/SkinAdjustWnd.h"

#include "core/Config.h"
#include "core/MyInfo.h"
#include "core/ProfilePhoto.h"
#include "core/RoundRect.h"
#include "core/TextDrawing.h"
#include "ui/ResManager.h"
#include "ui/SkinMngr.h"

BEGIN_MESSAGE_MAP(CSkinAdjustWnd, CWnd)
ON_WM_CREATE()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

namespace {

using Gdiplus::Color;
using Gdiplus::REAL;
using Gdiplus::RectF;

// The window style of the preview: a visible pop-up with a system menu.
constexpr DWORD kPreviewStyle = 0x90080020;
// How far the preview's edges keep from the dialog's: the dialog's buttons stand left of the picture.
constexpr int kBoundLeft = 54;
constexpr int kBoundOther = 4;

Gdiplus::Image* Image(LPCWSTR key) {
    return CResManager::GetGlobalImage(key);
}
// Null counts as 0, and an image that failed to load also reports 0, so the layout sums work
// without either and the draw helpers skip them.
int WidthOf(Gdiplus::Image* image) {
    return image ? static_cast<int>(image->GetWidth()) : 0;
}
int HeightOf(Gdiplus::Image* image) {
    return image ? static_cast<int>(image->GetHeight()) : 0;
}

// The size is passed explicitly because GDI+ would otherwise scale the image by the resolution
// stored in its file.
void DrawAt(Gdiplus::Graphics& g, Gdiplus::Image* image, int x, int y) {
    if (image && image->GetWidth())
        g.DrawImage(image, x, y, WidthOf(image), HeightOf(image));
}

void DrawInto(Gdiplus::Graphics& g, Gdiplus::Image* image, int x, int y, int w, int h) {
    if (image && image->GetWidth())
        g.DrawImage(image, x, y, w, h);
}

void Fill(Gdiplus::Graphics& g, Gdiplus::ARGB color, REAL x, REAL y, REAL w, REAL h) {
    Gdiplus::SolidBrush brush{Color(color)};
    g.FillRectangle(&brush, x, y, w, h);
}

void Line(Gdiplus::Graphics& g, Gdiplus::ARGB color, REAL x1, REAL y1, REAL x2, REAL y2) {
    Gdiplus::Pen pen(Color(color), 1.0f);
    g.DrawLine(&pen, x1, y1, x2, y2);
}

// The colours run over the first rectangle, but only the second is painted. The brush repeats
// outside its own rectangle, so the painted one must stay inside it: the account strip spreads the
// colours over 56 rows and paints 55.
void VerticalGradient(Gdiplus::Graphics& g, Gdiplus::ARGB top, Gdiplus::ARGB bottom, const RectF& over,
                      const RectF& fill) {
    Gdiplus::LinearGradientBrush brush(over, Color(top), Color(bottom), Gdiplus::LinearGradientModeVertical);
    g.FillRectangle(&brush, fill);
}

}  // namespace

// The window is destroyed here, while the derived object is still whole. The photo is this
// object's own clone, so deleting it leaves the user's photo alone.
CSkinAdjustWnd::~CSkinAdjustWnd() {
    if (m_hWnd)
        DestroyWindow();
    delete m_pPhoto;
}

// For a pop-up the dialog is the owner and not a parent, so positions are screen coordinates.
// Without a dialog the window still opens, but OnMouseMove has no bounds to test and never moves
// it.
BOOL CSkinAdjustWnd::Create(CWnd* pDialog) {
    m_hBoundWnd = pDialog ? pDialog->GetSafeHwnd() : nullptr;
    LPCTSTR cls =
        AfxRegisterWndClass(0, ::LoadCursorW(nullptr, IDC_ARROW), static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    return CreateEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, cls, L"SkinWindow", kPreviewStyle, 0, 0, kWidth, kHeight,
                    m_hBoundWnd, nullptr);
}

int CSkinAdjustWnd::OnCreate(LPCREATESTRUCT cs) {
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    // A tool window without the application style stays off the taskbar.
    ModifyStyleEx(WS_EX_APPWINDOW, WS_EX_TOOLWINDOW);
    if (Gdiplus::Bitmap* photo = CMyInfo::GetInstance()->GetPhoto()) {
        // A copy of the whole photo, in its own pixel format.
        m_pPhoto = photo->Clone(0, 0, static_cast<INT>(photo->GetWidth()), static_cast<INT>(photo->GetHeight()),
                                photo->GetPixelFormat());
    }
    Render();
    return 0;
}

void CSkinAdjustWnd::DrawPreview(Gdiplus::Graphics& g, int w, int h) {
    g.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
    g.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);

    // Backdrop: almost transparent, so the whole preview takes the mouse, with a black outline.
    Gdiplus::SolidBrush backdrop{Color(0x01000000)};
    PaintRoundRect(&g, Color(0xFF000000), Gdiplus::Rect(0, 0, w, h), 3, &backdrop);

    DrawAt(g, Image(L"title.img"), 8, 11);

    // Caption buttons: the first cell of each strip.
    Gdiplus::Image* close = Image(L"frame.close.bt");
    const int H = HeightOf(close);
    const int cell = WidthOf(close) / 3;
    const int top = 7, bottom = top + H;
    // The buttons are laid out from the right edge, each H wide with a gap of 1. For w 300 and H
    // 20, close stands at 275, maximise at 254 and minimise at 233; the separator then falls at
    // 228 and the slider bar at 178.
    int x = w - H - 5;
    // Measured on the close strip and used for all three, so the strips need cells of the same
    // size.
    const Gdiplus::Rect source(0, 0, cell, H);
    auto button = [&](Gdiplus::Image* image, int left) {
        if (image && image->GetWidth())
            g.DrawImage(image, Gdiplus::Rect(left, top, H, H), source.X, source.Y, source.Width, source.Height,
                        Gdiplus::UnitPixel);
    };
    button(close, x);
    x -= H + 1;
    button(Image(L"frame.max.bt"), x);
    x -= H + 1;
    button(Image(L"frame.min.bt"), x);
    const int minLeft = x;
    DrawAt(g, Image(L"frame.separator.bar"), minLeft - 5, 8);
    const int barLeft = minLeft - 55;
    DrawInto(g, Image(L"frame.Slider.bar"), barLeft, ((bottom - (top + 2)) / 2 + top + 2) - 3, 34, 3);
    Gdiplus::Image* thumb = Image(L"frame.slider.Thumb");
    DrawInto(g, thumb, barLeft - WidthOf(thumb) / 2, (bottom + top + 2) / 2 - HeightOf(thumb) / 2 - 1, 9, 9);

    // Account strip.
    VerticalGradient(g, 0x00FFFFFF, 0x32FFFFFF, RectF(0, 49, REAL(w), 56), RectF(0, 49, REAL(w), 55));
    if (m_pPhoto)
        FillRoundedImage(8, 39, 58, 89, &g, m_pPhoto);
    const Gdiplus::ARGB skin = CSkinMngr::GetInstance()->m_skinColor;
    // The plain mean of red, green and blue, with alpha ignored. For 0x3C78B4 it is (60 + 120 +
    // 180) / 3 = 120, which is below 124, so the text is white with a dark halo; a mean of 124 or
    // more gives black text with a light one.
    const int brightness = (((skin >> 16) & 0xFF) + ((skin >> 8) & 0xFF) + (skin & 0xFF)) / 3;
    const bool dark = brightness < 124;
    const Color text(dark ? 0xFFFFFFFF : 0xFF000000);
    const Color halo(dark ? 0x50000000 : 0x50FFFFFF);
    Gdiplus::StringFormat format;
    format.SetAlignment(Gdiplus::StringAlignmentNear);
    format.SetLineAlignment(Gdiplus::StringAlignmentNear);
    format.SetTrimming(Gdiplus::StringTrimmingEllipsisCharacter);
    Gdiplus::FontFamily dotum(L"돋움");
    const CMyInfo* me = CMyInfo::GetInstance();
    // The text box ends at 67 + w - 111 = w - 44, which leaves 8 pixels before the account button
    // at w - 36. Longer names are cut with an ellipsis.
    DrawOutlinedText(&g, &dotum, Gdiplus::FontStyleBold, 19, me->GetName(), RectF(67, 46, REAL(w - 111), 15), &format,
                     4, text, halo);
    DrawOutlinedText(&g, &dotum, Gdiplus::FontStyleRegular, 14, me->GetStatusMessage(),
                     RectF(67, 71, REAL(w - 111), 15), &format, 3, text, halo);
    DrawInto(g, Image(L"main.account.btn"), w - 36, 50, 30, 30);

    // Tabs.
    g.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
    // With the half-pixel offset set above, fills cover whole pixels: the next one, from 104 with
    // height 2, covers rows 104 and 105. Both modes stay in force for the rest of the drawing.
    g.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
    Fill(g, 0x64FFFFFF, 1, 104, REAL(w - 2), 2);
    Line(g, 0x14000000, 1, 104, REAL(w - 2), 104);
    Line(g, 0x14000000, 1, 134, REAL(w - 2), 134);
    Line(g, 0x14000000, REAL(w / 2), 106, REAL(w / 2 - 1), 132);
    VerticalGradient(g, 0x96FFFFFF, 0x1EFFFFFF, RectF(0, 104, REAL(w / 2), 24), RectF(1, 105, REAL(w / 2 - 1), 23));
    Fill(g, 0x1EFFFFFF, 1, 128, REAL(w / 2 - 2), 6);
    // The right half takes the odd pixel. For w 301 it starts at 150 and is 150 wide, which ends
    // at 300 and leaves the last column for the outline.
    Fill(g, 0x64FFFFFF, REAL(w / 2), 106, REAL(w - w / 2 - 1), 28);
    Gdiplus::StringFormat centred;
    centred.SetAlignment(Gdiplus::StringAlignmentCenter);
    centred.SetLineAlignment(Gdiplus::StringAlignmentCenter);
    // Null until the resource manager has loaded; the tabs are then drawn without labels.
    if (Gdiplus::Font* tabFont = CResManager::GetGlobalGdipFont(L"gulim.bold.12")) {
        const CString first = GetLangConfig().GetValue(L"lang.mainview.tab1", L"친구");
        const CString second = GetLangConfig().GetValue(L"lang.mainview.tab2", L"대화");
        Gdiplus::SolidBrush black{Color(0xFF000000)};
        Gdiplus::SolidBrush grey{Color(0xFF797B7B)};
        g.DrawString(first, first.GetLength(), tabFont, RectF(0, 104, REAL(w / 2), 30), &centred, &black);
        g.DrawString(second, second.GetLength(), tabFont, RectF(REAL(w / 2), 104, REAL(w - w / 2), 30), &centred,
                     &grey);
    }

    // Search strip.
    Fill(g, 0x1EFFFFFF, 0, 134, REAL(w), 38);
    Gdiplus::SolidBrush white{Color(0xFFFFFFFF)};
    // The field ends at w - 41, just before the group icon at w - 38, and the reset icon at w - 64
    // lies inside it.
    PaintRoundRect(&g, Color(0xFFB9BBBD), Gdiplus::Rect(6, 140, w - 47, 25), 3, &white);
    DrawInto(g, Image(L"buddysearch.groupadd.down"), w - 38, 139, 34, 28);
    DrawInto(g, Image(L"buddysearch.search.normal"), 13, 146, 15, 14);
    DrawInto(g, Image(L"buddysearch.reset.normal"), w - 64, 145, 14, 14);
    (void)h;
}

void CSkinAdjustWnd::Render() {
    if (!m_hWnd)
        return;
    CRect client;
    GetClientRect(&client);
    const int w = client.Width(), h = client.Height();
    if (w <= 0 || h <= 0)
        return;
    Gdiplus::Bitmap picture(w, h, PixelFormat32bppARGB);
    {
        // The inner scope ends the Graphics before the bitmap is read, so that all drawing is
        // finished and the bitmap is no longer in use.
        Gdiplus::Graphics g(&picture);
        DrawPreview(g, w, h);
    }
    HBITMAP bitmap = nullptr;
    if (picture.GetHBITMAP(Color(0, 0, 0, 0), &bitmap) != Gdiplus::Ok)
        return;
    // UpdateLayeredWindow needs this style, which is added only once a finished picture exists.
    if (!(GetExStyle() & WS_EX_LAYERED))
        ModifyStyleEx(0, WS_EX_LAYERED);
    // The current position is passed back in, so a new picture does not move the window.
    CRect window;
    GetWindowRect(&window);
    HDC screen = ::GetDC(nullptr);
    HDC memory = ::CreateCompatibleDC(screen);
    // The old bitmap is kept so it can be selected again at the end; GDI does not delete a bitmap
    // that is still selected into a DC.
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    POINT at{window.left, window.top};
    POINT origin{0, 0};
    SIZE size{w, h};
    // A constant alpha of 255 leaves the transparency to the alpha of each pixel.
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ::UpdateLayeredWindow(m_hWnd, screen, &at, &size, memory, &origin, 0, &blend, ULW_ALPHA);
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
    ::ReleaseDC(nullptr, screen);
    ::DeleteObject(bitmap);
}

void CSkinAdjustWnd::OnLButtonDown(UINT flags, CPoint point) {
    ::GetCursorPos(&m_ptLast);
    m_bDragging = TRUE;
    // Capture keeps the mouse messages coming when a quick drag takes the cursor off the window.
    SetCapture();
    Default();
}

void CSkinAdjustWnd::OnMouseMove(UINT flags, CPoint point) {
    ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
    if (m_bDragging) {
        POINT cursor;
        ::GetCursorPos(&cursor);
        CRect window;
        GetWindowRect(&window);
        // Screen positions are compared because the window moves under the cursor. If the cursor
        // goes from x 500 to 507, the window is shifted by 7.
        window.OffsetRect(cursor.x - m_ptLast.x, cursor.y - m_ptLast.y);
        CRect bound;
        // The whole step is refused unless all four edges stay strictly inside. For a dialog from
        // 100 to 700 across, the left edge must be above 154 and the right edge below 696.
        if (m_hBoundWnd && ::GetWindowRect(m_hBoundWnd, &bound) && window.left > bound.left + kBoundLeft &&
            window.top > bound.top + kBoundOther && window.right < bound.right - kBoundOther &&
            window.bottom < bound.bottom - kBoundOther) {
            SetWindowPos(nullptr, window.left, window.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        }
        m_ptLast = cursor;
    }
    Default();
}

void CSkinAdjustWnd::OnLButtonUp(UINT flags, CPoint point) {
    m_bDragging = FALSE;
    ::ReleaseCapture();
    Default();
}
