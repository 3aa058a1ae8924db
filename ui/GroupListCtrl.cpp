/*
 * Holds a scrolling list of groups whose items stand in columns, with its data, layout, hit
 * testing, selection and keyboard control. m_groups owns the groups in display order and m_items
 * owns the items under their group's index, while the selection and the hover entry merely point
 * at entries. The layout stores group rectangles in content coordinates, and item places are
 * computed from them when needed. Hit testing and the keyboard shift those rectangles by
 * m_nScrollPos, so they depend on the latest layout.
 */
#include "ui/GroupListCtrl.h"

#include <algorithm>

#include "res/Resource.h"
#include "ui/ResManager.h"
#include "ui/SkinScrollWnd.h"

IMPLEMENT_DYNAMIC(CGroupListCtrl, CWnd)

BEGIN_MESSAGE_MAP(CGroupListCtrl, CWnd)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_ERASEBKGND()
ON_WM_PAINT()
ON_WM_VSCROLL()
ON_WM_MOUSEWHEEL()
ON_WM_TIMER()
ON_WM_MOUSEMOVE()
ON_WM_KEYDOWN()
ON_WM_DESTROY()
ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

CWnd* g_pVorbelMainView = nullptr;

namespace {

// Columns are at least this wide.
constexpr int kMinColumnWidth = 250;

// Rounds up, so a partly filled row counts as a row: 7 items in 3 columns give (7 + 2) / 3 = 3. A
// divisor of 0 gives 0.
int CeilDiv(int a, int b) {
    return b > 0 ? (a + b - 1) / b : 0;
}

Gdiplus::SolidBrush* BlackBrush() {
    return new Gdiplus::SolidBrush(Gdiplus::Color(0xFF000000));
}

}  // namespace

CGroupListCtrl::CGroupListCtrl() {
    // Every brush exists from the start, so SetStyle only has to recolour them.
    for (Gdiplus::SolidBrush** brush :
         {&m_pStyleBrush1, &m_pStyleBrush2, &m_pHeaderTextBrush, &m_pHeaderBkBrush, &m_pStyleBrush5, &m_pStyleBrush6,
          &m_pListBkBrush, &m_pSelectedBrush, &m_pHoverBrush})
        *brush = BlackBrush();
    m_hDragCursor = ::LoadCursorW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDC_DRAG_ITEM));
    m_scrollInfo.cbSize = sizeof(SCROLLINFO);
}

CGroupListCtrl::~CGroupListCtrl() {
    // Also runs in OnDestroy; when that came first, this call finds the containers empty.
    DeleteAll();
    delete m_pHeaderFont;
    for (Gdiplus::Font* font : m_pItemFonts)
        delete font;
    for (Gdiplus::SolidBrush* brush : {m_pStyleBrush1, m_pStyleBrush2, m_pHeaderTextBrush, m_pHeaderBkBrush,
                                       m_pStyleBrush5, m_pStyleBrush6, m_pListBkBrush, m_pSelectedBrush, m_pHoverBrush})
        delete brush;
}

BOOL CGroupListCtrl::CreateList(const RECT& rect, CWnd* pParent, UINT id, bool showGroupHeaders, int singleColumn,
                                int options, DWORD extraStyles) {
    // Set before the window is created, because the size message sent during creation already runs
    // the layout, which reads them. The single-column flag is only a starting value: the layout
    // overwrites it as soon as a group has items.
    m_bShowGroupHeaders = showGroupHeaders ? 1 : 0;
    m_bSingleColumn = singleColumn;
    m_nOptions = options;
    return CWnd::Create(nullptr, nullptr, extraStyles | WS_CHILD | WS_VSCROLL, rect, pParent, id);
}

void CGroupListCtrl::DrawListItem(GroupListEntry*, Gdiplus::Graphics*, int) {}

void CGroupListCtrl::DrawOverlay(Gdiplus::Graphics*) {}

void CGroupListCtrl::SetStyle(const GroupListStyle& style) {
    // The old font is deleted before the new one is cloned, so the source must not be one of this
    // list's own fonts. A null source leaves the target without a font.
    auto clone = [](Gdiplus::Font*& target, Gdiplus::Font* source) {
        delete target;
        target = source ? source->Clone() : nullptr;
    };
    // Unlike a null font, a null colour leaves the brush as it was.
    auto colour = [](Gdiplus::SolidBrush* brush, const Gdiplus::ARGB* color) {
        if (brush && color)
            brush->SetColor(Gdiplus::Color(*color));
    };
    clone(m_pHeaderFont, style.pairs[0].pFont);
    colour(m_pHeaderTextBrush, style.pairs[0].pColor);
    // Pair 0 belongs to the header, so pairs 1 to 4 fill item fonts 0 to 3.
    for (int i = 0; i < 4; ++i)
        clone(m_pItemFonts[i], style.pairs[i + 1].pFont);
    colour(m_pStyleBrush5, style.pairs[1].pColor);
    colour(m_pStyleBrush6, style.pairs[2].pColor);
    colour(m_pStyleBrush2, style.pairs[3].pColor);
    colour(m_pStyleBrush1, style.pairs[4].pColor);
}

// ---- Groups ----

GroupListEntry* CGroupListCtrl::AddGroup(LPCWSTR name, int state, int userGroup, int userValue, int) {
    // The list owns the new group; the returned pointer stays valid until the group is deleted. No
    // layout happens here, so the caller asks for one after adding.
    auto* group = new GroupListEntry;
    group->nKind = userGroup ? GroupListEntry::kUserGroup : GroupListEntry::kPlainGroup;
    group->strText = name ? name : L"";
    // Without headers a group could never be opened again, so every group is open.
    group->nState = m_bShowGroupHeaders ? state : GroupListEntry::kOpen;
    group->nUserValue = userValue;
    m_groups.push_back(group);
    // Kept parallel to m_groups. The stored number is the count after the push, so the first group
    // gets 1, not 0.
    m_slideOffsets.push_back(SlideOffset{static_cast<int>(m_groups.size()), 0});
    return group;
}

// Returns 0 for null or a group that is not in this list, otherwise 1. It does not lay the list
// out again.
int CGroupListCtrl::DeleteGroup(GroupListEntry* pGroup) {
    const int index = FindGroupIndex(pGroup);
    if (index < 0)
        return 0;
    auto slot = m_items.find(index);
    if (slot != m_items.end()) {
        for (GroupListEntry* item : slot->second) {
            // The selection and the hover entry do not own what they point at, so both must let go
            // of an item before it is freed.
            m_selection.erase(std::remove(m_selection.begin(), m_selection.end(), item), m_selection.end());
            if (m_pHoverEntry == item)
                m_pHoverEntry = nullptr;
            DeleteEntry(item);
        }
        m_items.erase(slot);
    }
    m_groups.erase(m_groups.begin() + index);
    if (index < static_cast<int>(m_slideOffsets.size()))
        m_slideOffsets.erase(m_slideOffsets.begin() + index);
    m_selection.erase(std::remove(m_selection.begin(), m_selection.end(), pGroup), m_selection.end());
    if (m_pHoverEntry == pGroup)
        m_pHoverEntry = nullptr;
    // The animation refers to its group by index, which would name another group after the
    // removal.
    if (m_nAnimatedGroup == index)
        m_nAnimatedGroup = -1;
    DeleteEntry(pGroup);
    return 1;
}

int CGroupListCtrl::FindGroupIndex(const GroupListEntry* pEntry) const {
    auto it = std::find(m_groups.begin(), m_groups.end(), pEntry);
    return pEntry && it != m_groups.end() ? static_cast<int>(it - m_groups.begin()) : -1;
}

GroupListEntry* CGroupListCtrl::GetGroupAt(int index) const {
    return index >= 0 && index < static_cast<int>(m_groups.size()) ? m_groups[static_cast<std::size_t>(index)]
                                                                   : nullptr;
}

// A group without items may have no slot in m_items, so a missing slot counts as 0. Looking it up
// with find avoids creating one.
int CGroupListCtrl::GetGroupItemCount(int index) const {
    auto it = m_items.find(index);
    return it == m_items.end() ? 0 : static_cast<int>(it->second.size());
}

GroupListEntry* CGroupListCtrl::GetGroupItem(int index, int position) const {
    auto it = m_items.find(index);
    if (it == m_items.end() || position < 0 || position >= static_cast<int>(it->second.size()))
        return nullptr;
    return it->second[static_cast<std::size_t>(position)];
}

// The vector is a copy, but the entries in it still belong to the list.
std::vector<GroupListEntry*> CGroupListCtrl::GetGroupItems(int index) const {
    auto it = m_items.find(index);
    return it == m_items.end() ? std::vector<GroupListEntry*>() : it->second;
}

GroupListEntry* CGroupListCtrl::GetFirstItem(const GroupListEntry* pGroup) const {
    return GetGroupItem(FindGroupIndex(pGroup), 0);
}

// Trusts the index stored in the item and does not search the slots, unlike FindItemPosition.
GroupListEntry* CGroupListCtrl::GetItemGroup(const GroupListEntry* pItem) const {
    return pItem ? GetGroupAt(pItem->nGroupIndex) : nullptr;
}

int CGroupListCtrl::GetItemCount() const {
    int count = 0;
    for (const auto& slot : m_items)
        count += static_cast<int>(slot.second.size());
    return count;
}

// Stays on one level: a group leads to the next group, an item to the next item of the same group.
// The last item of a group gives null rather than the first item of the next group.
GroupListEntry* CGroupListCtrl::GetNextEntry(const GroupListEntry* pEntry) const {
    if (!pEntry)
        return nullptr;
    if (pEntry->IsGroup())
        return GetGroupAt(FindGroupIndex(pEntry) + 1);
    int group = 0, position = 0;
    return FindItemPosition(pEntry, &group, &position) ? GetGroupItem(group, position + 1) : nullptr;
}

// Searches slot by slot, so the cost grows with the number of items. Either output pointer may be
// null, and both outputs stay untouched when the item is not found.
bool CGroupListCtrl::FindItemPosition(const GroupListEntry* pItem, int* pGroupIndex, int* pPosition) const {
    if (!pItem)
        return false;
    for (const auto& [group, items] : m_items) {
        auto it = std::find(items.begin(), items.end(), pItem);
        if (it != items.end()) {
            if (pGroupIndex)
                *pGroupIndex = group;
            if (pPosition)
                *pPosition = static_cast<int>(it - items.begin());
            return true;
        }
    }
    return false;
}

CSkinScrollWnd* CGroupListCtrl::WrapInSkinScroll() {
    auto* scroll = new CSkinScrollWnd;
    // On failure m_pScrollHost keeps its former value and the caller gets null.
    if (!scroll->WrapWindow(this)) {
        delete scroll;
        return nullptr;
    }
    m_pScrollHost = scroll;
    return scroll;
}

bool CGroupListCtrl::ContainsKey(const CString& key) {
    // Locked at once and released by the destructor, so the early return unlocks too.
    CSingleLock lock(&m_lock, TRUE);
    for (const auto& slot : m_items)
        for (const GroupListEntry* item : slot.second)
            if (item->strKey == key)
                return true;
    return false;
}

// The lock covers the search only. The returned pointers remain the list's and dangle once their
// items are deleted.
std::vector<GroupListEntry*> CGroupListCtrl::FindItemsByKey(const CString& key) {
    std::vector<GroupListEntry*> found;
    CSingleLock lock(&m_lock, TRUE);
    for (const auto& slot : m_items)
        for (GroupListEntry* item : slot.second)
            if (item->strKey == key)
                found.push_back(item);
    return found;
}

// ---- Items ----

void CGroupListCtrl::DeleteEntry(GroupListEntry* pEntry) {
    // Frees the entry with the thumbnail it owns, but removes it from no container. Callers drop
    // every pointer to it themselves.
    if (!pEntry)
        return;
    delete pEntry->pThumbnail;
    delete pEntry;
}

// Returns false for null or an unknown item. Otherwise it takes the item out of the selection, its
// slot and the hover entry before freeing it.
bool CGroupListCtrl::DeleteItem(GroupListEntry* pItem) {
    {
        CSingleLock lock(&m_lock, TRUE);
        int group = 0, position = 0;
        if (!FindItemPosition(pItem, &group, &position))
            return false;
        m_selection.erase(std::remove(m_selection.begin(), m_selection.end(), pItem), m_selection.end());
        auto& items = m_items[group];
        items.erase(items.begin() + position);
        // An emptied slot goes away altogether; the reference to its vector must not be used after
        // this.
        if (items.empty())
            m_items.erase(group);
        if (m_pHoverEntry == pItem)
            m_pHoverEntry = nullptr;
        DeleteEntry(pItem);
    }
    // Runs after the inner scope has released the lock, so the layout does not hold it.
    UpdateLayout();
    return true;
}

// Pointers that own nothing are cleared first, then groups and items are freed. It neither lays
// out nor repaints, which lets it run while the window or the object is being destroyed.
void CGroupListCtrl::DeleteAll() {
    m_selection.clear();
    m_slideOffsets.clear();
    m_pHoverEntry = nullptr;
    m_nAnimatedGroup = -1;
    for (GroupListEntry* group : m_groups)
        DeleteEntry(group);
    m_groups.clear();
    // The lock guards the items; the groups above are freed without it.
    CSingleLock lock(&m_lock, TRUE);
    for (auto& slot : m_items) {
        for (GroupListEntry* item : slot.second)
            DeleteEntry(item);
    }
    m_items.clear();
}

void CGroupListCtrl::SetItemText(GroupListEntry* pEntry, LPCWSTR text) {
    if (!pEntry)
        return;
    // A null text becomes an empty one. Before the window exists the text is stored without a
    // repaint.
    pEntry->strText = text ? text : L"";
    if (m_hWnd)
        Invalidate(FALSE);
}

void CGroupListCtrl::SetItemSubText(GroupListEntry* pEntry, LPCWSTR text) {
    if (!pEntry)
        return;
    pEntry->strSubText = text ? text : L"";
    if (m_hWnd)
        Invalidate(FALSE);
}

void CGroupListCtrl::SetItemImage(GroupListEntry* pEntry, Gdiplus::Bitmap* pBitmap) {
    if (!pEntry || !pBitmap || pBitmap->GetLastStatus() != Gdiplus::Ok)
        return;
    // The entry gets its own copy and the caller keeps its bitmap. Copying before the delete means
    // that the entry's present thumbnail is still intact if it is the source.
    Gdiplus::Bitmap* copy = pBitmap->Clone(0, 0, static_cast<INT>(pBitmap->GetWidth()),
                                           static_cast<INT>(pBitmap->GetHeight()), pBitmap->GetPixelFormat());
    delete pEntry->pThumbnail;
    pEntry->pThumbnail = copy;
    if (m_hWnd)
        Invalidate(FALSE);
}

// ---- Layout ----

void CGroupListCtrl::UpdateLayout() {
    // With m_bLayoutEnabled off, calls are dropped and not remembered, so several changes can
    // share one layout. Whoever turns it on again has to call this once more.
    if (!m_bLayoutEnabled || !m_hWnd)
        return;
    CRect client;
    GetClientRect(&client);
    RecalcLayout(client.Width(), client.Height());
    Invalidate(TRUE);
}

// Stacks the groups from y = 0 downwards in content coordinates, without the scroll position. With
// a width of 800, 7 items stand in 800 / 250 = 3 columns and 3 rows; with items 60 high and a
// header of 30, the open group is 3 * 60 + 30 = 210 high.
void CGroupListCtrl::RecalcLayout(int width, int height) {
    m_rcClient = CRect(0, 0, width, height);
    m_nColumnCount = 0;
    const int cols = width / kMinColumnWidth;
    const int header = m_bShowGroupHeaders ? m_nHeaderHeight : 0;
    int y = 0;
    for (std::size_t i = 0; i < m_groups.size(); ++i) {
        GroupListEntry* group = m_groups[i];
        const int count = GetGroupItemCount(static_cast<int>(i));
        int rows = 0;
        if (count > 0) {
            // Below 250 pixels the division gives 0, yet one column is still needed. The count
            // stays 0 only while no group has items.
            m_nColumnCount = cols == 0 ? 1 : std::max(m_nColumnCount, cols);
            m_bSingleColumn = m_nColumnCount < 2;
            rows = CeilDiv(count, m_nColumnCount);
        }
        switch (group->nState) {
            case GroupListEntry::kOpen:
                group->rect = CRect(0, y, width, y + rows * m_nItemHeight + header);
                break;
            case GroupListEntry::kClosed:
                group->rect = CRect(0, y, width, y + m_nHeaderHeight);
                break;
            // An opening group already takes its full height, so the groups after it are placed
            // below its final end.
            case GroupListEntry::kOpening:
                group->rect = CRect(0, y, width, y + rows * m_nItemHeight + m_nHeaderHeight);
                break;
            default:
                // A closing group keeps its rectangle; the next animation tick lays it out.
                continue;
        }
        y = group->rect.bottom;
    }
    // A fraction spreads the remainder over the columns: 800 / 3 is about 266.67. Without items
    // the one column is as wide as the window.
    m_fColumnWidth = m_nColumnCount != 0 ? static_cast<float>(width) / static_cast<float>(std::max(cols, 1))
                                         : static_cast<float>(width);
    m_nContentHeight = y;
    if (m_nContentHeight != 0)
        UpdateIndexMarkers();
    m_nClientWidth = width;
    m_nClientHeight = height;
    UpdateScrollBar();
}

// Not a plain query: it also updates the column count and the single-column flag. Unlike the
// layout it does not start from 0, so the count can grow here but falls only to 1, for widths
// below 250. After 3 columns, a width of 600 offers 2, but the count stays 3 and 7 items give 3
// rows.
int CGroupListCtrl::GetGroupRowCount(int groupIndex, int width) {
    const int count = GetGroupItemCount(groupIndex);
    if (m_items.empty() || count == 0)
        return 0;
    const int cols = width / kMinColumnWidth;
    if (cols == 0)
        m_nColumnCount = 1;
    else if (cols >= m_nColumnCount)
        m_nColumnCount = cols;
    m_bSingleColumn = m_nColumnCount < 2;
    return CeilDiv(count, m_nColumnCount);
}

// ---- Hit testing and selection ----

CRect CGroupListCtrl::Scrolled(const GroupListEntry* pGroup) const {
    // Turns content coordinates into client coordinates: a top of 500 with a scroll position of
    // 120 becomes 380.
    CRect r = pGroup->rect;
    r.OffsetRect(0, -m_nScrollPos);
    return r;
}

GroupListEntry* CGroupListCtrl::HitTestGroupItem(int groupIndex, CPoint point) const {
    const GroupListEntry* group = GetGroupAt(groupIndex);
    if (!group)
        return nullptr;
    const CRect r = Scrolled(group);
    if (!r.PtInRect(point) || point.y < r.top + m_nHeaderHeight || m_nItemHeight <= 0)
        return nullptr;
    // With a header of 30, items 60 high and 3 columns in a width of 800, a point 100 below the
    // group's top at x = 600 lies in row 70 / 60 = 1 and column 600 / 266.67 = 2, so index 1 * 3 +
    // 2 = 5.
    const int row = (point.y - (r.top + m_nHeaderHeight)) / m_nItemHeight;
    const int column = m_fColumnWidth > 0 ? static_cast<int>(static_cast<float>(point.x) / m_fColumnWidth) : 0;
    const int index = row * m_nColumnCount + column;
    const int count = GetGroupItemCount(groupIndex);
    // The last row may be partly empty; a point on a free place there gives null.
    return count > 0 && index >= 0 && index <= count - 1 ? GetGroupItem(groupIndex, index) : nullptr;
}

// Gives the group itself for a point on its header strip, an item for a point on one, and null for
// free space. The point is in client coordinates.
GroupListEntry* CGroupListCtrl::HitTest(int x, int y) const {
    const CPoint point(x, y);
    for (std::size_t i = 0; i < m_groups.size(); ++i) {
        const CRect r = Scrolled(m_groups[i]);
        if (!r.PtInRect(point))
            continue;
        if (point.y < r.top + m_nHeaderHeight)
            return m_groups[i];
        return HitTestGroupItem(static_cast<int>(i), point);
    }
    return nullptr;
}

// Writes the rectangle only when the point is on the button, so the caller sets it to an empty one
// beforehand and tests it afterwards.
void CGroupListCtrl::GetGroupButtonRect(RECT* pRect, int x, int y) const {
    if (!pRect)
        return;
    const CPoint point(x, y);
    for (const GroupListEntry* group : m_groups) {
        const CRect r = Scrolled(group);
        const CRect header(r.left, r.top, r.right, r.top + m_nHeaderHeight);
        if (!r.PtInRect(point) || !header.PtInRect(point))
            continue;
        const bool close = group->nUserValue != 0;
        Gdiplus::Image* image = CResManager::GetGlobalImage(close ? L"GroupList.GroupClose" : L"GroupList.GroupOn");
        // Without an image the button has no size and no point can hit it. With the header's right
        // edge at 800 and an image 20 wide, it spans x 771 to 791.
        const int w = image ? static_cast<int>(image->GetWidth()) : 0;
        const int h = image ? static_cast<int>(image->GetHeight()) : 0;
        const int top = header.top + (close ? 7 : 5);
        const CRect button(header.right - w - 9, top, header.right - 9, top + h);
        if (button.PtInRect(point))
            *pRect = button;
        return;
    }
}

void CGroupListCtrl::SelectItemAt(UINT keyFlags, int x, int y) {
    // Takes the focus so that later key presses arrive at OnKeyDown.
    SetFocus();
    GroupListEntry* entry = HitTest(x, y);
    // A click on free space leaves the selection as it is.
    if (!entry)
        return;
    // An exact comparison: Ctrl together with Shift counts as a plain click and replaces the
    // selection.
    const bool adding = keyFlags == (MK_LBUTTON | MK_CONTROL);
    if (!adding)
        ClearSelection();
    entry->nState = GroupListEntry::kSelected;
    // Ctrl+click on an item already selected keeps a single place for it in the selection.
    if (std::find(m_selection.begin(), m_selection.end(), entry) == m_selection.end())
        m_selection.push_back(entry);
    Invalidate(FALSE);
}

void CGroupListCtrl::ClearSelection() {
    for (GroupListEntry* entry : m_selection)
        entry->nState &= ~GroupListEntry::kSelected;
    m_selection.clear();
}

// The entry selected earliest, not the topmost one; OnKeyDown moves from it.
GroupListEntry* CGroupListCtrl::GetFirstSelected() const {
    return m_selection.empty() ? nullptr : m_selection.front();
}

// Needs a non-null item. Repainting is left to the caller.
void CGroupListCtrl::MoveSelectionTo(GroupListEntry* pItem) {
    ClearSelection();
    pItem->nState = GroupListEntry::kSelected;
    m_selection.push_back(pItem);
}

// ---- Messages ----

int CGroupListCtrl::OnCreate(LPCREATESTRUCT cs) {
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    // Created with the list as its owner, so the list's window has to exist first.
    if (!m_tip.GetSafeHwnd()) {
        m_tip.Create(this);
        m_bTipCreated = TRUE;
    }
    return 0;
}

void CGroupListCtrl::OnSize(UINT type, int cx, int cy) {
    CWnd::OnSize(type, cx, cy);
    // Calls RecalcLayout directly, so a change of size is laid out even while m_bLayoutEnabled is
    // off.
    RecalcLayout(cx, cy);
}

BOOL CGroupListCtrl::OnEraseBkgnd(CDC*) {
    return TRUE;
}

void CGroupListCtrl::OnPaint() {
    CPaintDC dc(this);
    PaintList(&dc);
}

void CGroupListCtrl::OnMouseMove(UINT flags, CPoint point) {
    GroupListEntry* entry = HitTest(point.x, point.y);
    // Repaints only when the entry under the pointer changes, not on every move. During a wheel
    // glide the new entry is recorded without a repaint from here.
    if (entry != m_pHoverEntry) {
        m_pHoverEntry = entry;
        if (!m_bWheelGliding)
            Invalidate(FALSE);
    }
    Default();
}

void CGroupListCtrl::OnShowWindow(BOOL, UINT) {}

Gdiplus::RectF CGroupListCtrl::MeasureText(const CString& text, const Gdiplus::Font* font) {
    Gdiplus::RectF box(0, 0, 0, 0);
    if (!font || text.IsEmpty())
        return box;
    // A one-pixel bitmap supplies a Graphics without needing a window. The huge layout box keeps
    // ordinary texts from wrapping, so the result is their size on one line.
    Gdiplus::Bitmap scratch(1, 1, PixelFormat32bppARGB);
    Gdiplus::Graphics g(&scratch);
    g.MeasureString(text, text.GetLength(), font, Gdiplus::RectF(0, 0, 65536, 65536), &box);
    return box;
}

void CGroupListCtrl::OnDestroy() {
    CWnd::OnDestroy();
    // The entries go with the window, even if the object lives on.
    DeleteAll();
}

void CGroupListCtrl::OnKeyDown(UINT ch, UINT repeat, UINT flags) {
    GroupListEntry* current = GetFirstSelected();
    int g = 0, p = 0;
    const bool arrows = ch == VK_LEFT || ch == VK_RIGHT || ch == VK_UP || ch == VK_DOWN;
    const bool handled = ch == VK_RETURN || ch == VK_PRIOR || ch == VK_NEXT || ch == VK_END || ch == VK_HOME || arrows;
    // Left and right mean nothing in a single column, and arrows need a selected item to start
    // from; a selected group header is not found as an item. Such keys get the default handling
    // alone.
    if (!handled || !current || ((ch == VK_LEFT || ch == VK_RIGHT) && m_bSingleColumn) ||
        (arrows && !FindItemPosition(current, &g, &p))) {
        Default();
        return;
    }
    const int c = std::max(m_nColumnCount, 1);
    const int header = m_nHeaderHeight;
    const GroupListEntry* group = GetGroupAt(g);
    const int groupTop = group ? group->rect.top : 0;
    const int count = GetGroupItemCount(g);
    // The keys scroll by sending the window its own scroll bar messages, which are handled before
    // SendMessage returns.
    auto lineUp = [&] { SendMessage(WM_VSCROLL, SB_LINEUP, 0); };
    auto lineDown = [&] { SendMessage(WM_VSCROLL, SB_LINEDOWN, 0); };
    GroupListEntry* target = nullptr;
    switch (ch) {
        // Posted, not sent, so the selection is opened after this handler has returned.
        case VK_RETURN:
            ::PostMessageW(g_pVorbelMainView ? g_pVorbelMainView->GetSafeHwnd() : nullptr, UWM_GROUPLIST_OPEN_SELECTION,
                           0, 0);
            break;
        case VK_PRIOR:
            SendMessage(WM_VSCROLL, SB_PAGEUP, 0);
            break;
        case VK_NEXT:
            SendMessage(WM_VSCROLL, SB_PAGEDOWN, 0);
            break;
        case VK_END:
            SendMessage(WM_VSCROLL, SB_ENDSCROLL, 0);
            break;
        case VK_HOME:
            SendMessage(WM_VSCROLL, SB_TOP, 0);
            break;
        case VK_LEFT:
            if (p - 1 >= 0) {
                target = GetGroupItem(g, p - 1);
                if (groupTop + m_nItemHeight * (p - 1) / c + header - m_nScrollPos < header)
                    lineUp();
            }
            break;
        case VK_RIGHT:
            if (p + 1 < count) {
                target = GetGroupItem(g, p + 1);
                if (groupTop + (p + 2) * m_nItemHeight / c + header - m_nScrollPos > m_nClientHeight)
                    lineDown();
            }
            break;
        case VK_UP: {
            // One row up is one column count back: with 3 columns, position 5 leads to 2. A
            // negative result means the row lies outside this group.
            const int t = p - c;
            if (t >= 0) {
                target = GetGroupItem(g, t);
                // The header height stands on both sides, so the test asks whether the row starts
                // above the view. With the group's top at 200, items 60 high, 3 columns, t = 3 and
                // a scroll position of 270, 200 + 60 - 270 = -10, so it scrolls one line.
                if (groupTop + m_nItemHeight * t / c + header - m_nScrollPos < header)
                    lineUp();
                break;
            }
            // From the top row the selection goes to the last item of the nearest earlier group
            // that is open and has items; closed, moving and empty groups are passed over.
            for (int k = g - 1; k >= 0; --k) {
                const GroupListEntry* earlier = GetGroupAt(k);
                const int n = GetGroupItemCount(k);
                if (!earlier || earlier->nState != GroupListEntry::kOpen || n == 0)
                    continue;
                target = GetGroupItem(k, n - 1);
                if (earlier->rect.top + m_nItemHeight * (n - 1) / c + header - m_nScrollPos < 0) {
                    // The number of groups stepped over, 2 when going from group 4 to group 2. Set
                    // before the scroll message, which is handled at once.
                    m_nPendingHeaderRows = g - k;
                    lineUp();
                }
                break;
            }
            break;
        }
        case VK_DOWN: {
            const int t = p + c;
            if (t < count) {
                target = GetGroupItem(g, t);
                // Compares the row's lower edge with the view: for t = 5 with 3 columns, items 60
                // high, a header of 30 and the group's top at 200, 200 + 6 * 60 / 3 + 30 = 350.
                // Unscrolled, a view 300 high then moves down a line.
                if (groupTop + (t + 1) * m_nItemHeight / c + header - m_nScrollPos > m_nClientHeight)
                    lineDown();
                break;
            }
            // Mirrors the upward case, but enters the later group at its first item.
            for (int k = g + 1; k < static_cast<int>(m_groups.size()); ++k) {
                const GroupListEntry* later = GetGroupAt(k);
                if (!later || later->nState != GroupListEntry::kOpen || GetGroupItemCount(k) == 0)
                    continue;
                target = GetGroupItem(k, 0);
                if (later->rect.top + header + m_nItemHeight - m_nScrollPos > m_nClientHeight) {
                    m_nPendingHeaderRows = k - g;
                    lineDown();
                }
                break;
            }
            break;
        }
        default:
            break;
    }
    // Paging keys, Return and moves past either end set no target, so the selection stays where it
    // was.
    if (target)
        MoveSelectionTo(target);
    Invalidate(FALSE);
    Default();
}
