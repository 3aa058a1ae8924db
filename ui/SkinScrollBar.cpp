/*
 * Replaces a scroll bar's drawing, mouse handling and scroll messages with its own. The SBM_
 * handlers keep range, page and position in m_si; Measure turns them into lengths and PartRect
 * into rectangles, which hit testing and painting share. The mouse does not change nPos: Notify
 * sends WM_VSCROLL or WM_HSCROLL to the parent, which must set the new position on the bar. A
 * press on the thumb starts a drag that ends in FinishDrag; a press on another part steps at once
 * and then repeats by timer until OnLButtonUp.
 */
#include "ui/SkinScrollBar.h"

#include <algorithm>

#include "core/ImageUtils.h"
#include "ui/ResManager.h"
#include "ui/SkinMngr.h"

using namespace Gdiplus;

namespace {

constexpr ARGB kTrackVeil = 0xB4FFFFFF;
// OnPaint indexes this with m_nArrowState, so the order has to match the values of kNormal, kHot
// and kPressed.
constexpr ARGB kArrowColors[] = {0xFF6D6D6D, 0xFF1C97EA, 0xFF4D4D4D};  // normal, hot, pressed
constexpr ARGB kThumbPressedVeil = 0x32000000;
constexpr ARGB kThumbHotVeil = 0x0A000000;
constexpr ARGB kThumbVeil = 0x64FFFFFF;
constexpr ARGB kMarkerColor = 0xFF343434;
constexpr int kThumbCorner = 4;
constexpr int kMarkerHitHeight = 12;
constexpr int kMarkerHeight = 14;
// With these two intervals a held part steps at 0, 500, 600, 700 ms and so on.
constexpr UINT kDelayMs = 500;
constexpr UINT kRepeatMs = 100;

bool IsArrow(int part) {
    return part == CSkinScrollBar::kFirstArrow || part == CSkinScrollBar::kSecondArrow;
}

}  // namespace

BEGIN_MESSAGE_MAP(CSkinScrollBar, CScrollBar)
ON_MESSAGE(SBM_SETSCROLLINFO, OnSetScrollInfo)
ON_MESSAGE(SBM_GETSCROLLINFO, OnGetScrollInfo)
ON_MESSAGE(SBM_SETPOS, OnSetPos)
ON_MESSAGE(SBM_GETPOS, OnGetPos)
ON_MESSAGE(SBM_SETRANGE, OnSetRange)
ON_MESSAGE(SBM_SETRANGEREDRAW, OnSetRangeRedraw)
ON_MESSAGE(SBM_GETRANGE, OnGetRange)
// A bar has no context menu.
ON_MESSAGE(WM_RBUTTONDOWN, OnRightButton)
ON_MESSAGE(WM_RBUTTONUP, OnRightButton)
ON_WM_SIZE()
ON_WM_LBUTTONDOWN()
// A double click counts as a press.
VORBEL_WM(WM_LBUTTONDBLCLK, self->OnLButtonDown(static_cast<UINT>(wParam), VORBEL_POINT_LPARAM); *pResult = 0;
          return true;)
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_MOUSELEAVE()
ON_WM_TIMER()
ON_WM_ERASEBKGND()
ON_WM_PAINT()
END_MESSAGE_MAP()

CSkinScrollBar::CSkinScrollBar() : m_si{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, -1} {}

// Without a window there is no style to read, so the bar counts as horizontal until it is created.
bool CSkinScrollBar::IsVertical() const {
    return m_hWnd && (GetStyle() & SBS_VERT);
}

// Measure and PartRect rely on the cached m_nLength, so GetPartRect, HitTest and OnPaint call this
// first.
void CSkinScrollBar::UpdateLength() {
    CRect client;
    GetClientRect(&client);
    m_nLength = IsVertical() ? client.Height() : client.Width();
}

// The distance from nMin to the last position at which a full page fits: for 0 to 99 with a page
// of 20 it is 80, as 80 to 99 fill the last page. 0 means that the page covers the whole range,
// and Measure then gives no thumb. The 64-bit arithmetic keeps a very wide range from overflowing
// in the subtraction.
int CSkinScrollBar::PositionCount() const {
    const long long range = static_cast<long long>(m_si.nMax) - m_si.nMin;
    const long long count = range - static_cast<long long>(m_si.nPage) + 1;
    return count > 0 ? static_cast<int>(count) : 0;
}

// Works along the bar. With thickness 10, length 120, range 0 to 99, page 20 and position 40, the
// arrows take 10 each, the track 100, the thumb 20 * 100 / 100 = 20, and the offset is (100 - 20)
// * 40 / 80 = 40, provided the minimum thumb length is not above 20.
CSkinScrollBar::Geometry CSkinScrollBar::Measure() const {
    Geometry g;
    const int A = m_nThickness;
    const int L = m_nLength;
    g.arrow = A;
    g.track = L - 2 * A;
    // On a bar too short for two full arrows and a track, the arrows share the length: at
    // thickness 10 and length 15 they take 7 each, and PartRect gives the odd pixel to
    // kTrackAfter.
    if (g.track < 1) {
        g.arrow = L / 2;
        g.track = 0;
    }
    const int s = PositionCount();
    const long long range = static_cast<long long>(m_si.nMax) - m_si.nMin;
    // A track shorter than the minimum leaves the thumb at 0, but the offset below still splits
    // the track for paging. s > 0 means that the page is smaller than range + 1, so the divisor is
    // at least 1.
    if (g.track >= m_nMinThumbLength && s > 0) {
        const long long proportional = static_cast<long long>(m_si.nPage) * g.track / (range + 1);
        g.thumb = static_cast<int>(std::min<long long>(std::max<long long>(m_nMinThumbLength, proportional), g.track));
    }
    if (s == 0) {
        // With nothing to scroll there is no thumb, and the track is split in the middle. The
        // branch also keeps s = 0 out of the division below.
        g.offset = (g.track - g.thumb) / 2;
    } else {
        // During a drag the thumb follows the pointer through nTrackPos, while nPos stays what the
        // parent last set.
        const int position = m_bDragging ? m_si.nTrackPos : m_si.nPos;
        // The scroll messages store a position as given, so it is limited here to keep the thumb
        // inside the track.
        const long long p = std::clamp<long long>(static_cast<long long>(position) - m_si.nMin, 0, s);
        g.offset = static_cast<int>(static_cast<long long>(g.track - g.thumb) * p / s);
    }
    return g;
}

// The end is exclusive, so neighbouring parts share an edge but no pixel. A part without length
// comes back as an empty rectangle, which the callers test for.
CRect CSkinScrollBar::PartRect(const Geometry& g, int part) const {
    int from = 0;
    int to = 0;
    const int thumbStart = g.arrow + g.offset;
    switch (part) {
        case kFirstArrow:
            from = 0, to = g.arrow;
            break;
        case kTrackBefore:
            from = g.arrow, to = thumbStart;
            break;
        case kThumb:
            from = thumbStart, to = thumbStart + g.thumb;
            break;
        case kTrackAfter:
            from = thumbStart + g.thumb, to = m_nLength - g.arrow;
            break;
        case kSecondArrow:
            from = m_nLength - g.arrow, to = m_nLength;
            break;
        default:
            return CRect(0, 0, 0, 0);
    }
    if (to <= from)
        return CRect(0, 0, 0, 0);
    // Across the bar every part is as wide as the bar is thick; a horizontal bar exchanges x and y.
    return IsVertical() ? CRect(0, from, m_nThickness, to) : CRect(from, 0, to, m_nThickness);
}

CRect CSkinScrollBar::GetPartRect(int part) {
    UpdateLength();
    return PartRect(Measure(), part);
}

// Just the coordinate along the bar counts here, so a point beside the bar can still hit a part;
// the PtInRect tests elsewhere check both directions.
int CSkinScrollBar::HitTest(CPoint point) {
    UpdateLength();
    const int along = IsVertical() ? point.y : point.x;
    if (along < 0)
        return kPartNone;
    const Geometry g = Measure();
    for (int part : {kFirstArrow, kTrackBefore, kThumb, kTrackAfter, kSecondArrow}) {
        const CRect r = PartRect(g, part);
        if (r.IsRectEmpty())
            continue;
        const int from = IsVertical() ? r.top : r.left;
        const int to = IsVertical() ? r.bottom : r.right;
        if (along >= from && along < to)
            return part;
    }
    return kPartNone;
}

void CSkinScrollBar::InvalidatePart(int part) {
    const CRect r = GetPartRect(part);
    if (!r.IsRectEmpty())
        InvalidateRect(&r, FALSE);
}

// The position travels in the high word, so just its lower 16 bits arrive: 70000 is received as
// 4464. During a drag the parent can read the full value through SBM_GETSCROLLINFO with
// SIF_TRACKPOS. SendMessage returns after the parent has handled the step, so nPos may have
// changed by then.
void CSkinScrollBar::Notify(int code, int position) {
    ::SendMessage(::GetParent(m_hWnd), IsVertical() ? WM_VSCROLL : WM_HSCROLL,
                  MAKEWPARAM(static_cast<WORD>(code), static_cast<WORD>(position)), reinterpret_cast<LPARAM>(m_hWnd));
}

// ---- Scroll state ----

LRESULT CSkinScrollBar::OnSetScrollInfo(WPARAM wParam, LPARAM lParam) {
    const auto* si = reinterpret_cast<const SCROLLINFO*>(lParam);
    if (si) {
        // Just the fields named in fMask are taken. SIF_TRACKPOS is not among them, as the mouse
        // handlers set the track position.
        if (si->fMask & SIF_PAGE)
            m_si.nPage = si->nPage;
        if (si->fMask & SIF_POS)
            m_si.nPos = si->nPos;
        if (si->fMask & SIF_RANGE) {
            m_si.nMin = si->nMin;
            m_si.nMax = si->nMax;
        }
    }
    // wParam is the redraw flag; without it the new state shows at the next paint.
    if (wParam)
        InvalidateRect(nullptr, FALSE);
    return 1;
}

LRESULT CSkinScrollBar::OnGetScrollInfo(WPARAM, LPARAM lParam) {
    auto* si = reinterpret_cast<SCROLLINFO*>(lParam);
    if (!si)
        return 0;
    if (si->fMask & SIF_PAGE)
        si->nPage = m_si.nPage;
    if (si->fMask & SIF_POS)
        si->nPos = m_si.nPos;
    // Holds the dragged position until the SB_THUMBPOSITION notification is over, and -1
    // otherwise.
    if (si->fMask & SIF_TRACKPOS)
        si->nTrackPos = m_si.nTrackPos;
    if (si->fMask & SIF_RANGE) {
        si->nMin = m_si.nMin;
        si->nMax = m_si.nMax;
    }
    return 1;
}

LRESULT CSkinScrollBar::OnSetPos(WPARAM wParam, LPARAM lParam) {
    const int old = m_si.nPos;
    m_si.nPos = static_cast<int>(wParam);
    if (lParam)
        InvalidateRect(nullptr, FALSE);
    return old;
}

LRESULT CSkinScrollBar::OnGetPos(WPARAM, LPARAM) {
    return m_si.nPos;
}

// Stores the new limits without repainting or changing nPos; Measure limits a position that now
// lies outside them.
LRESULT CSkinScrollBar::OnSetRange(WPARAM wParam, LPARAM lParam) {
    m_si.nMin = static_cast<int>(wParam);
    m_si.nMax = static_cast<int>(lParam);
    return 0;
}

LRESULT CSkinScrollBar::OnSetRangeRedraw(WPARAM wParam, LPARAM lParam) {
    OnSetRange(wParam, lParam);
    InvalidateRect(nullptr, FALSE);
    return 0;
}

LRESULT CSkinScrollBar::OnGetRange(WPARAM wParam, LPARAM lParam) {
    if (wParam)
        *reinterpret_cast<int*>(wParam) = m_si.nMin;
    if (lParam)
        *reinterpret_cast<int*>(lParam) = m_si.nMax;
    return 0;
}

LRESULT CSkinScrollBar::OnRightButton(WPARAM, LPARAM) {
    return 1;
}

void CSkinScrollBar::OnSize(UINT type, int cx, int cy) {
    CScrollBar::OnSize(type, cx, cy);
    UpdateLength();
}

// ---- Mouse ----

void CSkinScrollBar::OnLButtonDown(UINT, CPoint point) {
    ::SendMessage(::GetParent(m_hWnd), UWM_SKINSCROLL_CLICK, 0, 0);
    // The parent handles the click message before SendMessage returns, and may have destroyed this
    // window in doing so.
    if (!m_hWnd)
        return;
    const int part = HitTest(point);
    // The thumb is tested before the markers, so a marker that lies under it cannot be pressed.
    if (part == kThumb) {
        SetCapture();
        m_ptDragStart = point;
        // Both values start at nPos, so a click without movement ends in a notification for an
        // unchanged position.
        m_si.nTrackPos = m_si.nPos;
        m_nDragStartPos = m_si.nPos;
        m_bDragging = true;
        m_nThumbState = kPressed;
        InvalidatePart(kThumb);
        return;
    }
    // Markers lie on the track, so they are tried before paging. A press on one jumps and starts
    // no repeat: no capture is taken and no pressed part is set.
    if (IsVertical() && m_pMarkers) {
        for (INT_PTR i = 0; i < m_pMarkers->GetSize(); ++i) {
            const tagScrollIndexMarker& marker = m_pMarkers->GetAt(i);
            // The hit area is 12 pixels high, counted from nY: a marker at 40 takes presses from
            // 40 to 51.
            if (point.x >= 1 && point.x <= m_nThickness - 4 && point.y >= marker.nY &&
                point.y < marker.nY + kMarkerHitHeight) {
                CWnd* wrapper = GetParent();
                SCROLLINFO si{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, marker.nPos, 0};
                // The position is set before the message goes out, so the handler runs with it
                // already in place.
                wrapper->SetScrollInfo(SB_VERT, &si, TRUE);
                wrapper->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_SKIN_JUMPTOBAR, 0), reinterpret_cast<LPARAM>(m_hWnd));
                return;
            }
        }
    }
    if (part == kPartNone)
        return;
    // The bar holds the mouse while a part is pressed, so a release anywhere ends the repeat.
    SetCapture();
    m_nPressedPart = part;
    // The part's value is itself the scroll code, so the part constants must stay equal to the
    // codes the parent expects. This first step comes with the press; the timers add the later
    // ones.
    Notify(part);
    SetTimer(kDelayTimer, kDelayMs, nullptr);
    m_bPointerOutside = false;
    if (IsArrow(part)) {
        m_nArrowState = kPressed;
        InvalidatePart(part);
    }
}

void CSkinScrollBar::OnTimer(UINT_PTR id) {
    if (id == kDelayTimer) {
        // The delay timer fires once and hands over to the faster one. Repeat is called here
        // directly, or the second step would come after 600 ms instead of 500.
        KillTimer(kDelayTimer);
        SetTimer(kRepeatTimer, kRepeatMs, nullptr);
        m_bAutoRepeat = true;
        Repeat();
    } else if (id == kRepeatTimer) {
        Repeat();
    } else {
        CScrollBar::OnTimer(id);
    }
}

void CSkinScrollBar::StopRepeat() {
    KillTimer(kRepeatTimer);
    KillTimer(kDelayTimer);
    m_bAutoRepeat = false;
}

void CSkinScrollBar::Repeat() {
    // While the pointer is off the pressed part the ticks pass without a step, but the timers run
    // on, so moving back resumes the repeat.
    if (m_bPointerOutside || m_nPressedPart == kPartNone)
        return;
    switch (m_nPressedPart) {
        case kFirstArrow:
            // Relies on the parent having set nPos in answer to the earlier steps. Without that
            // the limit is not reached and the repeat goes on until the release.
            if (m_si.nPos <= m_si.nMin) {
                StopRepeat();
                return;
            }
            break;
        case kSecondArrow:
            // The last position a page can start at, not the range's end, is where a list stops.
            if (m_si.nPos >= m_si.nMin + PositionCount()) {
                StopRepeat();
                return;
            }
            break;
        default: {
            // Paging stops once the thumb has reached the pointer. The cursor is asked for because
            // OnTimer gets no mouse position, and the thumb can move under a resting pointer.
            POINT cursor;
            ::GetCursorPos(&cursor);
            ScreenToClient(&cursor);
            if (GetPartRect(kThumb).PtInRect(cursor)) {
                StopRepeat();
                return;
            }
            break;
        }
    }
    Notify(m_nPressedPart);
}

void CSkinScrollBar::OnMouseMove(UINT, CPoint point) {
    // Another window can take the capture during a drag, and the button release may then not
    // arrive here, so the next move ends the drag.
    if (m_bDragging && ::GetCapture() != m_hWnd) {
        FinishDrag(point);
        return;
    }
    if (!m_bMouseInside) {
        // A TME_LEAVE request is good for one WM_MOUSELEAVE, so it is made again at the first move
        // after the pointer has left.
        TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 0};
        ::TrackMouseEvent(&track);
        m_bMouseInside = true;
        InvalidateRect(nullptr, FALSE);
    }
    if (m_bDragging) {
        const Geometry g = Measure();
        const int s = PositionCount();
        // Measured from the press and not from the last move, so rounding does not add up. With a
        // track of 100, a thumb of 20 and s = 160, a free pixel stands for 2 positions: 15 pixels
        // from position 40 give 70.
        const int delta = IsVertical() ? point.y - m_ptDragStart.y : point.x - m_ptDragStart.x;
        const int room = g.track - g.thumb;
        const long long moved = room == 0 ? 0 : static_cast<long long>(delta) * s / room;
        const int position = static_cast<int>(std::clamp<long long>(m_nDragStartPos + moved, m_si.nMin, m_si.nMin + s));
        if (position != m_si.nTrackPos) {
            m_si.nTrackPos = position;
            m_nThumbState = kPressed;
            InvalidateRect(nullptr, FALSE);
            // Paints the thumb before the parent is told, so it keeps up with the pointer even
            // when the parent's scrolling takes long.
            UpdateWindow();
            Notify(SB_THUMBTRACK, position);
        }
        return;
    }
    if (m_nPressedPart != kPartNone) {
        // Repeat reads this flag to pause. The return below leaves the hover state alone until the
        // part is released.
        m_bPointerOutside = !GetPartRect(m_nPressedPart).PtInRect(point);
        if (IsArrow(m_nPressedPart)) {
            m_nArrowState = m_bPointerOutside ? kNormal : kPressed;
            InvalidatePart(m_nPressedPart);
        }
        return;
    }
    const int part = HitTest(point);
    if (part == m_nHoverPart)
        return;
    // The track has no hot look, so just the arrows and the thumb need a repaint. The old part is
    // reset first because both arrows share m_nArrowState: going straight from one arrow to the
    // other must end in kHot.
    if (IsArrow(m_nHoverPart) || m_nHoverPart == kThumb) {
        if (m_nHoverPart == kThumb)
            m_nThumbState = kNormal;
        else
            m_nArrowState = kNormal;
        InvalidatePart(m_nHoverPart);
    }
    m_nHoverPart = part;
    if (IsArrow(part) || part == kThumb) {
        if (part == kThumb)
            m_nThumbState = kHot;
        else
            m_nArrowState = kHot;
        InvalidatePart(part);
    }
}

void CSkinScrollBar::FinishDrag(CPoint point) {
    // Cleared before the notification, so a repaint caused by the parent places the thumb by nPos
    // again.
    m_bDragging = false;
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
    const int position = m_si.nTrackPos;
    // nTrackPos is still set at this point for a parent that asks for the full position. The bar
    // does not take the position over itself: unless the parent sets it, the thumb goes back to
    // nPos.
    Notify(SB_THUMBPOSITION, position);
    m_si.nTrackPos = -1;
    m_nThumbState = GetPartRect(kThumb).PtInRect(point) ? kHot : kNormal;
    InvalidateRect(nullptr, FALSE);
}

void CSkinScrollBar::OnLButtonUp(UINT, CPoint point) {
    if (m_bDragging) {
        FinishDrag(point);
        return;
    }
    if (m_nPressedPart != kPartNone) {
        StopRepeat();
        if (IsArrow(m_nPressedPart)) {
            m_nArrowState = kHot;
            InvalidatePart(m_nPressedPart);
        }
        m_nPressedPart = kPartNone;
        // Released just when it is still held here, so that a capture taken by another window is
        // left alone.
        if (::GetCapture() == m_hWnd)
            ::ReleaseCapture();
    }
}

void CSkinScrollBar::OnMouseLeave() {
    m_bMouseInside = false;
    m_nHoverPart = kPartNone;
    // A held arrow and a dragged thumb keep their look when the pointer leaves.
    if (m_nPressedPart == kPartNone)
        m_nArrowState = kNormal;
    if (!m_bDragging)
        m_nThumbState = kNormal;
    InvalidateRect(nullptr, FALSE);
}

// ---- Painting ----

BOOL CSkinScrollBar::OnEraseBkgnd(CDC*) {
    // Reports the background as erased, since OnPaint copies a finished picture over the client
    // area and erasing first would flicker.
    return TRUE;
}

void CSkinScrollBar::OnPaint() {
    CPaintDC dc(this);
    UpdateLength();
    CRect client;
    GetClientRect(&client);
    // CPaintDC has already validated the window, so returning here does not bring WM_PAINT back
    // again.
    if (client.IsRectEmpty())
        return;
    CDC memDC;
    memDC.CreateCompatibleDC(&dc);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&dc, client.Width(), client.Height());
    CBitmap* oldBitmap = memDC.SelectObject(&bitmap);
    {
        // The Graphics object ends with this block, before BitBlt reads the bitmap through plain
        // GDI.
        Graphics graphics(memDC.GetSafeHdc());
        const CSkinMngr* skin = CSkinMngr::GetInstance();
        const ARGB skinColor = skin->m_skinColor;
        SolidBrush skinBrush{Color(skinColor)};
        SolidBrush veil{Color(kTrackVeil)};
        const Geometry g = Measure();
        const bool vertical = IsVertical();
        // Lays white of alpha 180 over the skin colour: 0xABABAB, 171 per channel, comes out at
        // about 230.
        auto tint = [&](const CRect& r) {
            if (r.IsRectEmpty())
                return;
            graphics.FillRectangle(&skinBrush, r.left, r.top, r.Width(), r.Height());
            graphics.FillRectangle(&veil, r.left, r.top, r.Width(), r.Height());
        };
        // The thumb's rectangle is tinted like the track, because the rounded box drawn later
        // leaves its corners and margins open.
        for (int part : {kFirstArrow, kSecondArrow, kTrackBefore, kTrackAfter, kThumb})
            tint(PartRect(g, part));
        // The parts meet edge to edge; only the arrows, the thumb and the letters are smoothed.
        graphics.SetSmoothingMode(SmoothingModeAntiAlias);

        if (m_bMouseInside) {
            for (int part : {kFirstArrow, kSecondArrow}) {
                const CRect r = PartRect(g, part);
                if (r.IsRectEmpty())
                    continue;
                // The arrow state shows on the arrow the pointer is on or pressing.
                const bool active = part == m_nHoverPart || part == m_nPressedPart;
                SolidBrush arrowBrush{Color(kArrowColors[active ? m_nArrowState : kNormal])};
                const int cx = (r.left + r.right) / 2;
                const int cy = (r.top + r.bottom) / 2;
                // Offsets along the bar (a) and across it (b) for an arrow pointing to the bar's start.
                const int along[3] = {-2, 3, 3};
                const int across[3] = {0, -4, 4};
                Point points[3];
                for (int i = 0; i < 3; ++i) {
                    // The second arrow is mirrored and moved by one, so both reach from -2 to 3
                    // around the centre: with cy = 5 the first has its tip at 3 and its base at 8,
                    // the second its tip at 8 and its base at 3.
                    const int a = part == kFirstArrow ? along[i] : -along[i] + 1;
                    points[i] = vertical ? Point(cx + across[i], cy + a) : Point(cx + a, cy + across[i]);
                }
                graphics.FillPolygon(&arrowBrush, points, 3);
            }
        }

        if (g.thumb > 0) {
            const CRect r = PartRect(g, kThumb);
            // Leaves 1 pixel free at each end of the thumb and 2 on each side.
            const REAL along = static_cast<REAL>(vertical ? r.top : r.left) + 1;
            const REAL length = static_cast<REAL>(g.thumb - 2);
            const REAL width = static_cast<REAL>(m_nThickness - 4);
            const REAL x = vertical ? 2 : along;
            const REAL y = vertical ? along : 2;
            const REAL w = vertical ? width : length;
            const REAL h = vertical ? length : width;
            FillRoundRect(&graphics, &skinBrush, x, y, w, h, kThumbCorner);
            // At rest a white veil makes the thumb paler. With the pointer anywhere on the bar it
            // gets a faint black one, alpha 10, and while pressed a stronger one, alpha 50.
            ARGB overlay = kThumbVeil;
            if (m_nThumbState == kPressed)
                overlay = kThumbPressedVeil;
            else if (m_nThumbState == kHot || m_bMouseInside)
                overlay = kThumbHotVeil;
            SolidBrush overlayBrush{Color(overlay)};
            FillRoundRect(&graphics, &overlayBrush, x, y, w, h, kThumbCorner);
        }

        if (vertical && m_bMouseInside && m_pMarkers && m_pMarkers->GetSize() > 0) {
            // Inverts the three colour channels and forces full opacity, so the letters contrast
            // with most skins: 0xABABAB gives 0x545454. They are drawn last and so lie over the
            // thumb.
            const ARGB inverse = 0xFF000000 | (~skinColor & 0x00FFFFFF);
            SolidBrush letterBrush{Color(skin->m_bUseSkinColor ? inverse : kMarkerColor)};
            Font* font = CResManager::GetGlobalGdipFont(L"dotum.9");
            StringFormat format;
            format.SetAlignment(StringAlignmentNear);
            for (INT_PTR i = 0; i < m_pMarkers->GetSize(); ++i) {
                const tagScrollIndexMarker& marker = m_pMarkers->GetAt(i);
                const wchar_t letter[2] = {marker.chLetter, 0};
                graphics.DrawString(
                    letter, 1, font,
                    RectF(2, static_cast<REAL>(marker.nY), static_cast<REAL>(m_nThickness - 4), kMarkerHeight), &format,
                    &letterBrush);
            }
        }
    }
    dc.BitBlt(0, 0, client.Width(), client.Height(), &memDC, 0, 0, SRCCOPY);
    memDC.SelectObject(oldBitmap);
}
