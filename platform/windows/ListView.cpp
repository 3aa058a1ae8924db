// The window procedure of the list-view control and its framework class. The control paints itself through DCs
// like any window and offers its parent the custom-draw stages, so an owner can draw every row or cell itself.
#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/windows/ListCtrl.h"
#include "platform/windows/WindowInternal.h"

namespace platform::detail {
void RegisterBuiltInClass(const wchar_t* name, WNDPROC proc, UINT style, HCURSOR cursor, HBRUSH background,
                          int wndExtra);
}

namespace {

constexpr int kStateSlot = 0;         // window extra offset of the control's state
constexpr int kScrollBarWidth = 10;   // drawn inside the client area, at its right edge
constexpr int kHeaderHeight = 20;     // report view with headings
constexpr int kDefaultIconCell = 75;  // icon cell without a normal image list
constexpr int kMinThumb = 16;

struct ImageListRecord {
    int cx = 0;
    int cy = 0;
};

struct Column {
    std::wstring text;
    int width = 0;
    int format = LVCFMT_LEFT;
};

struct Item {
    std::vector<std::wstring> texts;  // by sub-item
    int image = 0;
    LPARAM data = 0;
    UINT state = 0;
};

struct ListState {
    DWORD exStyle = 0;
    std::vector<Column> columns;
    std::vector<Item> items;
    HIMAGELIST smallList = nullptr;
    HIMAGELIST normalList = nullptr;
    SIZE smallSize{0, 0};
    SIZE normalSize{0, 0};
    int scroll = 0;  // pixels of the item area scrolled off the top
    int selectionMark = -1;
    // Mouse: the item under the last button-down (for the click notification) and a thumb drag in progress.
    bool pressed = false;
    LVHITTESTINFO pressHit{};
    bool draggingThumb = false;
    int dragGrab = 0;
};

ListState* StateOf(HWND hwnd) {
    return reinterpret_cast<ListState*>(::GetWindowLongPtrW(hwnd, kStateSlot));
}

DWORD StyleOf(HWND hwnd) {
    return static_cast<DWORD>(::GetWindowLongW(hwnd, GWL_STYLE));
}

bool IsReport(HWND hwnd) {
    return (StyleOf(hwnd) & LVS_TYPEMASK) == LVS_REPORT;
}

int HeaderHeight(HWND hwnd) {
    return IsReport(hwnd) && !(StyleOf(hwnd) & LVS_NOCOLUMNHEADER) ? kHeaderHeight : 0;
}

int TextHeight(HWND hwnd) {
    HDC dc = ::GetDC(hwnd);
    if (!dc)
        return 14;
    HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(hwnd, WM_GETFONT, 0, 0)));
    SIZE size{0, 0};
    ::GetTextExtentPoint32W(dc, L"Ag", 2, &size);
    ::SelectObject(dc, old);
    ::ReleaseDC(hwnd, dc);
    return std::max<int>(size.cy, 1);
}

// Report rows are as high as the small images, or the text when that is higher.
int RowHeight(HWND hwnd, const ListState& s) {
    return std::max<int>(s.smallSize.cy, TextHeight(hwnd) + 4);
}

// Icon cells leave room around the normal image for the selection frame and the label's gap.
SIZE IconCell(const ListState& s) {
    if (s.normalSize.cx <= 0 || s.normalSize.cy <= 0)
        return SIZE{kDefaultIconCell, kDefaultIconCell};
    return SIZE{s.normalSize.cx + 8, s.normalSize.cy + 12};
}

int ColumnsWidth(const ListState& s) {
    int width = 0;
    for (const Column& c : s.columns)
        width += c.width;
    return width;
}

RECT ClientOf(HWND hwnd) {
    RECT rc{0, 0, 0, 0};
    ::GetClientRect(hwnd, &rc);
    return rc;
}

int ViewHeight(HWND hwnd) {
    return std::max<int>(0, ClientOf(hwnd).bottom - HeaderHeight(hwnd));
}

int IconColumns(HWND hwnd, const ListState& s, bool withBar) {
    const int width = ClientOf(hwnd).right - (withBar ? kScrollBarWidth : 0);
    return std::max(1, width / static_cast<int>(IconCell(s).cx));
}

int ContentHeight(HWND hwnd, const ListState& s, bool withBar) {
    const int count = static_cast<int>(s.items.size());
    if (IsReport(hwnd))
        return count * RowHeight(hwnd, s);
    const int columns = IconColumns(hwnd, s, withBar);
    return (count + columns - 1) / columns * static_cast<int>(IconCell(s).cy);
}

bool BarShown(HWND hwnd, const ListState& s) {
    return ContentHeight(hwnd, s, false) > ViewHeight(hwnd);
}

int MaxScroll(HWND hwnd, const ListState& s) {
    const bool bar = BarShown(hwnd, s);
    return std::max(0, ContentHeight(hwnd, s, bar) - ViewHeight(hwnd));
}

void ClampScroll(HWND hwnd, ListState& s) {
    s.scroll = std::clamp(s.scroll, 0, MaxScroll(hwnd, s));
}

RECT ItemBounds(HWND hwnd, const ListState& s, int item) {
    if (IsReport(hwnd)) {
        const int row = RowHeight(hwnd, s);
        const int top = HeaderHeight(hwnd) + item * row - s.scroll;
        return RECT{0, top, ColumnsWidth(s), top + row};
    }
    const SIZE cell = IconCell(s);
    const int columns = IconColumns(hwnd, s, BarShown(hwnd, s));
    const int left = item % columns * static_cast<int>(cell.cx);
    const int top = item / columns * static_cast<int>(cell.cy) - s.scroll;
    return RECT{left, top, left + static_cast<int>(cell.cx), top + static_cast<int>(cell.cy)};
}

RECT ItemPart(HWND hwnd, const ListState& s, int item, UINT code) {
    RECT r = ItemBounds(hwnd, s, item);
    if (code == LVIR_BOUNDS)
        return r;
    if (IsReport(hwnd)) {
        const int firstRight = s.columns.empty() ? r.right : r.left + s.columns.front().width;
        if (code == LVIR_ICON)
            return RECT{r.left, r.top, r.left + s.smallSize.cx, r.bottom};
        return RECT{r.left + s.smallSize.cx, r.top, firstRight, r.bottom};
    }
    const int iconBottom = r.top + 4 + s.normalSize.cy;
    if (code == LVIR_ICON)
        return RECT{r.left, r.top, r.right, iconBottom};
    return RECT{r.left, iconBottom, r.right, r.bottom};
}

void HitTest(HWND hwnd, const ListState& s, LVHITTESTINFO& info) {
    info.iItem = -1;
    info.iSubItem = 0;
    info.flags = LVHT_NOWHERE;
    const RECT client = ClientOf(hwnd);
    const POINT p = info.pt;
    if (p.x < 0 || p.y < HeaderHeight(hwnd) || p.x >= client.right || p.y >= client.bottom)
        return;
    if (BarShown(hwnd, s) && p.x >= client.right - kScrollBarWidth)
        return;
    int item = -1;
    if (IsReport(hwnd)) {
        if (p.x >= ColumnsWidth(s))
            return;
        item = (p.y - HeaderHeight(hwnd) + s.scroll) / RowHeight(hwnd, s);
        int left = 0;
        for (size_t c = 0; c < s.columns.size(); ++c) {
            if (p.x >= left && p.x < left + s.columns[c].width) {
                info.iSubItem = static_cast<int>(c);
                break;
            }
            left += s.columns[c].width;
        }
    } else {
        const SIZE cell = IconCell(s);
        const int columns = IconColumns(hwnd, s, BarShown(hwnd, s));
        const int column = p.x / static_cast<int>(cell.cx);
        if (column >= columns)
            return;
        item = (p.y + s.scroll) / static_cast<int>(cell.cy) * columns + column;
    }
    if (item < 0 || item >= static_cast<int>(s.items.size())) {
        info.iSubItem = 0;
        return;
    }
    info.iItem = item;
    info.flags = LVHT_ONITEM;
}

// The thumb of the scroll bar, in client coordinates; empty when the bar is not shown.
RECT ThumbRect(HWND hwnd, const ListState& s) {
    if (!BarShown(hwnd, s))
        return RECT{0, 0, 0, 0};
    const RECT client = ClientOf(hwnd);
    const int top = HeaderHeight(hwnd);
    const int view = ViewHeight(hwnd);
    const int content = std::max(1, ContentHeight(hwnd, s, true));
    const int thumb = std::clamp(static_cast<int>(static_cast<long long>(view) * view / content), kMinThumb, view);
    const int travel = view - thumb;
    const int maxScroll = MaxScroll(hwnd, s);
    const int offset = maxScroll > 0 ? static_cast<int>(static_cast<long long>(travel) * s.scroll / maxScroll) : 0;
    return RECT{client.right - kScrollBarWidth, top + offset, client.right, top + offset + thumb};
}

void SetScroll(HWND hwnd, ListState& s, int scroll) {
    const int old = s.scroll;
    s.scroll = scroll;
    ClampScroll(hwnd, s);
    if (s.scroll != old)
        ::InvalidateRect(hwnd, nullptr, FALSE);
}

int ScrollStep(HWND hwnd, const ListState& s) {
    return IsReport(hwnd) ? RowHeight(hwnd, s) : static_cast<int>(IconCell(s).cy);
}

// Sends a notification to the parent; false when the control did not survive it.
bool Notify(HWND hwnd, NMHDR& header, LRESULT* result = nullptr) {
    header.hwndFrom = hwnd;
    header.idFrom = static_cast<UINT_PTR>(::GetDlgCtrlID(hwnd));
    HWND parent = ::GetParent(hwnd);
    LRESULT r = 0;
    if (parent)
        r = ::SendMessageW(parent, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
    if (result)
        *result = r;
    return ::IsWindow(hwnd) && StateOf(hwnd);
}

// Changes the state bits of one item and tells the parent; false when the control did not survive the telling.
bool ChangeItemState(HWND hwnd, int item, UINT state, UINT mask) {
    ListState* s = StateOf(hwnd);
    if (!s || item < 0 || item >= static_cast<int>(s->items.size()))
        return true;
    Item& it = s->items[item];
    const UINT old = it.state;
    it.state = (it.state & ~mask) | (state & mask);
    if (it.state == old)
        return true;
    RECT r = ItemBounds(hwnd, *s, item);
    ::InvalidateRect(hwnd, &r, FALSE);
    NMLISTVIEW nm{};
    nm.hdr.code = LVN_ITEMCHANGED;
    nm.iItem = item;
    nm.uNewState = it.state;
    nm.uOldState = old;
    nm.uChanged = LVIF_STATE;
    nm.lParam = it.data;
    return Notify(hwnd, nm.hdr);
}

// Sets state bits on one item (or every item for -1). Selecting in a single-selection list first clears the others.
bool SetState(HWND hwnd, int item, UINT state, UINT mask) {
    ListState* s = StateOf(hwnd);
    if (!s)
        return false;
    const bool single = (StyleOf(hwnd) & LVS_SINGLESEL) != 0;
    auto clearOthers = [&](UINT bit) {
        if (!(mask & bit) || !(state & bit))
            return true;
        for (int i = 0; i < static_cast<int>(StateOf(hwnd) ? StateOf(hwnd)->items.size() : 0); ++i)
            if (i != item && !ChangeItemState(hwnd, i, 0, bit))
                return false;
        return true;
    };
    if (item >= 0) {
        // Only one item has the focus; single selection keeps one item selected.
        if (!clearOthers(LVIS_FOCUSED) || (single && !clearOthers(LVIS_SELECTED)))
            return false;
        return ChangeItemState(hwnd, item, state, mask);
    }
    for (int i = 0; StateOf(hwnd) && i < static_cast<int>(StateOf(hwnd)->items.size()); ++i)
        if (!ChangeItemState(hwnd, i, state, mask))
            return false;
    return true;
}

// Selects the rows from first to last (either order), and unless keepOthers no other row, telling each change. The
// focused row changes last, so the last notice names the row the person reached. False when the control did not
// survive the telling.
bool SelectRows(HWND hwnd, int first, int last, int focused, bool keepOthers) {
    const int low = std::min(first, last), high = std::max(first, last);
    for (int i = 0; StateOf(hwnd) && i < static_cast<int>(StateOf(hwnd)->items.size()); ++i) {
        if (i == focused)
            continue;
        const bool inside = i >= low && i <= high;
        if (!inside && !keepOthers && !ChangeItemState(hwnd, i, 0, LVIS_SELECTED | LVIS_FOCUSED))
            return false;
        if (inside && !ChangeItemState(hwnd, i, LVIS_SELECTED, LVIS_SELECTED | LVIS_FOCUSED))
            return false;
    }
    return StateOf(hwnd) && SetState(hwnd, focused, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

// The row a Shift selection reaches from: the selection mark while it names a row, else the given row.
int AnchorOr(const ListState& s, int row) {
    return s.selectionMark >= 0 && s.selectionMark < static_cast<int>(s.items.size()) ? s.selectionMark : row;
}

// Takes the fields the mask names into the column: its text, width (never below 0) and alignment.
void ApplyColumn(Column& c, const LVCOLUMNW& col) {
    if ((col.mask & LVCF_TEXT) && col.pszText)
        c.text = col.pszText;
    if (col.mask & LVCF_WIDTH)
        c.width = std::max(0, col.cx);
    if (col.mask & LVCF_FMT)
        c.format = col.fmt & 3;
}

void CopyText(const std::wstring& text, LPWSTR out, int room) {
    if (!out || room <= 0)
        return;
    const size_t n = std::min(text.size(), static_cast<size_t>(room - 1));
    std::wmemcpy(out, text.data(), n);
    out[n] = L'\0';
}

void SetItemTexts(Item& item, int subItem, LPCWSTR text) {
    if (subItem < 0)
        return;
    if (item.texts.size() <= static_cast<size_t>(subItem))
        item.texts.resize(static_cast<size_t>(subItem) + 1);
    item.texts[static_cast<size_t>(subItem)] = text ? text : L"";
}

void DrawDefaultItem(HWND hwnd, const ListState& s, HDC dc, int index, const RECT& bounds) {
    const Item& item = s.items[index];
    const bool selected = (item.state & LVIS_SELECTED) != 0;
    ::SetBkMode(dc, TRANSPARENT);
    if (IsReport(hwnd)) {
        if (selected) {
            RECT band = bounds;
            if (!(s.exStyle & LVS_EX_FULLROWSELECT) && !s.columns.empty())
                band.right = band.left + s.columns.front().width;
            ::FillRect(dc, &band, ::GetSysColorBrush(COLOR_HIGHLIGHT));
        }
        ::SetTextColor(dc, ::GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        int left = bounds.left + s.smallSize.cx;
        for (size_t c = 0; c < s.columns.size(); ++c) {
            const int width = s.columns[c].width - (c == 0 ? s.smallSize.cx : 0);
            RECT cell{left + 2, bounds.top, left + width - 2, bounds.bottom};
            left += width;
            if (c >= item.texts.size() || item.texts[c].empty())
                continue;
            UINT format = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX;
            format |= s.columns[c].format == LVCFMT_CENTER  ? DT_CENTER
                      : s.columns[c].format == LVCFMT_RIGHT ? DT_RIGHT
                                                            : DT_LEFT;
            ::DrawTextW(dc, item.texts[c].c_str(), static_cast<int>(item.texts[c].size()), &cell, format);
        }
        return;
    }
    RECT label = ItemPart(hwnd, s, index, LVIR_LABEL);
    if (selected)
        ::FillRect(dc, &label, ::GetSysColorBrush(COLOR_HIGHLIGHT));
    ::SetTextColor(dc, ::GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    if (!item.texts.empty() && !item.texts.front().empty())
        ::DrawTextW(dc, item.texts.front().c_str(), static_cast<int>(item.texts.front().size()), &label,
                    DT_SINGLELINE | DT_CENTER | DT_TOP | DT_END_ELLIPSIS | DT_NOPREFIX);
}

void DrawHeader(HWND hwnd, const ListState& s, HDC dc) {
    const int height = HeaderHeight(hwnd);
    if (height == 0)
        return;
    RECT band{0, 0, ClientOf(hwnd).right, height};
    ::FillRect(dc, &band, ::GetSysColorBrush(COLOR_BTNFACE));
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, ::GetSysColor(COLOR_BTNTEXT));
    int left = 0;
    for (const Column& c : s.columns) {
        RECT cell{left + 4, 0, left + c.width - 4, height};
        ::DrawTextW(dc, c.text.c_str(), static_cast<int>(c.text.size()), &cell,
                    DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_END_ELLIPSIS | DT_NOPREFIX);
        left += c.width;
        RECT edge{left - 1, 2, left, height - 2};
        ::FillRect(dc, &edge, ::GetSysColorBrush(COLOR_BTNSHADOW));
    }
}

void DrawScrollBar(HWND hwnd, const ListState& s, HDC dc) {
    if (!BarShown(hwnd, s))
        return;
    const RECT client = ClientOf(hwnd);
    RECT track{client.right - kScrollBarWidth, HeaderHeight(hwnd), client.right, client.bottom};
    HBRUSH trackBrush = ::CreateSolidBrush(RGB(0xF2, 0xF2, 0xF2));
    HBRUSH thumbBrush = ::CreateSolidBrush(RGB(0xC4, 0xC4, 0xC4));
    ::FillRect(dc, &track, trackBrush);
    RECT thumb = ThumbRect(hwnd, s);
    ::InflateRect(&thumb, -2, 0);
    ::FillRect(dc, &thumb, thumbBrush);
    ::DeleteObject(trackBrush);
    ::DeleteObject(thumbBrush);
}

void Paint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(hwnd, &ps);
    ListState* s = StateOf(hwnd);
    if (!dc || !s) {
        ::EndPaint(hwnd, &ps);
        return;
    }
    const RECT client = ClientOf(hwnd);
    ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_WINDOW));
    HGDIOBJ oldFont = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(hwnd, WM_GETFONT, 0, 0)));

    NMLVCUSTOMDRAW cd{};
    cd.nmcd.hdr.code = NM_CUSTOMDRAW;
    cd.nmcd.dwDrawStage = CDDS_PREPAINT;
    cd.nmcd.hdc = dc;
    cd.nmcd.rc = client;
    LRESULT answer = 0;
    bool alive = Notify(hwnd, cd.nmcd.hdr, &answer);
    if (alive && !(answer & CDRF_SKIPDEFAULT)) {
        const bool perItem = (answer & CDRF_NOTIFYITEMDRAW) != 0;
        const int saved = ::SaveDC(dc);
        ::IntersectClipRect(dc, 0, HeaderHeight(hwnd), client.right, client.bottom);
        for (int i = 0; alive && i < static_cast<int>(StateOf(hwnd)->items.size()); ++i) {
            s = StateOf(hwnd);
            const RECT bounds = ItemBounds(hwnd, *s, i);
            if (bounds.bottom <= HeaderHeight(hwnd) || bounds.top >= client.bottom)
                continue;
            LRESULT itemAnswer = CDRF_DODEFAULT;
            if (perItem) {
                cd.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
                cd.nmcd.rc = bounds;
                cd.nmcd.dwItemSpec = static_cast<DWORD_PTR>(i);
                cd.nmcd.uItemState = (s->items[i].state & LVIS_SELECTED) ? CDIS_SELECTED : 0;
                cd.nmcd.lItemlParam = s->items[i].data;
                cd.iSubItem = 0;
                alive = Notify(hwnd, cd.nmcd.hdr, &itemAnswer);
                if (!alive || i >= static_cast<int>(StateOf(hwnd)->items.size()))
                    break;
            }
            if (!(itemAnswer & CDRF_SKIPDEFAULT))
                DrawDefaultItem(hwnd, *StateOf(hwnd), dc, i, bounds);
            if (itemAnswer & CDRF_NOTIFYPOSTPAINT) {
                cd.nmcd.dwDrawStage = CDDS_ITEMPOSTPAINT;
                cd.nmcd.rc = bounds;
                alive = Notify(hwnd, cd.nmcd.hdr);
            }
        }
        ::RestoreDC(dc, saved);
        if (alive) {
            DrawHeader(hwnd, *StateOf(hwnd), dc);
            if (answer & CDRF_NOTIFYPOSTPAINT) {
                cd.nmcd.dwDrawStage = CDDS_POSTPAINT;
                cd.nmcd.rc = client;
                alive = Notify(hwnd, cd.nmcd.hdr);
            }
        }
    }
    if (alive)
        DrawScrollBar(hwnd, *StateOf(hwnd), dc);
    ::SelectObject(dc, oldFont);
    ::EndPaint(hwnd, &ps);
}

// A press on a row: a single-selection list, or a plain press, selects that row alone; in a list that allows several
// selected rows Ctrl adds or removes the row and Shift selects from the anchor to it (Ctrl+Shift adds that range).
// The pressed row takes the focus; only a press without Shift moves the anchor.
void ButtonDown(HWND hwnd, POINT p, WPARAM keys) {
    ListState* s = StateOf(hwnd);
    if (::GetFocus() != hwnd)
        ::SetFocus(hwnd);
    if (!(s = StateOf(hwnd)))
        return;
    const RECT client = ClientOf(hwnd);
    if (BarShown(hwnd, *s) && p.x >= client.right - kScrollBarWidth && p.y >= HeaderHeight(hwnd)) {
        const RECT thumb = ThumbRect(hwnd, *s);
        if (p.y >= thumb.top && p.y < thumb.bottom) {
            s->draggingThumb = true;
            s->dragGrab = p.y - thumb.top;
            ::SetCapture(hwnd);
        } else {
            const int page = std::max(ScrollStep(hwnd, *s), ViewHeight(hwnd) - ScrollStep(hwnd, *s));
            SetScroll(hwnd, *s, s->scroll + (p.y < thumb.top ? -page : page));
        }
        return;
    }
    LVHITTESTINFO hit{};
    hit.pt = p;
    HitTest(hwnd, *s, hit);
    s->pressed = true;
    s->pressHit = hit;
    ::SetCapture(hwnd);
    const bool several = !(StyleOf(hwnd) & LVS_SINGLESEL);
    const bool control = several && (keys & MK_CONTROL), shift = several && (keys & MK_SHIFT);
    const int row = hit.iItem;
    if (row < 0) {
        if (!control)
            SetState(hwnd, -1, 0, LVIS_SELECTED);
        return;
    }
    int anchor = row;
    bool alive;
    if (shift) {
        anchor = AnchorOr(*s, row);
        alive = SelectRows(hwnd, anchor, row, row, control);
    } else if (control) {
        const UINT selected = s->items[row].state & LVIS_SELECTED;
        alive = SetState(hwnd, row, (selected ^ LVIS_SELECTED) | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    } else {
        alive = SelectRows(hwnd, row, row, row, false);
    }
    if (ListState* now = alive ? StateOf(hwnd) : nullptr)
        now->selectionMark = anchor;
}

void ButtonUp(HWND hwnd, POINT p) {
    ListState* s = StateOf(hwnd);
    if (!s)
        return;
    // Releasing the capture tells this window it lost it, which forgets the press: read it first.
    const bool pressed = s->pressed;
    s->pressed = false;
    s->draggingThumb = false;
    if (::GetCapture() == hwnd)
        ::ReleaseCapture();
    if (!pressed || !(s = StateOf(hwnd)))
        return;
    NMITEMACTIVATE nm{};
    nm.hdr.code = NM_CLICK;
    nm.iItem = s->pressHit.iItem;
    nm.iSubItem = s->pressHit.iSubItem;
    nm.ptAction = p;
    Notify(hwnd, nm.hdr);
}

void DragThumb(HWND hwnd, POINT p) {
    ListState* s = StateOf(hwnd);
    if (!s || !s->draggingThumb)
        return;
    const RECT thumb = ThumbRect(hwnd, *s);
    const int travel = ViewHeight(hwnd) - (thumb.bottom - thumb.top);
    if (travel <= 0)
        return;
    const int offset = std::clamp(static_cast<int>(p.y) - HeaderHeight(hwnd) - s->dragGrab, 0, travel);
    SetScroll(hwnd, *s, static_cast<int>(static_cast<long long>(offset) * MaxScroll(hwnd, *s) / travel));
}

// The keys that walk the rows of a report view: the row they reach becomes the selected one and comes into view.
// With Shift, in a list that allows several selected rows, the rows from the anchor to it are selected instead.
bool MoveSelection(HWND hwnd, UINT key) {
    ListState* s = StateOf(hwnd);
    const int count = static_cast<int>(s->items.size());
    int current = -1;
    for (int i = 0; i < count && current < 0; ++i)
        if (s->items[i].state & LVIS_FOCUSED)
            current = i;
    if (current < 0)
        current = s->selectionMark;
    const int page = std::max(1, ViewHeight(hwnd) / std::max(1, RowHeight(hwnd, *s)));
    int target;
    switch (key) {
        case VK_UP:
            target = current - 1;
            break;
        case VK_DOWN:
            target = current + 1;
            break;
        case VK_PRIOR:
            target = current - page;
            break;
        case VK_NEXT:
            target = current + page;
            break;
        case VK_HOME:
            target = 0;
            break;
        case VK_END:
            target = count - 1;
            break;
        default:
            return false;
    }
    target = std::clamp(target, 0, count - 1);
    const bool shift = !(StyleOf(hwnd) & LVS_SINGLESEL) && (::GetKeyState(VK_SHIFT) & 0x8000);
    const int anchor = shift ? AnchorOr(*s, current < 0 ? target : current) : target;
    if (!SelectRows(hwnd, anchor, target, target, false))
        return true;
    if ((s = StateOf(hwnd))) {
        s->selectionMark = anchor;
        ::SendMessageW(hwnd, LVM_ENSUREVISIBLE, static_cast<WPARAM>(target), FALSE);
    }
    return true;
}

LRESULT CALLBACK ListViewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    ListState* s = StateOf(hwnd);
    switch (message) {
        case WM_NCCREATE:
            ::SetWindowLongPtrW(hwnd, kStateSlot, reinterpret_cast<LONG_PTR>(new ListState()));
            break;
        case WM_NCDESTROY:
            delete s;
            ::SetWindowLongPtrW(hwnd, kStateSlot, 0);
            break;
        default:
            break;
    }
    if (!s)
        return ::DefWindowProcW(hwnd, message, wParam, lParam);

    switch (message) {
        case WM_ERASEBKGND:
            return 1;  // the paint fills the whole client area
        case WM_PAINT:
            Paint(hwnd);
            return 0;
        case WM_SIZE:
            ClampScroll(hwnd, *s);
            ::InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            // The second press of a double click is a click as well, so a picker clicked twice quickly takes
            // two picks.
            ButtonDown(hwnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, wParam);
            if (message == WM_LBUTTONDBLCLK && StateOf(hwnd)) {
                NMITEMACTIVATE nm{};
                nm.hdr.code = NM_DBLCLK;
                nm.iItem = StateOf(hwnd)->pressHit.iItem;
                nm.iSubItem = StateOf(hwnd)->pressHit.iSubItem;
                nm.ptAction = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
                Notify(hwnd, nm.hdr);
            }
            return 0;
        case WM_LBUTTONUP:
            ButtonUp(hwnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            return 0;
        case WM_MOUSEMOVE:
            DragThumb(hwnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            return 0;
        case WM_CAPTURECHANGED:
            s->draggingThumb = false;
            s->pressed = false;
            return 0;
        case WM_MOUSEWHEEL: {
            const int notches = GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA;
            SetScroll(hwnd, *s, s->scroll - notches * ScrollStep(hwnd, *s));
            return 0;
        }
        case WM_KEYDOWN: {
            if (IsReport(hwnd) && !s->items.empty() && MoveSelection(hwnd, static_cast<UINT>(wParam)))
                return 0;
            const int step = ScrollStep(hwnd, *s);
            switch (wParam) {
                case VK_UP:
                    SetScroll(hwnd, *s, s->scroll - step);
                    return 0;
                case VK_DOWN:
                    SetScroll(hwnd, *s, s->scroll + step);
                    return 0;
                case VK_PRIOR:
                    SetScroll(hwnd, *s, s->scroll - ViewHeight(hwnd));
                    return 0;
                case VK_NEXT:
                    SetScroll(hwnd, *s, s->scroll + ViewHeight(hwnd));
                    return 0;
                case VK_HOME:
                    SetScroll(hwnd, *s, 0);
                    return 0;
                case VK_END:
                    SetScroll(hwnd, *s, MaxScroll(hwnd, *s));
                    return 0;
                default:
                    break;
            }
            break;
        }
        case WM_GETDLGCODE:
            return DLGC_WANTARROWS;

        case LVM_SETEXTENDEDLISTVIEWSTYLE: {
            const DWORD old = s->exStyle;
            const DWORD mask = wParam ? static_cast<DWORD>(wParam) : 0xFFFFFFFFu;
            s->exStyle = (s->exStyle & ~mask) | (static_cast<DWORD>(lParam) & mask);
            ::InvalidateRect(hwnd, nullptr, FALSE);
            return old;
        }
        case LVM_GETEXTENDEDLISTVIEWSTYLE:
            return s->exStyle;
        case LVM_SETIMAGELIST: {
            auto list = reinterpret_cast<HIMAGELIST>(lParam);
            int cx = 0, cy = 0;
            if (list)
                ImageList_GetIconSize(list, &cx, &cy);
            // Only the size is kept: the list may be destroyed right after, as a way to size the rows.
            HIMAGELIST old = nullptr;
            if (wParam == LVSIL_SMALL) {
                old = s->smallList;
                s->smallList = list;
                s->smallSize = SIZE{cx, cy};
            } else if (wParam == LVSIL_NORMAL) {
                old = s->normalList;
                s->normalList = list;
                s->normalSize = SIZE{cx, cy};
            }
            ClampScroll(hwnd, *s);
            ::InvalidateRect(hwnd, nullptr, FALSE);
            return reinterpret_cast<LRESULT>(old);
        }
        case LVM_GETIMAGELIST:
            return reinterpret_cast<LRESULT>(wParam == LVSIL_SMALL ? s->smallList : s->normalList);

        case LVM_INSERTCOLUMNW: {
            const auto* col = reinterpret_cast<const LVCOLUMNW*>(lParam);
            if (!col)
                return -1;
            Column c;
            ApplyColumn(c, *col);
            const int at = std::clamp(static_cast<int>(wParam), 0, static_cast<int>(s->columns.size()));
            s->columns.insert(s->columns.begin() + at, c);
            ::InvalidateRect(hwnd, nullptr, FALSE);
            return at;
        }
        case LVM_GETCOLUMNW:
        case LVM_SETCOLUMNW: {
            auto* col = reinterpret_cast<LVCOLUMNW*>(lParam);
            const int at = static_cast<int>(wParam);
            if (!col || at < 0 || at >= static_cast<int>(s->columns.size()))
                return FALSE;
            Column& c = s->columns[at];
            if (message == LVM_GETCOLUMNW) {
                if (col->mask & LVCF_TEXT)
                    CopyText(c.text, col->pszText, col->cchTextMax);
                if (col->mask & LVCF_WIDTH)
                    col->cx = c.width;
                if (col->mask & LVCF_FMT)
                    col->fmt = c.format;
                if (col->mask & LVCF_SUBITEM)
                    col->iSubItem = at;
                return TRUE;
            }
            ApplyColumn(c, *col);
            ::InvalidateRect(hwnd, nullptr, FALSE);
            return TRUE;
        }
        case LVM_SETCOLUMNWIDTH: {
            const int at = static_cast<int>(wParam);
            if (at < 0 || at >= static_cast<int>(s->columns.size()))
                return FALSE;
            s->columns[at].width = std::max(0, static_cast<int>(static_cast<short>(LOWORD(lParam))));
            ::InvalidateRect(hwnd, nullptr, FALSE);
            return TRUE;
        }
        case LVM_GETCOLUMNWIDTH: {
            const int at = static_cast<int>(wParam);
            return at >= 0 && at < static_cast<int>(s->columns.size()) ? s->columns[at].width : 0;
        }
        case LVM_DELETECOLUMN: {
            const int at = static_cast<int>(wParam);
            if (at < 0 || at >= static_cast<int>(s->columns.size()))
                return FALSE;
            s->columns.erase(s->columns.begin() + at);
            ::InvalidateRect(hwnd, nullptr, FALSE);
            return TRUE;
        }

        case LVM_GETITEMCOUNT:
            return static_cast<LRESULT>(s->items.size());
        case LVM_INSERTITEMW: {
            const auto* in = reinterpret_cast<const LVITEMW*>(lParam);
            if (!in || in->iSubItem != 0 || in->iItem < 0)
                return -1;
            Item item;
            if ((in->mask & LVIF_TEXT) && in->pszText)
                item.texts.emplace_back(in->pszText);
            if (in->mask & LVIF_IMAGE)
                item.image = in->iImage;
            if (in->mask & LVIF_PARAM)
                item.data = in->lParam;
            if (in->mask & LVIF_STATE)
                item.state = in->state & in->stateMask;
            const int at = std::min(in->iItem, static_cast<int>(s->items.size()));
            s->items.insert(s->items.begin() + at, std::move(item));
            if (s->selectionMark >= at)
                ++s->selectionMark;
            ::InvalidateRect(hwnd, nullptr, FALSE);
            return at;
        }
        case LVM_SETITEMW:
        case LVM_GETITEMW: {
            auto* io = reinterpret_cast<LVITEMW*>(lParam);
            if (!io || io->iItem < 0 || io->iItem >= static_cast<int>(s->items.size()))
                return FALSE;
            Item& item = s->items[io->iItem];
            if (message == LVM_GETITEMW) {
                if (io->mask & LVIF_TEXT) {
                    const size_t sub = static_cast<size_t>(std::max(io->iSubItem, 0));
                    CopyText(sub < item.texts.size() ? item.texts[sub] : std::wstring(), io->pszText, io->cchTextMax);
                }
                if (io->mask & LVIF_IMAGE)
                    io->iImage = item.image;
                if (io->mask & LVIF_PARAM)
                    io->lParam = item.data;
                if (io->mask & LVIF_STATE)
                    io->state = item.state & io->stateMask;
                return TRUE;
            }
            if (io->mask & LVIF_TEXT)
                SetItemTexts(item, io->iSubItem, io->pszText);
            if (io->mask & LVIF_IMAGE)
                item.image = io->iImage;
            if (io->mask & LVIF_PARAM)
                item.data = io->lParam;
            const RECT r = ItemBounds(hwnd, *s, io->iItem);
            ::InvalidateRect(hwnd, &r, FALSE);
            if (io->mask & LVIF_STATE)
                return SetState(hwnd, io->iItem, io->state, io->stateMask) ? TRUE : FALSE;
            return TRUE;
        }
        case LVM_SETITEMTEXTW:
        case LVM_GETITEMTEXTW: {
            auto* io = reinterpret_cast<LVITEMW*>(lParam);
            const int index = static_cast<int>(wParam);
            if (!io || index < 0 || index >= static_cast<int>(s->items.size()))
                return message == LVM_GETITEMTEXTW ? 0 : FALSE;
            Item& item = s->items[index];
            if (message == LVM_SETITEMTEXTW) {
                SetItemTexts(item, io->iSubItem, io->pszText);
                const RECT r = ItemBounds(hwnd, *s, index);
                ::InvalidateRect(hwnd, &r, FALSE);
                return TRUE;
            }
            const size_t sub = static_cast<size_t>(std::max(io->iSubItem, 0));
            const std::wstring text = sub < item.texts.size() ? item.texts[sub] : std::wstring();
            CopyText(text, io->pszText, io->cchTextMax);
            return io->pszText && io->cchTextMax > 0 ? static_cast<LRESULT>(std::wcslen(io->pszText)) : 0;
        }
        case LVM_SETITEMSTATE: {
            const auto* io = reinterpret_cast<const LVITEMW*>(lParam);
            if (!io)
                return FALSE;
            const int index = static_cast<int>(wParam);
            if (index >= static_cast<int>(s->items.size()) || index < -1)
                return FALSE;
            return SetState(hwnd, index, io->state, io->stateMask) ? TRUE : FALSE;
        }
        case LVM_GETITEMSTATE: {
            const int index = static_cast<int>(wParam);
            if (index < 0 || index >= static_cast<int>(s->items.size()))
                return 0;
            return s->items[index].state & static_cast<UINT>(lParam);
        }
        case LVM_GETNEXTITEM: {
            const UINT want = static_cast<UINT>(lParam) & (LVNI_SELECTED | LVNI_FOCUSED);
            for (int i = static_cast<int>(wParam) + 1; i < static_cast<int>(s->items.size()); ++i) {
                const UINT state = s->items[i].state;
                if ((!(want & LVNI_SELECTED) || (state & LVIS_SELECTED)) &&
                    (!(want & LVNI_FOCUSED) || (state & LVIS_FOCUSED)))
                    return i;
            }
            return -1;
        }
        case LVM_GETITEMRECT: {
            auto* r = reinterpret_cast<RECT*>(lParam);
            const int index = static_cast<int>(wParam);
            if (!r || index < 0 || index >= static_cast<int>(s->items.size()))
                return FALSE;
            *r = ItemPart(hwnd, *s, index, static_cast<UINT>(r->left));
            return TRUE;
        }
        case LVM_HITTEST:
        case LVM_SUBITEMHITTEST: {
            auto* info = reinterpret_cast<LVHITTESTINFO*>(lParam);
            if (!info)
                return -1;
            HitTest(hwnd, *s, *info);
            return info->iItem;
        }
        case LVM_ENSUREVISIBLE: {
            const int index = static_cast<int>(wParam);
            if (index < 0 || index >= static_cast<int>(s->items.size()))
                return FALSE;
            const RECT r = ItemBounds(hwnd, *s, index);
            const int top = HeaderHeight(hwnd);
            const int bottom = ClientOf(hwnd).bottom;
            if (lParam && r.bottom > top && r.top < bottom)
                return TRUE;
            if (r.top < top)
                SetScroll(hwnd, *s, s->scroll - (top - r.top));
            else if (r.bottom > bottom)
                SetScroll(hwnd, *s, s->scroll + (r.bottom - bottom));
            return TRUE;
        }
        case LVM_GETTOPINDEX: {
            if (IsReport(hwnd))
                return s->scroll / std::max(1, RowHeight(hwnd, *s));
            return s->scroll / std::max<int>(1, IconCell(*s).cy) * IconColumns(hwnd, *s, BarShown(hwnd, *s));
        }
        case LVM_SCROLL:
            SetScroll(hwnd, *s, s->scroll + static_cast<int>(lParam));
            return TRUE;
        case LVM_GETSELECTIONMARK:
            return s->selectionMark;
        case LVM_SETSELECTIONMARK: {
            const int old = s->selectionMark;
            s->selectionMark = static_cast<int>(lParam);
            return old;
        }
        case LVM_DELETEITEM: {
            const int index = static_cast<int>(wParam);
            if (index < 0 || index >= static_cast<int>(s->items.size()))
                return FALSE;
            s->items.erase(s->items.begin() + index);
            if (s->selectionMark == index)
                s->selectionMark = -1;
            else if (s->selectionMark > index)
                --s->selectionMark;
            ClampScroll(hwnd, *s);
            ::InvalidateRect(hwnd, nullptr, FALSE);
            return TRUE;
        }
        case LVM_DELETEALLITEMS:
            s->items.clear();
            s->selectionMark = -1;
            s->scroll = 0;
            s->pressed = false;
            ::InvalidateRect(hwnd, nullptr, FALSE);
            return TRUE;
        default:
            break;
    }
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

namespace platform::detail {

void RegisterListViewClass() {
    RegisterBuiltInClass(WC_LISTVIEWW, &ListViewProc, CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW), nullptr, 64);
}

}  // namespace platform::detail

// ---- image lists ----

HIMAGELIST ImageList_Create(int cx, int cy, UINT, int, int) {
    if (cx < 0 || cy < 0)
        return nullptr;
    return reinterpret_cast<HIMAGELIST>(new ImageListRecord{cx, cy});
}

BOOL ImageList_Destroy(HIMAGELIST list) {
    delete reinterpret_cast<ImageListRecord*>(list);
    return list != nullptr;
}

BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy) {
    const auto* record = reinterpret_cast<const ImageListRecord*>(list);
    if (!record)
        return FALSE;
    if (cx)
        *cx = record->cx;
    if (cy)
        *cy = record->cy;
    return TRUE;
}

BOOL CImageList::Create(int cx, int cy, UINT flags, int initial, int grow) {
    DeleteImageList();
    m_hImageList = ImageList_Create(cx, cy, flags, initial, grow);
    return m_hImageList != nullptr;
}

BOOL CImageList::DeleteImageList() {
    if (!m_hImageList)
        return FALSE;
    ImageList_Destroy(m_hImageList);
    m_hImageList = nullptr;
    return TRUE;
}

int CHeaderCtrl::GetItemCount() const {
    int count = 0;
    LVCOLUMNW column{};
    column.mask = LVCF_WIDTH;
    while (::SendMessageW(m_hList, LVM_GETCOLUMNW, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(&column)))
        ++count;
    return count;
}

// ---- CListCtrl ----

IMPLEMENT_DYNAMIC(CListCtrl, CWnd)

BOOL CListCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(WC_LISTVIEWW, nullptr, style, rect, parent, id);
}

DWORD CListCtrl::SetExtendedStyle(DWORD exStyle) {
    return static_cast<DWORD>(SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(exStyle)));
}

DWORD CListCtrl::GetExtendedStyle() const {
    return static_cast<DWORD>(SendMessage(LVM_GETEXTENDEDLISTVIEWSTYLE));
}

CImageList* CListCtrl::SetImageList(CImageList* list, int type) {
    SendMessage(LVM_SETIMAGELIST, static_cast<WPARAM>(type),
                reinterpret_cast<LPARAM>(list ? list->GetSafeHandle() : nullptr));
    return nullptr;  // the previous list is not tracked as an object
}

CHeaderCtrl* CListCtrl::GetHeaderCtrl() {
    if (!m_hWnd)
        return nullptr;
    m_pHeader = std::make_unique<CHeaderCtrl>(m_hWnd);
    return m_pHeader.get();
}

int CListCtrl::InsertColumn(int column, LPCWSTR heading, int format, int width, int subItem) {
    LVCOLUMNW col{};
    col.mask = LVCF_TEXT | LVCF_FMT;
    col.fmt = format;
    col.pszText = const_cast<LPWSTR>(heading ? heading : L"");
    if (width >= 0) {
        col.mask |= LVCF_WIDTH;
        col.cx = width;
    }
    if (subItem >= 0) {
        col.mask |= LVCF_SUBITEM;
        col.iSubItem = subItem;
    }
    return static_cast<int>(
        SendMessage(LVM_INSERTCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&col)));
}

BOOL CListCtrl::SetColumnWidth(int column, int cx) {
    return static_cast<BOOL>(SendMessage(LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(column), MAKELPARAM(cx, 0)));
}

int CListCtrl::GetColumnWidth(int column) const {
    return static_cast<int>(SendMessage(LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column)));
}

int CListCtrl::GetItemCount() const {
    return static_cast<int>(SendMessage(LVM_GETITEMCOUNT));
}

int CListCtrl::InsertItem(int item, LPCWSTR text) {
    return InsertItem(LVIF_TEXT, item, text, 0, 0, 0, 0);
}

int CListCtrl::InsertItem(UINT mask, int item, LPCWSTR text, UINT state, UINT stateMask, int image, LPARAM lParam) {
    LVITEMW lvi{};
    lvi.mask = mask;
    lvi.iItem = item;
    lvi.pszText = const_cast<LPWSTR>(text);
    lvi.state = state;
    lvi.stateMask = stateMask;
    lvi.iImage = image;
    lvi.lParam = lParam;
    return InsertItem(&lvi);
}

int CListCtrl::InsertItem(const LVITEMW* item) {
    return static_cast<int>(SendMessage(LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(item)));
}

BOOL CListCtrl::SetItemText(int item, int subItem, LPCWSTR text) {
    LVITEMW lvi{};
    lvi.iSubItem = subItem;
    lvi.pszText = const_cast<LPWSTR>(text);
    return static_cast<BOOL>(SendMessage(LVM_SETITEMTEXTW, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&lvi)));
}

CString CListCtrl::GetItemText(int item, int subItem) const {
    std::vector<wchar_t> buffer(260);
    for (;;) {
        LVITEMW lvi{};
        lvi.iSubItem = subItem;
        lvi.pszText = buffer.data();
        lvi.cchTextMax = static_cast<int>(buffer.size());
        const auto n = static_cast<size_t>(
            SendMessage(LVM_GETITEMTEXTW, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&lvi)));
        if (n + 1 < buffer.size())
            return CString(buffer.data());
        buffer.resize(buffer.size() * 2);
    }
}

BOOL CListCtrl::SetItemData(int item, DWORD_PTR data) {
    LVITEMW lvi{};
    lvi.mask = LVIF_PARAM;
    lvi.iItem = item;
    lvi.lParam = static_cast<LPARAM>(data);
    return static_cast<BOOL>(SendMessage(LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&lvi)));
}

DWORD_PTR CListCtrl::GetItemData(int item) const {
    LVITEMW lvi{};
    lvi.mask = LVIF_PARAM;
    lvi.iItem = item;
    if (!SendMessage(LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&lvi)))
        return 0;
    return static_cast<DWORD_PTR>(lvi.lParam);
}

BOOL CListCtrl::SetItemState(int item, UINT state, UINT mask) {
    LVITEMW lvi{};
    lvi.state = state;
    lvi.stateMask = mask;
    return static_cast<BOOL>(SendMessage(LVM_SETITEMSTATE, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&lvi)));
}

UINT CListCtrl::GetItemState(int item, UINT mask) const {
    return static_cast<UINT>(SendMessage(LVM_GETITEMSTATE, static_cast<WPARAM>(item), static_cast<LPARAM>(mask)));
}

BOOL CListCtrl::GetItemRect(int item, LPRECT rect, UINT code) const {
    if (!rect)
        return FALSE;
    rect->left = static_cast<LONG>(code);
    return static_cast<BOOL>(SendMessage(LVM_GETITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(rect)));
}

int CListCtrl::GetNextItem(int item, int flags) const {
    return static_cast<int>(SendMessage(LVM_GETNEXTITEM, static_cast<WPARAM>(item), static_cast<LPARAM>(flags)));
}

int CListCtrl::GetSelectionMark() const {
    return static_cast<int>(SendMessage(LVM_GETSELECTIONMARK));
}

int CListCtrl::SetSelectionMark(int item) {
    return static_cast<int>(SendMessage(LVM_SETSELECTIONMARK, 0, static_cast<LPARAM>(item)));
}

int CListCtrl::HitTest(CPoint point, UINT* flags) const {
    LVHITTESTINFO info{};
    info.pt = point;
    const int item = static_cast<int>(SendMessage(LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)));
    if (flags)
        *flags = info.flags;
    return item;
}

int CListCtrl::SubItemHitTest(LVHITTESTINFO* info) {
    return static_cast<int>(SendMessage(LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(info)));
}

BOOL CListCtrl::EnsureVisible(int item, BOOL partialOk) {
    return static_cast<BOOL>(SendMessage(LVM_ENSUREVISIBLE, static_cast<WPARAM>(item), partialOk));
}

int CListCtrl::GetTopIndex() const {
    return static_cast<int>(SendMessage(LVM_GETTOPINDEX));
}

BOOL CListCtrl::DeleteItem(int item) {
    return static_cast<BOOL>(SendMessage(LVM_DELETEITEM, static_cast<WPARAM>(item)));
}

BOOL CListCtrl::DeleteAllItems() {
    return static_cast<BOOL>(SendMessage(LVM_DELETEALLITEMS));
}
