// The default window procedure: what a window does with a message its own procedure leaves alone.
#include <QPainter>

#include <algorithm>
#include <cwchar>
#include <map>
#include <utility>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiInternal.h"
#include "platform/windows/Imm.h"
#include "platform/windows/WinUser.h"
#include "platform/windows/WindowInternal.h"
#include "platform/windows/WindowWidgets.h"

using namespace platform::detail;

namespace platform::detail {
namespace {

// WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME together, so both must be set. A plain
// non-zero test would see a caption on a window that has just a border.
bool HasCaption(DWORD style) { return (style & WS_CAPTION) == WS_CAPTION; }

HWND g_ncClosePressed = nullptr;  // the window whose default close box the left button went down on

// The first match wins and widths do not add up. A captioned window without a sizing frame gets
// the dialog frame width, since WS_CAPTION includes WS_DLGFRAME.
int BorderWidth(const WindowRecord* rec) {
    if (rec->style & WS_THICKFRAME) return GetSystemMetrics(SM_CXFRAME);
    if ((rec->style & WS_DLGFRAME) || (rec->exStyle & WS_EX_DLGMODALFRAME)) return GetSystemMetrics(SM_CXDLGFRAME);
    if (rec->style & WS_BORDER) return GetSystemMetrics(SM_CXBORDER);
    return 0;
}

// Unlike the border kinds, the two edge styles add up when both are set.
int EdgeWidth(const WindowRecord* rec) {
    int w = 0;
    if (rec->exStyle & WS_EX_CLIENTEDGE) w += GetSystemMetrics(SM_CXEDGE);
    if (rec->exStyle & WS_EX_STATICEDGE) w += GetSystemMetrics(SM_CXBORDER);
    return w;
}

QColor SysQColor(int index) {
    COLORREF c = GetSysColor(index);
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// Finds the colour behind a brush handle. When isNull comes back true the returned colour is
// invalid and must not be used.
QColor BrushColor(HBRUSH brush, bool* isNull) {
    *isNull = false;
    auto value = reinterpret_cast<std::uintptr_t>(brush);
    // A class background may be a system colour index plus one instead of a real handle: 6 stands
    // for index 5, COLOR_WINDOW. Such small values must be caught before BrushOf treats them as an
    // object.
    if (value > 0 && value <= 31) return SysQColor(static_cast<int>(value - 1));
    GdiBrush* b = BrushOf(brush);
    if (!b || b->style == 1 /* BS_NULL */) {
        *isNull = true;
        return QColor();
    }
    return QColor(GetRValue(b->color), GetGValue(b->color), GetBValue(b->color));
}

// Returns 0 when there is no parent to ask, which callers read the same way as a parent that did
// not handle the message.
LRESULT SendToParent(WindowRecord* rec, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!(rec->style & WS_CHILD) || !rec->parent) return 0;
    return SendMessageW(rec->parent, message, wParam, lParam);
}

}  // namespace

// Shrinks a window rectangle in place to its client rectangle. It moves edges by offsets alone, so
// it works in whichever coordinates the rectangle uses. AdjustWindowRectEx reverses the border and
// caption part and has to stay in step with it.
void DefaultNcCalcSize(WindowRecord* rec, RECT* r) {
    int border = BorderWidth(rec) + EdgeWidth(rec);
    r->left += border;
    r->right -= border;
    r->top += border;
    r->bottom -= border;
    if (HasCaption(rec->style)) r->top += GetSystemMetrics(SM_CYCAPTION);
    // A window backed by a control loses no client space to scroll bars here.
    if ((rec->style & WS_VSCROLL) && !rec->control) {
        if (rec->exStyle & WS_EX_LEFTSCROLLBAR) {
            r->left += GetSystemMetrics(SM_CXVSCROLL);
        } else {
            r->right -= GetSystemMetrics(SM_CXVSCROLL);
        }
    }
    if ((rec->style & WS_HSCROLL) && !rec->control) r->bottom -= GetSystemMetrics(SM_CYHSCROLL);
    // A window smaller than its frame ends up with an empty client area instead of an inverted
    // one.
    if (r->right < r->left) r->right = r->left;
    if (r->bottom < r->top) r->bottom = r->top;
}

// Works from the inside out: client area, scroll bars, sizing frame, caption, and HTBORDER for
// what remains. The screen point is first made relative to the window's corner, the origin that
// rec->client and the region use.
LRESULT DefaultNcHitTest(WindowRecord* rec, POINT screen) {
    RECT wr;
    GetWindowRect(rec->handle, &wr);
    QPoint p(screen.x - wr.left, screen.y - wr.top);
    int w = wr.right - wr.left;
    int h = wr.bottom - wr.top;
    if (p.x() < 0 || p.y() < 0 || p.x() >= w || p.y() >= h) return HTNOWHERE;
    if (rec->region && !rec->region->contains(p)) return HTNOWHERE;
    QRect client(rec->client.left, rec->client.top, rec->client.right - rec->client.left,
                 rec->client.bottom - rec->client.top);
    if (client.contains(p)) return HTCLIENT;
    if ((rec->style & WS_VSCROLL) && p.y() >= client.top() && p.y() < client.bottom()) {
        // QRect::right() is the last column inside the rectangle, hence the + 1: with left 0 and
        // width 100 it is 99, so a 17 pixel bar ends at column 116.
        if (p.x() >= client.right() && p.x() < client.right() + GetSystemMetrics(SM_CXVSCROLL) + 1) return HTVSCROLL;
    }
    if ((rec->style & WS_HSCROLL) && p.x() >= client.left() && p.x() < client.right()) {
        if (p.y() >= client.bottom()) return HTHSCROLL;
    }
    if (rec->style & WS_THICKFRAME) {
        int frame = GetSystemMetrics(SM_CXFRAME);
        // Corners reach further along the edges than the frame is thick, which makes them easier
        // to grab. With a frame of 4 and a caption of 20, a point at (10, 2) is on the top edge
        // and within 24 of the left, so it counts as top left.
        int corner = GetSystemMetrics(SM_CYCAPTION) + frame;
        bool left = p.x() < frame, right = p.x() >= w - frame, top = p.y() < frame, bottom = p.y() >= h - frame;
        bool nearLeft = p.x() < corner, nearRight = p.x() >= w - corner;
        bool nearTop = p.y() < corner, nearBottom = p.y() >= h - corner;
        // Corners come before sides, because a corner point also satisfies a side test.
        if ((top && nearLeft) || (left && nearTop)) return HTTOPLEFT;
        if ((top && nearRight) || (right && nearTop)) return HTTOPRIGHT;
        if ((bottom && nearLeft) || (left && nearBottom)) return HTBOTTOMLEFT;
        if ((bottom && nearRight) || (right && nearBottom)) return HTBOTTOMRIGHT;
        if (left) return HTLEFT;
        if (right) return HTRIGHT;
        if (top) return HTTOP;
        if (bottom) return HTBOTTOM;
    }
    if (HasCaption(rec->style)) {
        int border = BorderWidth(rec);
        int captionTop = border;
        int captionBottom = border + GetSystemMetrics(SM_CYCAPTION);
        if (p.y() >= captionTop && p.y() < captionBottom) {
            int button = GetSystemMetrics(SM_CYCAPTION);
            // The close box is a square as wide as the caption is high, at the right end.
            // DefaultNcPaint draws it in the same place, so change both together.
            if ((rec->style & WS_SYSMENU) && p.x() >= w - border - button) return HTCLOSE;
            return HTCAPTION;
        }
    }
    return HTBORDER;
}

// Draws frame, caption and scroll bar areas into the window's surface, in window coordinates. It
// does not put them on screen; the WM_NCPAINT case asks for that afterwards.
void DefaultNcPaint(WindowRecord* rec) {
    if (rec->messageOnly || rec->surface.isNull()) return;
    QRect client(rec->client.left, rec->client.top, rec->client.right - rec->client.left,
                 rec->client.bottom - rec->client.top);
    QRect whole = rec->surface.rect();
    if (client == whole) return;
    // Qt allows one active painter per device, so a painter still open on this surface has to end
    // before the next line starts another.
    EndPainter(&rec->surface);
    QPainter p(&rec->surface);
    // Clipping out the client area lets the fills below cover the whole window without wiping what
    // the client has drawn.
    p.setClipRegion(QRegion(whole) - QRegion(client));
    // A child takes its colours from whether its top-level window is active.
    bool active = GetActiveWindow() == TopLevelOf(rec->handle);
    p.fillRect(whole, SysQColor(COLOR_BTNFACE));
    if (rec->exStyle & WS_EX_CLIENTEDGE) {
        p.setPen(SysQColor(COLOR_BTNSHADOW));
        // drawRect with a one pixel pen covers one column and row more than the rectangle's size,
        // so this outline lies just outside the client area on all four sides.
        p.drawRect(client.adjusted(-1, -1, 0, 0));
    }
    if (rec->style & (WS_BORDER | WS_THICKFRAME | WS_DLGFRAME)) {
        p.setPen(SysQColor(active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER).darker(160));
        // Taking one off width and height keeps the right and bottom lines on the surface: at
        // width 200 they would otherwise fall on column 200, past the last one, 199.
        p.drawRect(whole.adjusted(0, 0, -1, -1));
    }
    if (HasCaption(rec->style)) {
        int border = BorderWidth(rec);
        QRect caption(border, border, whole.width() - 2 * border, GetSystemMetrics(SM_CYCAPTION));
        p.fillRect(caption, SysQColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
        p.setPen(SysQColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
        // The text starts 6 pixels in and stops one caption height before the right end, which
        // leaves room for the close box.
        p.drawText(caption.adjusted(6, 0, -caption.height(), 0), Qt::AlignVCenter | Qt::AlignLeft,
                   QString::fromStdWString(rec->text));
        if (rec->style & WS_SYSMENU) {
            // right() is inclusive, so the + 1 makes the square end exactly on the caption's last
            // column.
            QRect close(caption.right() - caption.height() + 1, caption.top(), caption.height(), caption.height());
            p.drawLine(close.adjusted(7, 7, -7, -7).topLeft(), close.adjusted(7, 7, -7, -7).bottomRight());
            p.drawLine(close.adjusted(7, 7, -7, -7).topRight(), close.adjusted(7, 7, -7, -7).bottomLeft());
        }
    }
    if (rec->style & WS_VSCROLL) {
        // The left bar starts its full width before the client area, and the right bar starts one
        // column after the client's last.
        int x = rec->exStyle & WS_EX_LEFTSCROLLBAR ? client.left() - GetSystemMetrics(SM_CXVSCROLL) : client.right() + 1;
        p.fillRect(QRect(x, client.top(), GetSystemMetrics(SM_CXVSCROLL), client.height()), SysQColor(COLOR_SCROLLBAR));
    }
    if (rec->style & WS_HSCROLL) {
        p.fillRect(QRect(client.left(), client.bottom() + 1, client.width(), GetSystemMetrics(SM_CYHSCROLL)),
                   SysQColor(COLOR_SCROLLBAR));
    }
}

void FillDcRect(HDC dc, const RECT& rect, HBRUSH brush) { ::FillRect(dc, &rect, brush); }

// Returns a shared font for a face and point size, creating it on first request. Later requests
// get the same handle, so callers must not treat it as their own.
HFONT DialogFont(const std::wstring& face, int points) {
    // The map is allocated and never destroyed, so it stays usable while other static objects are
    // torn down at exit.
    static auto& fonts = *new std::map<std::pair<std::wstring, int>, HFONT>();
    auto key = std::make_pair(face, points);
    auto it = fonts.find(key);
    if (it != fonts.end()) return it->second;
    LOGFONTW lf{};
    // Converts points to pixels at 96 dpi, with 36 added to round to the nearest: 11 points give
    // (1056 + 36) / 72 = 15. The minus sign asks for character height, not cell height.
    lf.lfHeight = -(points * 96 + 36) / 72;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    std::wstring name = face.empty() ? L"dotum" : face;
    // The name field holds 32 characters. Copying at most 31 into the zeroed structure leaves the
    // terminator in place.
    std::wcsncpy(lf.lfFaceName, name.c_str(), 31);
    HFONT font = CreateFontIndirectW(&lf);
    if (font) font->stock = true;
    fonts[key] = font;
    return font;
}

}  // namespace platform::detail

// Grows a client rectangle to the window rectangle that would hold it. Scroll bars are not
// counted, so a caller using WS_VSCROLL or WS_HSCROLL has to add their size.
BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle) {
    if (!rect) return FALSE;
    // The same frame the default non-client handling gives such a window.
    WindowRecord probe;
    probe.style = style;
    probe.exStyle = exStyle;
    const int border = BorderWidth(&probe) + EdgeWidth(&probe);
    rect->left -= border;
    rect->top -= border;
    rect->right += border;
    rect->bottom += border;
    if (HasCaption(style)) rect->top -= GetSystemMetrics(SM_CYCAPTION);
    // Menu height comes from the flag, as the style does not tell whether a window has a menu.
    if (menu) rect->top -= GetSystemMetrics(SM_CYMENU);
    return TRUE;
}

// Handles messages by acting on the window record and often by sending further messages, which a
// window's own procedure can intercept. An unknown window or unlisted message yields 0.
LRESULT DefWindowProcW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Dropped files that nobody took are freed here.
    if (message == WM_DROPFILES) {
        // This comes before the window lookup so that the drop data is released even when the
        // window no longer exists.
        DragFinish(reinterpret_cast<HDROP>(wParam));
        return 0;
    }
    WindowRecord* rec = Find(hwnd);
    if (!rec) return 0;
    switch (message) {
        case WM_NCCREATE: {
            auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
            // The name can be a resource number instead of a pointer, and reading that as text
            // would fail.
            if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) rec->text = cs->lpszName;
            // FALSE here would cancel the creation of the window.
            return TRUE;
        }
        case WM_SETICON: {
            HICON& slot = wParam == ICON_BIG ? rec->bigIcon : rec->smallIcon;
            // The old icon goes back to the sender, who may need to destroy it.
            const HICON previous = std::exchange(slot, reinterpret_cast<HICON>(lParam));
            ApplyWindowIcon(rec);
            return reinterpret_cast<LRESULT>(previous);
        }
        case WM_GETICON:
            if (wParam == ICON_BIG)
                return reinterpret_cast<LRESULT>(rec->bigIcon);
            // ICON_SMALL2: the small icon, or the big one where there is none.
            if (wParam == ICON_SMALL2 && !rec->smallIcon)
                return reinterpret_cast<LRESULT>(rec->bigIcon);
            return reinterpret_cast<LRESULT>(rec->smallIcon);
        case WM_NCCALCSIZE: {
            // With wParam set, lParam points to a larger structure whose first rectangle is the
            // window's; otherwise it is a plain RECT. Either one goes in as the window rectangle
            // and comes out as the client rectangle.
            RECT* r = wParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0] : reinterpret_cast<RECT*>(lParam);
            DefaultNcCalcSize(rec, r);
            return 0;
        }
        case WM_NCHITTEST:
            // These macros keep the sign, which matters on a monitor left of or above the primary
            // one, where screen coordinates are negative.
            return DefaultNcHitTest(rec, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        case WM_NCPAINT:
            DefaultNcPaint(rec);
            if (rec->frame) rec->frame->update();
            return 0;
        case WM_NCACTIVATE:
            InvalidateNonClient(rec);
            return TRUE;
        case WM_ACTIVATE:
            // The high word is non-zero for a minimized window, which should not take the focus.
            if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam) && IsTopLevel(rec)) {
                // The remembered child may have been destroyed or moved to another parent since,
                // so it must still be a descendant; otherwise the window itself gets the focus.
                HWND restore = rec->focusChild && IsChild(hwnd, rec->focusChild) ? rec->focusChild : hwnd;
                SetFocus(restore);
            }
            return 0;
        case WM_MOUSEACTIVATE:
            if (rec->style & WS_CHILD) {
                // The parent decides first, and a non-zero answer from it is final.
                LRESULT r = SendToParent(rec, message, wParam, lParam);
                if (r) return r;
            }
            return MA_ACTIVATE;
        case WM_SETCURSOR: {
            if (rec->style & WS_CHILD) {
                if (SendToParent(rec, message, wParam, lParam)) return TRUE;
            }
            // A top-level window asked on behalf of a child declines, so the child goes on to set
            // its own cursor.
            if (reinterpret_cast<HWND>(wParam) != hwnd && !(rec->style & WS_CHILD)) return FALSE;
            // The hit code is a signed 16-bit value, and some codes, such as HTTRANSPARENT, are
            // negative.
            int hit = static_cast<short>(LOWORD(lParam));
            LPCWSTR shape = IDC_ARROW;
            switch (hit) {
                case HTCLIENT:
                    if (rec->cls && rec->cls->cursor) {
                        SetCursor(rec->cls->cursor);
                        return TRUE;
                    }
                    break;
                case HTLEFT:
                case HTRIGHT: shape = IDC_SIZEWE; break;
                case HTTOP:
                case HTBOTTOM: shape = IDC_SIZENS; break;
                case HTTOPLEFT:
                case HTBOTTOMRIGHT: shape = IDC_SIZENWSE; break;
                case HTTOPRIGHT:
                case HTBOTTOMLEFT: shape = IDC_SIZENESW; break;
                default: break;
            }
            SetCursor(LoadCursorW(nullptr, shape));
            return TRUE;
        }
        case WM_ERASEBKGND: {
            HBRUSH brush = rec->cls ? rec->cls->background : nullptr;
            // Returning 0 reports that the background was not erased; a missing or null class
            // brush ends that way.
            if (!brush) return 0;
            bool isNull = false;
            BrushColor(brush, &isNull);
            if (isNull) return 0;
            HDC dc = reinterpret_cast<HDC>(wParam);
            if (!dc || !dc->target) return 0;
            FillDcRect(dc, RECT{0, 0, rec->client.right - rec->client.left, rec->client.bottom - rec->client.top},
                       brush);
            return 1;
        }
        case WM_PAINT: {
            PAINTSTRUCT ps;
            // The empty BeginPaint and EndPaint pair validates the update region. Without it the
            // window would stay dirty and WM_PAINT would keep coming.
            BeginPaint(hwnd, &ps);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_CLOSE:
            DestroyWindow(hwnd);
            return 0;
        case WM_SETTEXT: {
            auto* text = reinterpret_cast<LPCWSTR>(lParam);
            rec->text = text ? text : L"";
            if (IsTopLevel(rec) && rec->frame) rec->frame->setWindowTitle(QString::fromStdWString(rec->text));
            InvalidateNonClient(rec);
            return TRUE;
        }
        case WM_GETTEXT: {
            auto* buffer = reinterpret_cast<LPWSTR>(lParam);
            int max = static_cast<int>(wParam);
            if (!buffer || max <= 0) return 0;
            // The size in wParam includes the terminator: with 5, the text "Button" is cut to
            // "Butt" and 4 is returned.
            int n = std::min(static_cast<int>(rec->text.size()), max - 1);
            std::copy_n(rec->text.begin(), n, buffer);
            buffer[n] = 0;
            return n;
        }
        case WM_GETTEXTLENGTH:
            return static_cast<LRESULT>(rec->text.size());
        case WM_SETFONT:
            rec->font = reinterpret_cast<HFONT>(wParam);
            if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(rec->font);
        case WM_SETREDRAW:
            if (wParam) {
                // Locks nest, so two calls with FALSE need two with TRUE, and surplus TRUE calls
                // stop at 0. Nothing is invalidated on unlocking, so the sender must request the
                // repaint.
                if (rec->redrawLocks > 0) --rec->redrawLocks;
            } else {
                ++rec->redrawLocks;
            }
            return 0;
        case WM_SYSCOMMAND:
            // The low four bits carry extra data, such as the hit code in SC_MOVE | HTCAPTION, and
            // must be masked off before comparing.
            switch (wParam & 0xFFF0) {
                case SC_CLOSE: SendMessageW(hwnd, WM_CLOSE, 0, 0); return 0;
                case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); return 0;
                case SC_MAXIMIZE: ShowWindow(hwnd, SW_MAXIMIZE); return 0;
                case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); return 0;
                case SC_MOVE: StartSizeMove(hwnd, 0); return 0;
                case SC_SIZE: {
                    int edge = static_cast<int>(wParam & 0x000F);
                    // Without a valid edge in the low bits, SC_SIZE does nothing.
                    if (edge >= WMSZ_LEFT && edge <= WMSZ_BOTTOMRIGHT) StartSizeMove(hwnd, edge);
                    return 0;
                }
                default: return 0;
            }
        case WM_NCLBUTTONDOWN: {
            int hit = static_cast<int>(wParam);
            // A close box closes only when the button goes down and comes up over it.
            g_ncClosePressed = hit == HTCLOSE ? hwnd : nullptr;
            if (hit == HTCAPTION) {
                // A maximized window is neither moved nor resized by dragging.
                if (!rec->maximized) SendMessageW(hwnd, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, lParam);
            } else if (hit >= HTLEFT && hit <= HTBOTTOMRIGHT) {
                // Hit codes and sizing edges run in the same order from different starts:
                // HTTOPRIGHT is 14, so 14 - 10 + 1 gives 5, WMSZ_TOPRIGHT.
                if (!rec->maximized) SendMessageW(hwnd, WM_SYSCOMMAND, SC_SIZE | (hit - HTLEFT + WMSZ_LEFT), lParam);
            }
            return 0;
        }
        case WM_NCLBUTTONUP: {
            bool pressedHere = g_ncClosePressed == hwnd;
            // Cleared before the close is sent, since that can destroy the window, and on a
            // release anywhere in the non-client area, so an old press cannot count later.
            g_ncClosePressed = nullptr;
            if (wParam == HTCLOSE && pressedHere) SendMessageW(hwnd, WM_SYSCOMMAND, SC_CLOSE, lParam);
            return 0;
        }
        case WM_NCLBUTTONDBLCLK:
            if (wParam == HTCAPTION && (rec->style & WS_MAXIMIZEBOX)) {
                SendMessageW(hwnd, WM_SYSCOMMAND, rec->maximized ? SC_RESTORE : SC_MAXIMIZE, lParam);
            }
            return 0;
        case WM_RBUTTONUP: {
            POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            // WM_CONTEXTMENU carries screen coordinates while WM_RBUTTONUP has client ones. The
            // non-client message below is already in screen coordinates and passes lParam on
            // unchanged.
            ClientToScreen(hwnd, &p);
            SendMessageW(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(p.x, p.y));
            return 0;
        }
        case WM_NCRBUTTONUP:
            SendMessageW(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), lParam);
            return 0;
        case WM_CONTEXTMENU:
        case WM_MOUSEWHEEL:
        case WM_MOUSEHWHEEL:
            // Unhandled wheel and context menu messages climb from child to parent, one level per
            // default handler, until one takes them or a window without WS_CHILD is reached.
            if (rec->style & WS_CHILD) return SendToParent(rec, message, wParam, lParam);
            return 0;
        case WM_WINDOWPOSCHANGING: {
            auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
            if (!(wp->flags & SWP_NOSIZE) && IsTopLevel(rec) && (rec->style & WS_THICKFRAME) && !rec->maximized) {
                const MINMAXINFO mmi = QueryMinMaxInfo(hwnd, rec->window);
                // std::clamp needs an upper bound no lower than the lower one, so the minimum wins
                // a conflict: minimum 300 with maximum 200 gives 300.
                wp->cx = std::clamp(wp->cx, int(mmi.ptMinTrackSize.x), std::max<int>(mmi.ptMinTrackSize.x, mmi.ptMaxTrackSize.x));
                wp->cy = std::clamp(wp->cy, int(mmi.ptMinTrackSize.y), std::max<int>(mmi.ptMinTrackSize.y, mmi.ptMaxTrackSize.y));
            }
            return 0;
        }
        case WM_WINDOWPOSCHANGED: {
            auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
            // WM_MOVE and WM_SIZE originate here, so a procedure that handles WM_WINDOWPOSCHANGED
            // without calling the default gets neither from this path.
            if (!(wp->flags & SWP_NOCLIENTMOVE)) {
                SendMessageW(hwnd, WM_MOVE, 0,
                             MAKELPARAM(rec->window.left + rec->client.left, rec->window.top + rec->client.top));
            }
            // The WM_MOVE handler may have destroyed the window, so the record is looked up again
            // before use.
            if (!(wp->flags & SWP_NOCLIENTSIZE) && (rec = Find(hwnd))) {
                WPARAM kind = rec->minimized ? SIZE_MINIMIZED : rec->maximized ? SIZE_MAXIMIZED : SIZE_RESTORED;
                SendMessageW(hwnd, WM_SIZE, kind,
                             MAKELPARAM(rec->client.right - rec->client.left, rec->client.bottom - rec->client.top));
            }
            return 0;
        }
        case WM_SYSKEYDOWN:
            // Bit 29 of lParam is set while Alt is held down.
            if (wParam == VK_F4 && (lParam & (1 << 29)) && IsTopLevel(rec)) {
                SendMessageW(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
                return 0;
            }
            if (rec->control) MarkPassToControl();
            return 0;
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_CHAR:
        case WM_SYSKEYUP:
        case WM_SYSCHAR:
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP:
        case WM_MBUTTONDBLCLK:
            if (rec->control) MarkPassToControl();
            return 0;
        case WM_IME_STARTCOMPOSITION:
        case WM_IME_ENDCOMPOSITION:
            if (rec->control)
                MarkPassToControl();
            return 0;
        case WM_IME_COMPOSITION:
            if (rec->control) {
                MarkPassToControl();
                return 0;
            }
            // Committed text becomes characters, as typed ones do.
            if (lParam & GCS_RESULTSTR) {
                // A copy, because the handlers run in the loop may change the record or destroy
                // the window.
                std::wstring result = rec->imeResult;
                for (wchar_t ch : result) {
                    // Any character can lead to the window being destroyed, so this is checked
                    // before each one.
                    if (!FindLive(hwnd))
                        break;
                    SendMessageW(hwnd, WM_IME_CHAR, static_cast<WPARAM>(ch), 1);
                }
            }
            return 0;
        case WM_IME_CHAR: {
            MSG charMsg = MakeMessage(hwnd, WM_CHAR, wParam, lParam);
            RunQueuedMessage(charMsg);
            return 0;
        }
        case WM_CANCELMODE:
            // Capture held by another window must be left alone.
            if (GetCapture() == hwnd) ReleaseCapture();
            return 0;
        case WM_QUERYENDSESSION:
            // TRUE agrees to the session ending.
            return TRUE;
        case WM_CTLCOLORMSGBOX:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC:
            // Edit fields and list boxes get the window colour, the others the button face. These
            // are shared system brushes, so the receiver must not delete them.
            return reinterpret_cast<LRESULT>(
                GetSysColorBrush(message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX ? COLOR_WINDOW
                                                                                             : COLOR_BTNFACE));
        case WM_GETMINMAXINFO:
        case WM_SHOWWINDOW:
        case WM_DESTROY:
        case WM_NCDESTROY:
        case WM_CREATE:
        // For WM_CREATE, 0 means that creation may continue; -1 would stop it.
        default:
            return 0;
    }
}
