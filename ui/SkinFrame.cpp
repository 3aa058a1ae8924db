/*
 * Draws and runs a custom window frame: the caption with its title, buttons and opacity slider,
 * the borders, the rounded shape and the hit areas. LayoutButtons places the parts in
 * window-relative rectangles, and painting, hit testing and mouse handling all read those same
 * rectangles, so it has to run after a size change and before they are used. Mouse messages set a
 * state number for each button, and PaintFrame uses it to pick the image cell to show. Colours and
 * pictures come from the skin manager while a skin colour is in use, otherwise from the resource
 * images.
 */
#include "ui/SkinFrame.h"

#include <algorithm>

#include "core/ImageUtils.h"
#include "core/MyInfo.h"
#include "ui/ResManager.h"
#include "ui/SkinGIFControl.h"
#include "ui/SkinMngr.h"
#include "ui/UiMessages.h"

using namespace Gdiplus;

namespace {

constexpr int kButtonTop = 7;
constexpr int kButtonRightMargin = 5;
constexpr int kSliderOffset = 55;
constexpr int kThumbDrawSize = 9;
constexpr ARGB kOuterLine = 0x64000000;
constexpr ARGB kInnerLine = 0x50FFFFFF;

Image* SkinImage(LPCWSTR key) {
    return CResManager::GetGlobalImage(key);
}

// The cell width and height of the caption buttons, all cut to the close button's cells.
CSize ButtonCell() {
    // The close image holds three cells side by side, so a 90 by 20 image gives cells of 30 by 20.
    // A missing image gives an empty cell, and DrawPart then skips every button.
    Image* close = SkinImage(L"frame.close.bt");
    if (!close)
        return CSize(0, 0);
    return CSize(static_cast<int>(close->GetWidth()) / 3, static_cast<int>(close->GetHeight()));
}

// A missing image counts as 0 by 0, so layout arithmetic can use the result without a check of its
// own.
CSize ImageSize(Image* image) {
    if (!image)
        return CSize(0, 0);
    return CSize(static_cast<int>(image->GetWidth()), static_cast<int>(image->GetHeight()));
}

// Scales one part of a skin image into a target rectangle. Missing images and empty or negative
// targets are skipped, so a window too narrow for the stretched middle of a border simply goes
// without it.
void DrawPart(Graphics& g, Image* image, int x, int y, int w, int h, int sx, int sy, int sw, int sh) {
    if (!image || w <= 0 || h <= 0)
        return;
    g.DrawImage(image, Rect(x, y, w, h), sx, sy, sw, sh, UnitPixel);
}

// White text on dark skin colours, black on light ones.
Color TitleColorFor(ARGB skin) {
    const Color c(skin);
    // The plain mean of the three channels decides: 0xFF336699 gives (51 + 102 + 153) / 3 = 102,
    // which is below 124, so the text is white.
    const int mean = (c.GetR() + c.GetG() + c.GetB()) / 3;
    return mean < 124 ? Color(0xFFFFFFFF) : Color(0xFF000000);
}

// Looks at the red channel alone, which is enough for the pure white or black that TitleColorFor
// returns: white text gets a translucent dark halo, black text a translucent light one.
Color HaloFor(const Color& text) {
    return text.GetR() == 255 ? Color(0x50000000) : Color(0x50FFFFFF);
}

// The sizing edges of a resizable skinned window, as far in as a person's pointer needs: the band above the caption
// band, the caption rows outside it, the whole bottom border and a frame-wide strip along the sides; corners reach
// along both edges they join, so the rounded corners are easy to take.
constexpr int kTopGrip = 7;
constexpr int kCaptionLeftGrip = 9;
constexpr int kSideGrip = 4;
constexpr int kCornerGrip = 16;

// Turns a screen point into a sizing hit code, or 0 when the point is outside the window or on
// none of its edges. Corners are tested before plain edges, because a corner point also lies on an
// edge. At x = 3, y = 12 the point is on the left edge and within 16 pixels of the top, so it
// gives HTTOPLEFT; at x = 3, y = 100 in a tall window it gives HTLEFT.
LRESULT SizingCode(const CRect& window, CPoint screen, int bottomBorder) {
    const int x = screen.x - window.left;
    const int y = screen.y - window.top;
    const int w = window.Width();
    const int h = window.Height();
    if (x < 0 || y < 0 || x >= w || y >= h)
        return 0;
    const bool captionRow = y < CSkinFrame::kCaptionHeight;
    const bool top = y < kTopGrip;
    // A border thinner than the side grip is widened to it: a 1-pixel bottom border still gives
    // four rows to take hold of, while a 9-pixel one gives all nine.
    const bool bottom = y >= h - std::max(bottomBorder, kSideGrip);
    // In the caption rows the left and right grips end where the drag band of NcHitTest begins, 9
    // pixels in on the left and 5 on the right. The two sets of numbers have to change together.
    const bool left = x < (captionRow ? kCaptionLeftGrip : kSideGrip);
    const bool right = x >= w - (captionRow ? kButtonRightMargin : kSideGrip);
    if (!top && !bottom && !left && !right)
        return 0;
    const bool nearLeft = x < kCornerGrip, nearRight = x >= w - kCornerGrip;
    const bool nearTop = y < kCornerGrip, nearBottom = y >= h - kCornerGrip;
    if ((top && nearLeft) || (left && nearTop))
        return HTTOPLEFT;
    if ((top && nearRight) || (right && nearTop))
        return HTTOPRIGHT;
    if ((bottom && nearLeft) || (left && nearBottom))
        return HTBOTTOMLEFT;
    if ((bottom && nearRight) || (right && nearBottom))
        return HTBOTTOMRIGHT;
    if (top)
        return HTTOP;
    if (bottom)
        return HTBOTTOM;
    return left ? HTLEFT : HTRIGHT;
}

}  // namespace

CSkinFrame::CSkinFrame(CWnd* owner, BOOL paintClient) : m_pOwner(owner), m_bPaintClient(paintClient) {
    // Halves the alpha and leaves the colours alone; PaintFrame applies it to the title while the
    // window is inactive.
    ColorMatrix halfAlpha = {{{1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, 0.5f, 0}, {0, 0, 0, 0, 1}}};
    m_inactiveTitleAttributes.SetColorMatrix(&halfAlpha);
    m_hArrowCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    m_hHandCursor = ::LoadCursorW(nullptr, IDC_HAND);
}

CSkinFrame::~CSkinFrame() {
    delete m_pTitleBitmap;
}

// Either style bit is enough, so a window with just a border or just a dialog frame also counts.
// The window must exist already: before creation, painting and layout do nothing.
bool CSkinFrame::HasCaption() const {
    return m_pOwner && m_pOwner->m_hWnd && (m_pOwner->GetStyle() & (WS_BORDER | WS_DLGFRAME)) != 0;
}

bool CSkinFrame::IsMaximized() const {
    return m_pOwner && m_pOwner->m_hWnd && m_pOwner->IsZoomed();
}

// The height painted as bottom border: 9 pixels in the main style, otherwise 1 with a skin colour
// and 4 with the popup images.
int CSkinFrame::BottomBorder() const {
    if (m_bMainStyle)
        return kMainBottomBorder;
    return CSkinMngr::GetInstance()->m_bUseSkinColor ? 1 : 4;
}

// The rectangles are emptied as well as the flag cleared, because NcHitTest and the hover code
// test the bar's rectangle without looking at the flag. An empty rectangle contains no point.
void CSkinFrame::HideSlider() {
    m_bShowSlider = false;
    m_sliderBarRect.SetRectEmpty();
    m_sliderThumbRect.SetRectEmpty();
}

// ---- Titles ----

void CSkinFrame::SetTitleImage(Image* image) {
    delete m_pTitleBitmap;
    m_pTitleBitmap = nullptr;
    if (image && image->GetLastStatus() == Ok && image->GetWidth() > 0) {
        // The frame owns the clone and deletes it on the next title change or in the destructor;
        // the caller keeps its own image. The clone is cast and not converted, so the image passed
        // in has to be a bitmap.
        m_pTitleBitmap = static_cast<Bitmap*>(image->Clone());
    }
    m_titleRect.Y = 10;
    m_titleRect.Width = image ? static_cast<REAL>(image->GetWidth()) : 0;
    m_titleRect.Height = image ? static_cast<REAL>(image->GetHeight()) : 0;
}

void CSkinFrame::SetTitleText(LPCWSTR mainText, Font* mainFont, Color& mainColor, Font* secondFont, Color& secondColor,
                              LPCWSTR secondText) {
    delete m_pTitleBitmap;
    m_pTitleBitmap = nullptr;
    // Without both fonts the old title is already gone and none replaces it, so the caption is
    // painted without a title.
    if (!mainFont || !secondFont)
        return;
    StringFormat format;
    format.SetAlignment(StringAlignmentNear);
    format.SetTrimming(StringTrimmingEllipsisWord);
    format.SetLineAlignment(StringAlignmentCenter);

    HDC screen = ::GetDC(nullptr);
    const RectF mainBox = MeasureStringGdiPlus(screen, mainText ? mainText : L"", -1, mainFont);
    const RectF secondBox = MeasureStringGdiPlus(screen, secondText ? secondText : L"", -1, secondFont);
    ::ReleaseDC(nullptr, screen);

    m_titleRect.Y = mainFont->GetSize() < 12 ? 9 : 8;
    // The width follows the measured texts plus 30 spare pixels, but the height is not measured:
    // it is whatever m_titleRect holds from its initial value, an earlier title or the last
    // layout.
    m_titleRect.Width = mainBox.Width + 30 + secondBox.Width;
    // At least one pixel each way, since a bitmap cannot be created with a zero size.
    const INT width = std::max(1, static_cast<INT>(m_titleRect.Width));
    const INT height = std::max(1, static_cast<INT>(m_titleRect.Height));
    auto* title = new Bitmap(width, height, PixelFormat32bppARGB);
    {
        Graphics g(title);
        g.SetSmoothingMode(SmoothingModeAntiAlias);
        g.SetInterpolationMode(InterpolationModeHighQuality);
        // Starts fully transparent, so that the caption shows through around the letters when the
        // title is drawn over it.
        g.Clear(Color(0x00FFFFFF));
        CSkinMngr* skin = CSkinMngr::GetInstance();
        if (skin->m_bUseSkinColor) {
            // Overwrites the caller's colour, so the caller must pass a variable it is willing to
            // see changed. Without a skin colour it is left as given.
            mainColor = TitleColorFor(skin->m_skinColor);
            const Color halo = HaloFor(mainColor);
            FontFamily family;
            mainFont->GetFamily(&family);
            // The font size is cut to a whole number before the outline is built, so 12.75 is
            // drawn as 12.
            DrawOutlinedText(&g, &family, FontStyleBold, static_cast<float>(static_cast<int>(mainFont->GetSize())),
                             mainText ? mainText : L"", RectF(0, 0, m_titleRect.Width, m_titleRect.Height), &format, 3,
                             mainColor, halo);
            DrawOutlinedText(&g, &family, FontStyleBold, static_cast<float>(static_cast<int>(secondFont->GetSize())),
                             secondText ? secondText : L"",
                             RectF(mainBox.Width, 4, secondBox.Width + 10, secondBox.Height), &format, 3, secondColor,
                             halo);
        } else {
            // With the resource images the main text alone is drawn, in the caller's colour and
            // without a halo; the second text only adds to the width here.
            SolidBrush brush(mainColor);
            g.DrawString(mainText ? mainText : L"", -1, mainFont, RectF(0, 0, m_titleRect.Width, m_titleRect.Height),
                         &format, &brush);
        }
    }
    m_pTitleBitmap = title;
}

void CSkinFrame::SetTitleLogoText(Image* logo, LPCWSTR text, Font* font, Color& color) {
    delete m_pTitleBitmap;
    m_pTitleBitmap = nullptr;
    if (!font)
        return;
    StringFormat format;
    format.SetAlignment(StringAlignmentNear);
    format.SetTrimming(StringTrimmingEllipsisWord);
    format.SetLineAlignment(StringAlignmentFar);
    // The bitmap takes its size from the current m_titleRect and not from the logo or text.
    // LayoutButtons, run while there is no title bitmap, sets that width to the slider's left
    // edge, so a layout beforehand decides how much room the title has.
    m_titleRect.Y = 9;
    const INT width = std::max(1, static_cast<INT>(m_titleRect.Width));
    const INT height = std::max(1, static_cast<INT>(m_titleRect.Height));
    auto* title = new Bitmap(width, height, PixelFormat32bppARGB);
    {
        Graphics g(title);
        g.SetSmoothingMode(SmoothingModeAntiAlias);
        g.Clear(Color(0x00FFFFFF));
        CSkinMngr* skin = CSkinMngr::GetInstance();
        if (skin->m_bUseSkinColor)
            color = TitleColorFor(skin->m_skinColor);
        const CSize logoSize = ImageSize(logo);
        if (logo)
            g.DrawImage(logo, 0, 0, logoSize.cx, logoSize.cy);
        FontFamily family;
        font->GetFamily(&family);
        // The text sits on the bottom of its rectangle, which ends within the title: a logo as tall as the title
        // would otherwise put the text's lower part below the title's edge, where it is cut off.
        const REAL textHeight = std::min(static_cast<REAL>(logoSize.cy), static_cast<REAL>(height - 2));
        // The text starts 5 pixels right of the logo. Its box begins at y = 2 and its height is
        // held to the title's height less 2, so in a 15-pixel title a 20-pixel logo gives a box of
        // 13 that ends exactly at the lower edge.
        DrawOutlinedText(&g, &family, FontStyleBold, font->GetSize(), text ? text : L"",
                         RectF(static_cast<REAL>(logoSize.cx + 5), 2, static_cast<REAL>(logoSize.cx), textHeight),
                         &format, 3, color, HaloFor(color));
    }
    m_pTitleBitmap = title;
}

// ---- Painting ----

void CSkinFrame::PaintFrame() {
    // Everything is composed in a memory bitmap of the full window size and copied to the window
    // in one step, so the separate layers never show one by one as flicker.
    if (!HasCaption())
        return;
    CRect window;
    m_pOwner->GetWindowRect(&window);
    const int width = window.Width();
    const int height = window.Height();
    if (width <= 0 || height <= 0)
        return;
    const int bottom = BottomBorder();
    CSkinMngr* skin = CSkinMngr::GetInstance();

    // A window DC has its origin at the window's top left corner, not the client's, which matches
    // the window-relative rectangles used throughout.
    CWindowDC dc(m_pOwner);
    CDC memory;
    memory.CreateCompatibleDC(&dc);
    CBitmap canvas;
    canvas.CreateCompatibleBitmap(&dc, width, height);
    CBitmap* previous = memory.SelectObject(&canvas);
    {
        Graphics g(memory.m_hDC);
        SolidBrush white(Color(0xFFFFFFFF));
        // White is the base under everything, and it is also what the client area receives when
        // m_bPaintClient is set.
        g.FillRectangle(&white, 0, 0, width, height);

        if (skin->m_bUseSkinColor) {
            SolidBrush skinBrush(Color(skin->m_skinColor));
            g.FillRectangle(&skinBrush, 0, 0, width, kCaptionHeight);
            CSkinGIFControl* player = skin->m_pGifControl;
            // A playing animation takes precedence over the still picture, but just for frames
            // with m_bAnimatedCaption set. If neither can be drawn, the plain skin colour filled
            // above remains.
            if (player && player->m_bPlaying && player->m_pImage && m_bAnimatedCaption) {
                g.DrawImage(player->m_pImage, Rect(1, 1, width - 2, kCaptionHeight), 1, 0, width - 2, kCaptionHeight,
                            UnitPixel);
            } else if (skin->m_bUseSkinImage) {
                if (Bitmap* picture = CMyInfo::GetInstance()->GetSkinImage()) {
                    g.DrawImage(picture, Rect(1, 1, width - 2, kCaptionHeight), 1, 1, width - 2, kCaptionHeight,
                                UnitPixel);
                }
            }
            const int sideHeight = height - bottom - kCaptionHeight;
            g.FillRectangle(&skinBrush, 0, kCaptionHeight, 1, sideHeight);
            g.FillRectangle(&skinBrush, width - 1, kCaptionHeight, 1, sideHeight);
            // Fills 9 rows in either style. In a popup the border is 1 row here, and the clip
            // before the final copy keeps the other rows off the client area unless m_bPaintClient
            // is set.
            g.FillRectangle(&skinBrush, 0, height - kMainBottomBorder, width, kMainBottomBorder);
            Pen outer(Color(kOuterLine), 1);
            Pen inner(Color(kInnerLine), 1);
            // DrawRectangle also covers the column and row at x + width and y + height, hence
            // width - 1 to land on the last pixel and width - 3 for the line one pixel further in.
            g.DrawRectangle(&outer, 0, 0, width - 1, height - 1);
            g.DrawRectangle(&inner, 1, 1, width - 3, height - 3);
            // Single pixels that soften the corners.
            SolidBrush outerDot{Color(kOuterLine)};
            SolidBrush innerDot{Color(kInnerLine)};
            for (const POINT& p :
                 {POINT{1, 1}, POINT{width - 2, 1}, POINT{1, height - 2}, POINT{width - 2, height - 2}})
                g.FillRectangle(&outerDot, static_cast<INT>(p.x), static_cast<INT>(p.y), 1, 1);
            for (const POINT& p :
                 {POINT{2, 2}, POINT{width - 3, 2}, POINT{2, height - 3}, POINT{width - 3, height - 3}})
                g.FillRectangle(&innerDot, static_cast<INT>(p.x), static_cast<INT>(p.y), 1, 1);
        } else {
            // Nearest-neighbour sampling with half-pixel offset keeps the single source columns
            // stretched below from blending with the pixels beside them in the image.
            g.SetPixelOffsetMode(PixelOffsetModeHalf);
            g.SetInterpolationMode(InterpolationModeNearestNeighbor);
            Image* top = SkinImage(m_bMainStyle ? L"frame.top" : L"frame.popup.top");
            // The top is drawn in three pieces: 7 fixed pixels at each end and source column 9
            // stretched between them. In a 400-pixel window that column fills 386 pixels, so the
            // corners keep their shape at any width.
            DrawPart(g, top, 0, 0, 7, kCaptionHeight, 0, 0, 7, kCaptionHeight);
            DrawPart(g, top, 7, 0, width - 14, kCaptionHeight, 9, 0, 1, kCaptionHeight);
            DrawPart(g, top, width - 7, 0, 7, kCaptionHeight, 11, 0, 7, kCaptionHeight);
            Image* sides = SkinImage(L"frame.left.right");
            DrawPart(g, sides, 0, kCaptionHeight, 1, height - bottom - kCaptionHeight, 0, 0, 1, 1);
            DrawPart(g, sides, width - 1, kCaptionHeight, 1, height - bottom - kCaptionHeight, 0, 0, 1, 1);
            if (m_bMainStyle) {
                Image* base = SkinImage(L"frame.bottom");
                const int y = height - kMainBottomBorder;
                DrawPart(g, base, 0, y, 7, 9, 0, 0, 7, 9);
                DrawPart(g, base, 7, y, width - 14, 9, 8, 0, 1, 9);
                DrawPart(g, base, width - 7, y, 8, 9, 8, 0, 8, 9);
            } else {
                Image* base = SkinImage(L"frame.popup.bottom");
                const int y = height - 4;
                DrawPart(g, base, 0, y, 5, 4, 0, 0, 5, 4);
                DrawPart(g, base, 5, y, width - 10, 4, 6, 0, 1, 4);
                DrawPart(g, base, width - 5, y, 6, 4, 5, 0, 6, 4);
            }
            // Back to the defaults, as the buttons and slider are drawn next with the same
            // Graphics.
            g.SetPixelOffsetMode(PixelOffsetModeDefault);
            g.SetInterpolationMode(InterpolationModeDefault);
        }

        const CSize cell = ButtonCell();
        auto drawCell = [&](LPCWSTR key, const CRect& rect, int state) {
            // The state number is the cell's index from the left: state 3 with 30-pixel cells
            // reads from x = 90. The maximise image therefore needs cells up to index 5, all as
            // wide as the close button's.
            DrawPart(g, SkinImage(key), rect.left, rect.top, rect.Width(), rect.Height(), state * cell.cx, 0, cell.cx,
                     cell.cy);
        };
        drawCell(L"frame.close.bt", m_closeRect, m_nCloseState);
        // Follows the boxes leftwards in the order LayoutButtons places them, so that the
        // separator stands 8 pixels left of the last button whichever boxes exist.
        int leftmost = m_closeRect.left;
        if (m_bMaxBox) {
            drawCell(L"frame.max.bt", m_maxRect, m_nMaxState);
            leftmost = m_maxRect.left;
        }
        if (m_bMinBox) {
            drawCell(L"frame.min.bt", m_minRect, m_nMinState);
            leftmost = m_minRect.left;
        }

        if (m_bShowSlider) {
            Image* separator = SkinImage(L"frame.separator.bar");
            const CSize separatorSize = ImageSize(separator);
            DrawPart(g, separator, leftmost - 8, 6, separatorSize.cx, separatorSize.cy, 0, 0, separatorSize.cx,
                     separatorSize.cy);
            Image* bar = SkinImage(L"frame.Slider.bar");
            const CSize barSize = ImageSize(bar);
            // The bar is 3 pixels high and starts 3 above the middle of its rectangle: for top 9
            // and bottom 27 that is 9 + 9 - 3 = 15. The rectangle itself stays taller, which makes
            // the bar easier to hit.
            const int barY = (m_sliderBarRect.bottom - m_sliderBarRect.top) / 2 + m_sliderBarRect.top - 3;
            DrawPart(g, bar, m_sliderBarRect.left, barY, kSliderLength, 3, 0, 0, barSize.cx, barSize.cy);
            Image* thumb = SkinImage(L"frame.slider.Thumb");
            const CSize thumbSize = ImageSize(thumb);
            DrawPart(g, thumb, m_sliderThumbRect.left, m_sliderThumbRect.top, kThumbDrawSize, kThumbDrawSize, 0, 0,
                     thumbSize.cx, thumbSize.cy);
        }

        if (m_pTitleBitmap) {
            g.SetPixelOffsetMode(PixelOffsetModeHalf);
            g.SetInterpolationMode(InterpolationModeNearestNeighbor);
            const REAL w = static_cast<REAL>(m_pTitleBitmap->GetWidth());
            const REAL h = static_cast<REAL>(m_pTitleBitmap->GetHeight());
            // The bitmap is scaled to m_titleRect, so the title keeps its own size only while the
            // rectangle matches it; LayoutButtons restores that match.
            g.DrawImage(m_pTitleBitmap, m_titleRect, 0, 0, w, h, UnitPixel,
                        m_bActive ? nullptr : &m_inactiveTitleAttributes);
        }
    }
    // Leaves the client area out of the copy, so that repainting the frame on hover or a slider
    // move does not wipe what the owner has drawn there. The Graphics has already gone out of
    // scope, so its drawing is finished and the memory DC is free for the copy.
    if (!m_bPaintClient)
        dc.ExcludeClipRect(1, kCaptionHeight, width - 1, height - bottom);
    dc.BitBlt(0, 0, width, height, &memory, 0, 0, SRCCOPY);
    // The canvas must be out of the DC before it is destroyed, because GDI does not delete a
    // bitmap that is still selected.
    memory.SelectObject(previous);
}

// ---- Client area, layout, region, opacity ----

void CSkinFrame::OnNcCalcSize(BOOL calcValidRects, NCCALCSIZE_PARAMS* params) {
    // When calcValidRects is FALSE the message carries a plain RECT and not NCCALCSIZE_PARAMS, so
    // there is nothing to adjust through this pointer.
    if (!HasCaption() || !calcValidRects || !params)
        return;
    const int caption = ::GetSystemMetrics(SM_CYCAPTION);
    const int frameY = ::GetSystemMetrics(SM_CYFRAME);
    const int frameX = ::GetSystemMetrics(SM_CXFRAME);
    // What the default processing takes off afterwards is given back here, so the client area starts below the
    // 29-pixel caption and inside the 1-pixel sides.
    RECT& r = params->rgrc[0];
    // Must run before the default processing. With a 23-pixel system caption and a 4-pixel frame
    // this adds 29 - 4 - 23 = 2, and the 27 pixels taken off afterwards bring the client top to
    // 29. The left edge moves by 1 - 4 = -3 and ends 1 pixel in.
    r.top += kCaptionHeight - frameY - caption;
    r.left += 1 - frameX;
    r.right += frameX - 1;
    r.bottom += frameY - (m_bMainStyle ? kMainBottomBorder : 1);
    RecordBoxes();
}

// Raises the flags but never clears them: a box that is later removed from the style keeps its
// place in the layout until the flag is reset elsewhere.
void CSkinFrame::RecordBoxes() {
    const DWORD style = m_pOwner->GetStyle();
    if (style & WS_MINIMIZEBOX)
        m_bMinBox = true;
    if (style & WS_MAXIMIZEBOX)
        m_bMaxBox = true;
}

void CSkinFrame::PlaceThumb(int centre) {
    const CSize thumb = ImageSize(SkinImage(L"frame.slider.Thumb"));
    // Half the width is rounded down and the right edge is built from the left, so the full image
    // width is kept: a 9-pixel thumb centred on 100 spans 96 to 105.
    m_sliderThumbRect.left = centre - thumb.cx / 2;
    m_sliderThumbRect.right = m_sliderThumbRect.left + thumb.cx;
}

void CSkinFrame::LayoutButtons() {
    if (!HasCaption())
        return;
    CRect window;
    m_pOwner->GetWindowRect(&window);
    const int width = window.Width();
    const CSize cell = ButtonCell();
    // The boxes the style asks for, also when no client calculation has told them yet: the window system may size
    // a window before it asks for one, and the buttons would appear only at a later resize.
    RecordBoxes();
    // Placed from the right edge inwards. With 30 by 20 cells in a 400-pixel window, close spans
    // 365 to 395, maximise 334 to 364 and minimise 303 to 333, one pixel apart. A box that is
    // absent takes no room.
    CRect r(width - cell.cx - kButtonRightMargin, kButtonTop, width - kButtonRightMargin, cell.cy + kButtonTop);
    m_closeRect = r;
    if (m_bMaxBox) {
        r.OffsetRect(-(cell.cx + 1), 0);
        m_maxRect = r;
    }
    if (m_bMinBox) {
        r.OffsetRect(-(cell.cx + 1), 0);
        m_minRect = r;
    }
    if (m_bShowSlider) {
        // Measured from the leftmost button, so the slider moves right when a box is absent. With
        // that button at 303 the bar runs from 248 to 282, and an opacity of 50 centres the thumb
        // on 248 + 34 * 50 / 100 = 265.
        const int left = r.left - kSliderOffset;
        m_sliderBarRect.SetRect(left, kButtonTop + 2, left + kSliderLength, cell.cy + kButtonTop);
        const CSize thumb = ImageSize(SkinImage(L"frame.slider.Thumb"));
        PlaceThumb(left + kSliderLength * m_nOpacity / 100);
        m_sliderThumbRect.top = (m_sliderBarRect.top + m_sliderBarRect.bottom) / 2 - thumb.cy / 2 - 1;
        m_sliderThumbRect.bottom = m_sliderThumbRect.top + thumb.cy;
    }
    if (m_pTitleBitmap) {
        // Brings the rectangle back to the bitmap's own size, so the title is painted unscaled.
        m_titleRect.Width = static_cast<REAL>(m_pTitleBitmap->GetWidth());
        m_titleRect.Height = static_cast<REAL>(m_pTitleBitmap->GetHeight());
    } else {
        m_titleRect.Width = static_cast<REAL>(m_sliderBarRect.left);
    }
    ApplyWindowRegion();
}

void CSkinFrame::ApplyWindowRegion() {
    if (!m_pOwner || !m_pOwner->m_hWnd)
        return;
    CRect window;
    m_pOwner->GetWindowRect(&window);
    const int width = window.Width();
    const int height = window.Height();
    const bool skinColor = CSkinMngr::GetInstance()->m_bUseSkinColor;
    // Corner radius is 7 pixels for the main style with the resource images and 3 otherwise.
    const int diameter = (m_bMainStyle && !skinColor) ? 14 : 6;
    const int half = diameter / 2;

    // The wrapper must hold no region when a new one is created in it. It is normally empty by
    // now, as the last run handed its region to the window.
    m_windowRegion.DeleteObject();
    m_windowRegion.CreateRectRgn(0, 0, width + 1, height + 1);
    // Takes off the part of a corner square that lies outside the corner's circle.
    auto roundCorner = [&](int squareLeft, int squareTop, int circleLeft, int circleTop) {
        CRgn square, circle, outside;
        square.CreateRectRgn(squareLeft, squareTop, squareLeft + half, squareTop + half);
        // Elliptic regions leave out their right and bottom edges, so the box is one larger than the circle.
        circle.CreateEllipticRgn(circleLeft, circleTop, circleLeft + diameter + 1, circleTop + diameter + 1);
        // CombineRgn writes into an existing region, so an empty one is created first to receive
        // the result.
        outside.CreateRectRgn(0, 0, 0, 0);
        outside.CombineRgn(&square, &circle, RGN_DIFF);
        m_windowRegion.CombineRgn(&m_windowRegion, &outside, RGN_DIFF);
    };
    roundCorner(0, 0, 0, 0);
    roundCorner(width - half, 0, width - diameter, 0);
    // Popups with a skin colour keep square bottom corners; the others are rounded on all four.
    if (!skinColor || m_bMainStyle) {
        roundCorner(0, height - half, 0, height - diameter);
        roundCorner(width - half, height - half, width - diameter, height - diameter);
    }
    // The window owns the region from here on.
    m_pOwner->SetWindowRgn(static_cast<HRGN>(m_windowRegion.Detach()), TRUE);
}

void CSkinFrame::ApplyOpacity() {
    if (!m_pOwner || !m_pOwner->m_hWnd)
        return;
    // Expects m_nOpacity within 0 to 100, since a larger value could overflow the byte. An opacity
    // of 50 gives 127; from 9 downwards the result is raised to 25, so the window never fades out
    // completely.
    BYTE alpha = static_cast<BYTE>(m_nOpacity * 255 / 100);
    if (alpha < 25)
        alpha = 25;
    if (alpha > 240) {
        // From an opacity of 95 (alpha 242) the layered style is taken off and the window is fully
        // opaque; 94 gives 239 and stays layered.
        m_pOwner->ModifyStyleEx(WS_EX_LAYERED, 0);
        return;
    }
    if (!(m_pOwner->GetExStyle() & WS_EX_LAYERED))
        m_pOwner->ModifyStyleEx(0, WS_EX_LAYERED);
    // The attributes take effect only on a window that already has the layered style, which is why
    // it is added first.
    m_pOwner->SetLayeredWindowAttributes(0, alpha, LWA_ALPHA);
}

void CSkinFrame::SetSliderFromPoint(CPoint point) {
    const int left = m_sliderBarRect.left;
    const int right = m_sliderBarRect.right;
    if (point.x <= left) {
        m_nOpacity = 0;
    } else if (point.x >= right) {
        m_nOpacity = 100;
    } else {
        // Reached only with the point strictly between the edges, so the divisor cannot be zero,
        // even for an emptied bar. On a bar from 248 to 282, x = 258 gives 1000 / 34 = 29.
        m_nOpacity = (point.x - left) * 100 / (right - left);
    }
    const int centre = left + (right - left) * m_nOpacity / 100;
    const int thumbWidth = ImageSize(SkinImage(L"frame.slider.Thumb")).cx;
    m_sliderThumbRect.left = centre - thumbWidth / 2;
    m_sliderThumbRect.right = centre + thumbWidth / 2;
}

void CSkinFrame::GetMonitorWorkRect(LPRECT rect) {
    if (!rect)
        return;
    CRect result;
    HMONITOR monitor = ::MonitorFromWindow(m_pOwner ? m_pOwner->m_hWnd : nullptr, MONITOR_DEFAULTTONEAREST);
    MONITORINFO info{};
    // GetMonitorInfoW fails unless the structure's size is filled in beforehand.
    info.cbSize = sizeof(info);
    RECT work{};
    bool haveWork = false;
    if (monitor && ::GetMonitorInfoW(monitor, &info)) {
        result = info.rcMonitor;
        work = info.rcWork;
        haveWork = true;
    } else {
        ::GetWindowRect(::GetDesktopWindow(), &result);
    }
    if (HWND taskbar = ::FindWindowW(L"Shell_TrayWnd", nullptr)) {
        CRect bar;
        ::GetWindowRect(taskbar, &bar);
        // The taskbar counts only if it spans exactly this monitor's width: on a 1920 by 1080
        // monitor a 40-pixel bar leaves a bottom of 1040. With monitors side by side, a bar on
        // another one has different edges and takes nothing off.
        if (bar.left == result.left && bar.right == result.right)
            result.bottom -= bar.Height();
    } else if (haveWork) {
        // Desktops without a taskbar window describe their panels by the monitor's work area.
        result = work;
    }
    *rect = result;
}

// ---- Hit testing and caption mouse handling ----

LRESULT CSkinFrame::NcHitTest(CPoint screen) {
    if (!m_pOwner || !m_pOwner->m_hWnd)
        return 0;
    CRect window;
    m_pOwner->GetWindowRect(&window);
    // The stored rectangles are relative to the window while the hit-test point is in screen
    // coordinates, so a copy of each is shifted before the test.
    auto contains = [&](CRect r) {
        r.OffsetRect(window.left, window.top);
        return r.PtInRect(screen) != FALSE;
    };
    // Buttons and slider are tested before the sizing edges, because the close button reaches into
    // the top right corner's 16-pixel grip and would otherwise partly answer as a resize corner.
    if (contains(m_closeRect))
        return HTCLOSE;
    if (contains(m_minRect))
        return HTMINBUTTON;
    if (contains(m_maxRect))
        return HTMAXBUTTON;
    if (contains(m_sliderBarRect))
        return HTSKINSLIDER;
    // The default sizing frame is only as wide as the system's, and the client area comes within a pixel of the
    // sides: the frame answers for its own edges. A maximised or minimised window has none.
    const HWND owner = m_pOwner->m_hWnd;
    if (m_bResizable && (::GetWindowLongW(owner, GWL_STYLE) & WS_THICKFRAME) && !::IsZoomed(owner) &&
        !::IsIconic(owner)) {
        if (const LRESULT sizing = SizingCode(window, screen, m_bMainStyle ? kMainBottomBorder : 1))
            return sizing;
    }
    // For a resizable window the drag band starts below the 7 sizing rows; a fixed one can be
    // dragged from its very top.
    CRect band(window.left + 9, window.top + (m_bResizable ? 7 : 0), window.right - 5, window.top + kCaptionHeight);
    if (band.PtInRect(screen))
        return HTCAPTION;
    return 0;
}

void CSkinFrame::ResetStates() {
    m_nCloseState = 0;
    m_nMinState = 0;
    // At rest the maximise button shows cell 3 in a maximised window and 0 otherwise, so it cannot
    // be reset to a plain 0 like the other two.
    m_nMaxState = RestingMaxState();
}

// Takes a window-relative point and updates the value and the thumb; it does not call ApplyOpacity
// but tells the owner through the posted message. The fixed TRUE lets the mouse handler return it
// directly as "used up".
BOOL CSkinFrame::MoveSlider(CPoint point) {
    SetSliderFromPoint(point);
    m_pOwner->PostMessage(UWM_SKINFRAME_UPDATE, 0, 0);
    PaintFrame();
    return TRUE;
}

BOOL CSkinFrame::PreTranslateMessage(MSG* msg) {
    // Messages for child windows pass through untouched; only those addressed to the owner itself
    // are looked at.
    if (!msg || !m_pOwner || msg->hwnd != m_pOwner->m_hWnd || !HasCaption())
        return FALSE;
    const UINT message = msg->message;
    if (message != WM_NCMOUSEMOVE && message != WM_MOUSEMOVE && message != WM_NCLBUTTONDOWN &&
        message != WM_NCLBUTTONUP && message != WM_LBUTTONUP && message != WM_NCLBUTTONDBLCLK &&
        message != WM_NCMOUSELEAVE) {
        return FALSE;
    }
    CRect window;
    m_pOwner->GetWindowRect(&window);
    // Uses the screen position stored in the message and not lParam, whose meaning differs: client
    // mouse messages carry client coordinates there, non-client ones screen coordinates.
    const CPoint point(msg->pt.x - window.left, msg->pt.y - window.top);
    const bool maximized = IsMaximized();

    switch (message) {
        case WM_NCMOUSEMOVE:
        case WM_MOUSEMOVE: {
            if (message == WM_NCMOUSEMOVE) {
                // A leave request is spent once it has been delivered, so it is renewed on each
                // non-client move. Without WM_NCMOUSELEAVE a button could stay lit after the
                // pointer has gone.
                TRACKMOUSEEVENT track{};
                track.cbSize = sizeof(track);
                track.dwFlags = TME_LEAVE | TME_NONCLIENT;
                track.hwndTrack = m_pOwner->m_hWnd;
                ::TrackMouseEvent(&track);
            }
            if (m_nPressedPart == PRESSED_THUMB && m_bShowSlider)
                return MoveSlider(point);
            // While a button is held down, moving the pointer does not change its look.
            if (m_nPressedPart != PRESSED_NONE)
                return FALSE;
            ResetStates();
            if (!m_sliderBarRect.PtInRect(point)) {
                bool overButton = true;
                if (m_closeRect.PtInRect(point)) {
                    m_nCloseState = 1;
                } else if (m_maxRect.PtInRect(point)) {
                    m_nMaxState = maximized ? 5 : 1;
                } else if (m_minRect.PtInRect(point)) {
                    m_nMinState = 1;
                } else {
                    overButton = false;
                }
                // Moves inside the client area do not repaint the frame, which would otherwise be
                // redrawn for every one of them.
                if (!overButton && message == WM_MOUSEMOVE)
                    return FALSE;
            }
            PaintFrame();
            return FALSE;
        }
        case WM_NCLBUTTONDOWN:
            if (m_closeRect.PtInRect(point)) {
                // The capture makes sure the release reaches this window even if it happens
                // elsewhere. It then arrives as WM_LBUTTONUP, which is why the client messages are
                // handled along with the non-client ones.
                m_pOwner->SetCapture();
                m_nPressedPart = PRESSED_CLOSE;
                m_nCloseState = 2;
            } else if (m_maxRect.PtInRect(point)) {
                m_pOwner->SetCapture();
                m_nPressedPart = PRESSED_MAX;
                m_nMaxState = maximized ? 5 : 2;
            } else if (m_minRect.PtInRect(point)) {
                m_pOwner->SetCapture();
                m_nPressedPart = PRESSED_MIN;
                m_nMinState = 2;
            } else if (m_bShowSlider && m_sliderThumbRect.PtInRect(point)) {
                m_pOwner->SetCapture();
                m_nPressedPart = PRESSED_THUMB;
            } else if (m_bShowSlider && m_sliderBarRect.PtInRect(point)) {
                // A click on the bar beside the thumb jumps there once; no capture is taken, so no
                // drag begins.
                return MoveSlider(point);
            } else {
                m_nPressedPart = PRESSED_NONE;
                // A maximised window cannot be dragged by its caption.
                if (maximized)
                    return TRUE;
                PaintFrame();
                // Left to the default processing, which starts the caption drag or the resize.
                return FALSE;
            }
            PaintFrame();
            // Used up, so the system does not start its own tracking of the caption buttons.
            return TRUE;
        case WM_NCLBUTTONUP:
        case WM_LBUTTONUP: {
            const int pressed = m_nPressedPart;
            if (pressed != PRESSED_NONE)
                ::ReleaseCapture();
            ResetStates();
            if (pressed == PRESSED_THUMB && m_bShowSlider) {
                m_nPressedPart = PRESSED_NONE;
                return MoveSlider(point);
            }
            // A button acts only when released over the button it was pressed on.
            if (pressed == PRESSED_CLOSE && m_closeRect.PtInRect(point)) {
                // Posted and not sent, so the owner handles the close after this call has
                // returned, not while the frame is still working on the click.
                m_pOwner->PostMessage(WM_CLOSE, 0, 0);
            } else if (pressed == PRESSED_MAX && m_maxRect.PtInRect(point)) {
                if (maximized) {
                    m_pOwner->ShowWindow(SW_RESTORE);
                    m_nMaxState = 0;
                } else {
                    m_pOwner->ShowWindow(SW_MAXIMIZE);
                    m_nMaxState = 3;
                }
            } else if (pressed == PRESSED_MIN && m_minRect.PtInRect(point)) {
                m_pOwner->ShowWindow(m_pOwner->IsIconic() ? SW_RESTORE : SW_MINIMIZE);
            }
            // ShowWindow runs the owner's handlers before it returns, so the window is checked
            // again before it is painted.
            if (m_pOwner->m_hWnd)
                PaintFrame();
            m_nPressedPart = PRESSED_NONE;
            return FALSE;
        }
        case WM_NCLBUTTONDBLCLK:
            if (m_sliderBarRect.PtInRect(point))
                return FALSE;
            m_nCloseState = 0;
            m_nMinState = 0;
            // The look the maximise button will have after the default double-click toggle.
            m_nMaxState = maximized ? 0 : 3;
            return FALSE;
        case WM_NCMOUSELEAVE:
            // A pressed button keeps its look when the pointer leaves, as the press is settled
            // only on release.
            if (m_nPressedPart == PRESSED_NONE)
                ResetStates();
            PaintFrame();
            return FALSE;
        default:
            return FALSE;
    }
}
