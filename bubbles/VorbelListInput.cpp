// The bubble list's input side: scroll bar, wheel and keys, drag selection across bubbles with automatic
// scrolling, copying, the pointer over links and the notifications of clicks to the parent.
#include <algorithm>
#include <cstring>

#include "bubbles/VorbelListCtrl.h"
#include "platform/windows/Clipboard.h"
#include "ui/SkinScrollWnd.h"

namespace {

// One scroll step in pixels, shared by the line commands, one wheel notch and one tick of the drag
// timers.
constexpr int kLine = 50;
constexpr UINT_PTR kDragUpTimer = 1;
constexpr UINT_PTR kDragDownTimer = 2;
// Beyond any content, however tall its rows turn out once they are measured; far enough from the limits of an int
// that the content's offsets cannot carry it over them.
constexpr int kPastTheEnd = 0x1FFFFFFF;

bool IsMessageKind(int kind) {
    return kind == 1 || kind == 2 || kind == 8;
}

}  // namespace

// Turns the bar's command into a new top offset, limits it to TopLimit and only then moves the bar
// and repaints. Codes without a case, SB_ENDSCROLL among them, leave the position as it is and do
// not reach the base class.
void CVorbelListCtrl::OnVScroll(UINT code, UINT pos, CScrollBar* bar) {
    const unsigned view = static_cast<unsigned>(std::max(0, m_viewHeight));
    unsigned position = m_scrollPos;
    switch (code) {
    // The offset is unsigned, so going below zero would wrap to a huge value: from 30, a step of
    // 50 has to stop at 0.
    case SB_LINEUP: position = position < kLine ? 0 : position - kLine; break;
    case SB_LINEDOWN: position += kLine; break;
    case SB_PAGEUP: position = position < view ? 0 : position - view; break;
    case SB_PAGEDOWN: position += view; break;
    case SB_THUMBTRACK: {
        // The message carries 16 bits of the position; the bar holds all of it.
        SCROLLINFO info{sizeof(SCROLLINFO), SIF_TRACKPOS, 0, 0, 0, 0, 0};
        bool known = false;
        if (m_pSkinScroll) {
            if (CScrollBar* skinBar = m_pSkinScroll->GetScrollBarCtrl(SB_VERT))
                known = skinBar->GetScrollInfo(&info, SIF_TRACKPOS);
        }
        if (!known)
            known = GetScrollInfo(SB_VERT, &info, SIF_TRACKPOS);
        // The tracked value is taken only if its low 16 bits agree with the message. For nTrackPos
        // 70000 they are 4464, so a pos of 4464 means 70000; on a mismatch, or when neither bar
        // answers, the message's own pos is used.
        position = known && (static_cast<unsigned>(info.nTrackPos) & 0xFFFF) == (pos & 0xFFFF)
                       ? static_cast<unsigned>(std::max(0, info.nTrackPos))
                       : pos;
        break;
    }
    case SB_TOP: position = 0; break;
    default: return;
    }
    m_scrollPos = std::min(position, TopLimit());
    SyncScrollPos();
    Invalidate(FALSE);
    CWnd::OnVScroll(code, pos, bar);
}

BOOL CVorbelListCtrl::OnMouseWheel(UINT flags, short delta, CPoint point) {
    // Division comes first, so whole notches count: a delta of -240 gives -2 * 50, and abs makes
    // it 100. The sign of delta then picks the direction, negative being down.
    const int step = std::abs(delta / 120 * kLine);
    unsigned position = m_scrollPos;
    if (delta < 0)
        position += static_cast<unsigned>(step);
    else
        position = position < static_cast<unsigned>(step) ? 0 : position - static_cast<unsigned>(step);
    SetPosition(position);
    SyncScrollPos();
    Invalidate(FALSE);
    return CWnd::OnMouseWheel(flags, delta, point);
}

void CVorbelListCtrl::OnKeyDown(UINT key, UINT repeat, UINT flags) {
    const unsigned view = static_cast<unsigned>(std::max(0, m_viewHeight));
    const unsigned current = static_cast<unsigned>(std::max(0, CurrentBarPos()));
    bool handled = true;
    switch (key) {
    case VK_PRIOR:
        if (current > 0)
            SetPosition(current < view ? 0 : current - view);
        else
            handled = false;
        break;
    case VK_NEXT:
        if (current < TopLimit())
            SetPosition(current + view);
        else
            handled = false;
        break;
    case VK_UP:
        m_focusedIndex = m_focusedIndex == -1 ? 0 : std::max(0, m_focusedIndex - 1);
        EnsureVisible(m_focusedIndex);
        break;
    case VK_DOWN:
        // -1 means no row has the focus, so the first press of Down picks the last bubble, as the
        // first press of Up picks the first. With m_count at 0 this gives -1 again, still no row.
        m_focusedIndex = m_focusedIndex == -1 ? m_count - 1 : std::min(m_count - 1, m_focusedIndex + 1);
        EnsureVisible(m_focusedIndex);
        break;
    case VK_END: EnsureVisible(m_count - 1); break;
    case VK_HOME: EnsureVisible(0); break;
    default: handled = false;
    }
    if (handled)
        Invalidate(TRUE);
    SyncScrollPos();
    CWnd::OnKeyDown(key, repeat, flags);
}

// Finds the row's offset by adding up everything above it, so the cost grows with the index. With
// a top margin of 10 and two kind 1 rows of 40 and 60, the second starts at 2 + 10 + 40 + 2 = 54
// and ends at 114.
void CVorbelListCtrl::EnsureVisible(int index) {
    int top = 0;
    const CBubbleItem* target = nullptr;
    for (const CBubbleItem* item : m_items) {
        if (IsMessageKind(item->kind))
            top += 2;
        if (item->index == 0)
            top += s_margins.top;
        if (item->index == index) {
            target = item;
            break;
        }
        top += item->height;
    }
    if (!target)
        return;
    const int position = CurrentBarPos();
    const int bottom = top + target->height;
    int wanted = position;
    // A row cut off above is brought to the view's top, one cut off below to its bottom: with an
    // end at 114 and a view of 100 at position 0, wanted is 114 - 100 + 2 = 16, plus the bottom
    // margin for the last bubble. A row wholly in view causes neither a move nor a repaint.
    if (top < position)
        wanted = top + 2;
    else if (bottom > position + m_viewHeight)
        wanted = bottom - m_viewHeight + 2 + (index == m_count - 1 ? static_cast<int>(s_margins.bottom) : 0);
    else
        return;
    SetPosition(static_cast<unsigned>(std::max(0, wanted)));
    Invalidate(TRUE);
}

void CVorbelListCtrl::OnSize(UINT type, int cx, int cy) {
    CWnd::OnSize(type, cx, cy);
    if (type == SIZE_MINIMIZED || type == SIZE_MAXIMIZED || cx == 0 || cy == 0)
        return;
    // A new width runs the whole layout again; a new height alone changes just how far the list
    // can scroll.
    if (cx != m_viewWidth) {
        RecalcLayout();
    } else if (cy != m_viewHeight) {
        m_viewWidth = cx;
        m_viewHeight = cy;
        UpdateScrollBar(m_autoScroll);
        Invalidate(TRUE);
    }
}

// ---- Selection ----

void CVorbelListCtrl::ClearSelectionMarks() {
    // SelectAll sets m_allMarked without adding to m_marked, so after it the whole list has to be
    // walked; otherwise the marked rows are enough.
    if (m_allMarked) {
        for (CBubbleItem* item : m_items)
            item->messageBlock.ClearSelection();
    } else {
        for (CBubbleItem* item : m_marked)
            item->messageBlock.ClearSelection();
    }
    m_marked.clear();
    m_allMarked = false;
}

// Orders the fixed anchor and the moving point so that the start never lies below the end. An
// anchor at (80, 300) and a pointer at (20, 250) give start (20, 250) and end (80, 300); on equal
// heights x alone is sorted. y counts from the top of the content, x from the window's edge.
void CVorbelListCtrl::UpdateSelection(int x, int y) {
    if (y < m_anchorY) {
        m_selStartX = x;
        m_selStartY = y;
        m_selEndX = m_anchorX;
        m_selEndY = m_anchorY;
    } else if (y > m_anchorY) {
        m_selStartX = m_anchorX;
        m_selStartY = m_anchorY;
        m_selEndX = x;
        m_selEndY = y;
    } else {
        m_selStartX = std::min(m_anchorX, x);
        m_selEndX = std::max(m_anchorX, x);
        m_selStartY = m_selEndY = m_anchorY;
    }
}

void CVorbelListCtrl::OnLButtonDown(UINT flags, CPoint point) {
    SetFocus();
    if (!m_selecting) {
        ClearSelectionMarks();
        // Adding the scroll offset ties the anchor to the content, so it stays on its text while
        // the list scrolls under the pointer.
        const int y = static_cast<int>(m_scrollPos) + point.y;
        m_selecting = 1;
        m_anchorX = m_selStartX = m_selEndX = point.x;
        m_anchorY = m_selStartY = m_selEndY = y;
        SetCapture();
    }
    m_focusedIndex = -1;
    // Only rows on screen can be under the pointer; the loop ends at the first command it carries out.
    for (CBubbleItem* item : m_painted) {
        if (!item->rowRect.PtInRect(point))
            continue;
        // The hit tests below need the text engines' click areas, so lost engines have to be back
        // before them.
        LayOutForHitTest(item);
        std::wstring command;
        CBubbleTextBlock& message = item->messageBlock;
        const int hit = message.HitTestLinks(&command, point.x, point.y) ||
                        message.HitTestUrls(&command, point.x, point.y) ||
                        message.HitTestButtons(&command, point.x, point.y) ||
                        message.HitTestImages(&command, point.x, point.y) ||
                        item->sideBlock.HitTestCommand(&command, point.x, point.y) ||
                        item->thirdBlock.HitTestCommand(&command, point.x, point.y);
        if (hit) {
            // The parent may remove bubbles while it carries the command out (a delete or retry button removes its
            // own), so the item is looked up again by its place afterwards; and a command that shows a box may
            // see the room left and the list destroyed with its window before it returns.
            const int index = item->index;
            const int serial = item->serial;
            // Kept in a local because this object may be gone after the call. IsWindow alone would
            // accept a handle given to a new window; the permanent map shows whether it still
            // belongs to this object, and comparing pointers does not read the object.
            const HWND self = m_hWnd;
            if (!command.empty()) {
                NotifyParent(kBubbleNotifyClick, command);
                if (!::IsWindow(self) || CWnd::FromHandlePermanent(self) != this)
                    return;
                m_selecting = 0;
                ::ReleaseCapture();
            }
            const CBubbleItem* still = GetItem(index);
            // The index alone is not enough: after a removal another bubble may stand there, and
            // its serial tells it apart.
            m_focusedIndex = still && still->serial == serial ? index : -1;
            ClearSelectionMarks();
            Invalidate(TRUE);
            // Going on would walk m_painted after the parent may have removed bubbles from the
            // list.
            break;
        }
        if (item->pictureRect.PtInRect(point)) {
            if (const tagCXIMAGE_INFO* entry = LookupUserPicture(CString(item->senderId.str().c_str()))) {
                const HWND self = m_hWnd;
                NotifyParent(kBubbleNotifyClick, L"profile:" + std::wstring(entry->userId.GetString()));
                if (!::IsWindow(self) || CWnd::FromHandlePermanent(self) != this)
                    return;
                ClearSelectionMarks();
                Invalidate(TRUE);
                break;
            }
        }
    }
    CWnd::OnLButtonDown(flags, point);
}

void CVorbelListCtrl::OnLButtonUp(UINT flags, CPoint point) {
    if (m_selecting) {
        UpdateSelection(point.x, static_cast<int>(m_scrollPos) + point.y);
        m_selecting = 0;
        KillTimer(kDragUpTimer);
        KillTimer(kDragDownTimer);
        Invalidate(FALSE);
    }
    ::ReleaseCapture();
    CWnd::OnLButtonUp(flags, point);
}

void CVorbelListCtrl::OnTimer(UINT_PTR id) {
    if (id == kRelayoutTimer) {
        KillTimer(id);
        RecalcLayout();
        return;
    }
    if (id == kDragUpTimer) {
        SetPosition(m_scrollPos < kLine ? 0 : m_scrollPos - kLine);
        // The position is read back after SetPosition, so the selection's upper edge follows the
        // real top of the view. At one tick per 50 ms and 50 pixels a tick, this is up to about
        // 1000 pixels a second.
        m_selStartY = static_cast<int>(m_scrollPos);
        ++m_dragScrollCount;
    } else if (id == kDragDownTimer) {
        SetPosition(m_scrollPos + kLine);
        CRect client;
        GetClientRect(&client);
        m_selEndY = static_cast<int>(m_scrollPos) + client.Height();
        ++m_dragScrollCount;
    }
    SyncScrollPos();
    Invalidate(FALSE);
    CWnd::OnTimer(id);
}

void CVorbelListCtrl::OnKillFocus(CWnd* newWnd) {
    CWnd::OnKillFocus(newWnd);
    // The drag ends here together with its timers, which would otherwise go on scrolling; the
    // points selected so far stay.
    if (m_selecting) {
        m_selecting = 0;
        KillTimer(kDragUpTimer);
        KillTimer(kDragDownTimer);
        ::ReleaseCapture();
    }
}

void CVorbelListCtrl::OnSetFocus(CWnd* oldWnd) {
    CWnd::OnSetFocus(oldWnd);
    if (CBubbleItem* item = GetItem(m_focusedIndex))
        InvalidateRect(item->rowRect, TRUE);
}

void CVorbelListCtrl::SelectAll() {
    CRect client;
    GetClientRect(&client);
    m_selStartX = client.left;
    m_selStartY = client.top;
    // The end lies past every bubble and every line, whatever rows measured later add, so each paint marks its
    // rows as selected again.
    m_selEndX = kPastTheEnd;
    m_selEndY = kPastTheEnd;
    // Every bubble is marked, also those no paint has laid out yet, so a copy holds the whole history.
    m_allMarked = true;
    for (CBubbleItem* item : m_items) {
        // Kind 1 counts as selectable whatever its flag says. Parsing goes first, so that the runs
        // exist when they are marked.
        if (item->kind == 1 || item->messageBlock.m_selectable) {
            item->messageBlock.EnsureParsed();
            item->messageBlock.SelectAllRuns();
        }
    }
    Invalidate(TRUE);
}

// Parts are joined in list order and empty ones leave no blank line: "a", "" and "b" give a, one
// line break, b. Only the message block is asked, not the side or third block.
std::wstring CVorbelListCtrl::GetSelectedText() const {
    std::wstring text;
    for (const CBubbleItem* item : m_items) {
        const std::wstring part = item->messageBlock.GetSelectedText();
        if (part.empty())
            continue;
        if (!text.empty())
            text += L"\r\n";
        text += part;
    }
    return text;
}

void CVorbelListCtrl::CopySelection() {
    const std::wstring text = GetSelectedText();
    if (text.empty() || !::OpenClipboard(m_hWnd))
        return;
    if (::EmptyClipboard()) {
        // SetClipboardData wants a movable block, and the size includes the closing zero: "Hi"
        // takes 3 * 2 = 6 bytes.
        if (HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t))) {
            if (auto* memory = static_cast<wchar_t*>(::GlobalLock(block))) {
                std::memcpy(memory, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
                ::GlobalUnlock(block);
                // On success the system owns the block, so it may be freed here only when the call
                // fails.
                if (!::SetClipboardData(CF_UNICODETEXT, block))
                    ::GlobalFree(block);
            } else {
                ::GlobalFree(block);
            }
        }
    }
    ::CloseClipboard();
}

// SendMessage returns after the parent has handled the message, so the local struct and the
// pointer into command live long enough; a parent that wants the text later has to copy it. After
// the call only the local is read, since the list itself may be gone. Without a parent window the
// result is 0.
int CVorbelListCtrl::NotifyParent(UINT code, const std::wstring& command) {
    if (!m_pParent || !m_pParent->m_hWnd)
        return 0;
    tagBubbleNotify notify{};
    notify.hdr.hwndFrom = m_hWnd;
    notify.hdr.idFrom = static_cast<UINT_PTR>(m_controlId);
    notify.hdr.code = code;
    notify.command = command.c_str();
    notify.result = 0;
    m_pParent->SendMessage(WM_NOTIFY, static_cast<WPARAM>(m_controlId), reinterpret_cast<LPARAM>(&notify));
    return notify.result;
}

// ---- Pointer ----

void CVorbelListCtrl::OnMouseMove(UINT flags, CPoint point) {
    if (m_selecting) {
        UpdateSelection(point.x, static_cast<int>(m_scrollPos) + point.y);
        CRect client;
        GetClientRect(&client);
        // The capture taken at the press delivers moves from outside the window too. Beyond an
        // edge a timer keeps scrolling while the pointer rests; back inside, both stop and the
        // count starts at 1 again.
        if (point.y < client.top) {
            SetTimer(kDragUpTimer, 50, nullptr);
            KillTimer(kDragDownTimer);
        } else if (point.y > client.bottom) {
            SetTimer(kDragDownTimer, 50, nullptr);
            KillTimer(kDragUpTimer);
        } else {
            KillTimer(kDragUpTimer);
            KillTimer(kDragDownTimer);
            m_dragScrollCount = 1;
        }
    }
    // Windows reports the leaving once per request, so OnMouseLeave clears the flag and the next
    // move asks again.
    if (!m_leaveTracking) {
        TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 0};
        ::TrackMouseEvent(&track);
        m_leaveTracking = 1;
    }
    CBubbleItem* over = nullptr;
    for (CBubbleItem* item : m_painted) {
        if (!item->rowRect.PtInRect(point))
            continue;
        LayOutForHitTest(item);
        if (item->messageBlock.HitTestHover(point.x, point.y) || item->sideBlock.HitTestHover(point.x, point.y) ||
            item->thirdBlock.HitTestHover(point.x, point.y) ||
            (item->pictureRect.PtInRect(point) && HasUserPicture(CString(item->senderId.str().c_str()))))
            over = item;
        break;
    }
    if (m_hoverItem && m_hoverItem != over) {
        CBubbleItem* left = m_hoverItem;
        m_hoverItem = nullptr;
        left->hover = 0;
        left->messageBlock.ClearHover();
        left->sideBlock.ClearHover();
        left->thirdBlock.ClearHover();
        if (IsVisible(left))
            InvalidateRect(left->rowRect, TRUE);
    }
    if (over) {
        over->hover = 1;
        m_hoverItem = over;
        m_overLink = 1;
        ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
        ShowHoverTip(over, point);
        if (IsVisible(over))
            InvalidateRect(over->rowRect, TRUE);
        CWnd::OnMouseMove(flags, point);
        return;
    }
    m_overLink = 0;
    Invalidate(FALSE);
    CWnd::OnMouseMove(flags, point);
}

void CVorbelListCtrl::LayOutForHitTest(CBubbleItem* item) {
    // A paint lays out the third text of a kind 8 bubble only.
    const auto lost = [](const CBubbleTextBlock& block) { return !block.IsEmpty() && !block.HasEngine(); };
    // Nothing is drawn while the blocks still have their engines. A missing third engine matters
    // for kind 8 alone, as otherwise each hit test on another kind would draw again.
    if (!lost(item->messageBlock) && !lost(item->sideBlock) && !(item->kind == 8 && lost(item->thirdBlock)))
        return;
    // Drawn into the paint's buffer, clipped to the row, at the row's place and with the selection's points: the
    // engines come back with the click areas the screen shows. Every paint fills what it draws of the buffer first.
    if (!m_backBuffer.GetSafeHandle())
        return;
    CClientDC screen(this);
    CDC dc;
    if (!dc.CreateCompatibleDC(&screen))
        return;
    CBitmap* oldBitmap = dc.SelectObject(&m_backBuffer);
    CRect client;
    GetClientRect(&client);
    dc.SetWindowOrg(client.left, client.top);
    dc.IntersectClipRect(item->rowRect);
    int selection = 0;
    const CRect row(client.left + s_margins.left, item->rowRect.top, client.right - s_margins.right,
                    item->rowRect.bottom);
    DrawItem(&dc, row, item, &selection, 0);
    // The shared bitmap must leave this DC again: it can be selected into one DC at a time, and
    // the next paint needs it.
    dc.SelectObject(oldBitmap);
}

void CVorbelListCtrl::ShowHoverTip(const CBubbleItem* item, CPoint point) {
    // A tip already showing is left alone, so moves within a link do not start it anew.
    if (!m_hoverTextSource || !m_hoverTip.GetSafeHwnd() || m_hoverTip.IsWindowVisible())
        return;
    // The block the pointer is over has just kept the areas of the command under it.
    for (const CBubbleTextBlock* block : {&item->messageBlock, &item->sideBlock, &item->thirdBlock}) {
        for (const tagBubbleHitArea& area : block->HoverAreas()) {
            if (!area.rect.PtInRect(point))
                continue;
            const std::wstring text = area.command.empty() ? std::wstring() : m_hoverTextSource(area.command);
            if (!text.empty())
                m_hoverTip.ShowTip(text.c_str(), area.rect);
            return;
        }
    }
}

BOOL CVorbelListCtrl::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) {
    // WM_SETCURSOR comes before the move it belongs to, so m_overLink still tells what the last
    // move found. Off a link the arrow is set and TRUE stops further handling.
    if (m_overLink)
        return CWnd::OnSetCursor(wnd, hitTest, message);
    ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
    return TRUE;
}

void CVorbelListCtrl::OnMouseLeave() {
    if (m_leaveTracking) {
        m_leaveTracking = 0;
        // Hover areas are kept only by rows the pointer crossed: those on screen and the one it was over.
        for (CBubbleItem* item : m_painted) {
            item->messageBlock.ClearHover();
            item->sideBlock.ClearHover();
            item->thirdBlock.ClearHover();
        }
        if (m_hoverItem) {
            m_hoverItem->messageBlock.ClearHover();
            m_hoverItem->sideBlock.ClearHover();
            m_hoverItem->thirdBlock.ClearHover();
        }
        Invalidate(FALSE);
    }
}

void CVorbelListCtrl::OnRButtonUp(UINT flags, CPoint point) {
    // Stays empty unless the click is on the picture of a sender the lookup knows; the parent is
    // notified in either case.
    std::wstring command;
    for (const CBubbleItem* item : m_painted) {
        if (item->pictureRect.PtInRect(point) && item->rowRect.PtInRect(point)) {
            if (const tagCXIMAGE_INFO* entry = LookupUserPicture(CString(item->senderId.str().c_str()))) {
                command = L"profile:" + item->senderId.str() + L" " + std::wstring(entry->second.GetString());
                break;
            }
        }
    }
    // The parent's menu runs its own loop, in which the room may be left and the list destroyed.
    const HWND self = m_hWnd;
    NotifyParent(kBubbleNotifyRightUp, command);
    if (!::IsWindow(self) || CWnd::FromHandlePermanent(self) != this)
        return;
    CWnd::OnRButtonUp(flags, point);
}
