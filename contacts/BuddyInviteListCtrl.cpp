/*
 * Adds, draws and hit-tests friend rows in which a tick box, not the row highlight, marks the
 * choice. AddBuddyItem numbers a new row and stores it in the base list's m_items. A button
 * release inside a tick box adds the row to TickedItems or takes it out, posts the row's serial to
 * the owner window and repaints; DrawListItem then reads TickedItems to pick the mark. TickedItems
 * holds plain pointers to rows in m_items, so the two have to be emptied together.
 */
#include "contacts/BuddyInviteListCtrl.h"

#include <algorithm>

#include "ui/ResManager.h"

IMPLEMENT_DYNAMIC(CBuddyInviteListCtrl, CGroupListCtrl)

BEGIN_MESSAGE_MAP(CBuddyInviteListCtrl, CGroupListCtrl)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

using Gdiplus::REAL;

CBuddyInviteListCtrl::CBuddyInviteListCtrl() = default;

CBuddyInviteListCtrl::~CBuddyInviteListCtrl() = default;

GroupListEntry* CBuddyInviteListCtrl::AddBuddyItem(GroupListEntry* pGroup, LPCWSTR name, LPCWSTR key, LPCWSTR subText,
                                                   Gdiplus::Bitmap* pPhoto) {
    if (!pGroup || pGroup->nKind != GroupListEntry::kPlainGroup)
        return nullptr;
    auto* item = new GroupListEntry;
    item->nKind = GroupListEntry::kItem;
    item->strText = name ? name : L"";
    item->strKey = key ? key : L"";
    item->strSubText = subText ? subText : L"";
    if (pPhoto && pPhoto->GetLastStatus() == Gdiplus::Ok && pPhoto->GetWidth() > 0)
        item->pThumbnail = pPhoto->Clone(0, 0, static_cast<INT>(pPhoto->GetWidth()),
                                         static_cast<INT>(pPhoto->GetHeight()), pPhoto->GetPixelFormat());
    // Counting starts at 1, which lets FindRowBySerial turn away zero and negative values without
    // a search.
    item->nSpare = ++m_nLastSerial;
    item->nGroupIndex = FindGroupIndex(pGroup);
    {
        // The lock covers just the change to m_items and is released at the end of this block,
        // before UpdateLayout runs.
        CSingleLock lock(&m_lock, TRUE);
        m_items[item->nGroupIndex].push_back(item);
    }
    UpdateLayout();
    return item;
}

void CBuddyInviteListCtrl::RemoveAllRows() {
    // The ticks go first because they point at rows that DeleteAll is about to remove.
    TickedItems.clear();
    DeleteAll();
}

GroupListEntry* CBuddyInviteListCtrl::FindRowBySerial(LPARAM serial) {
    if (serial <= 0)
        return nullptr;
    CSingleLock lock(&m_lock, TRUE);
    for (const auto& slot : m_items)
        for (GroupListEntry* item : slot.second)
            if (item->nSpare == serial)
                return item;
    return nullptr;
}

bool CBuddyInviteListCtrl::IsTicked(const GroupListEntry* pItem) const {
    return std::find(TickedItems.begin(), TickedItems.end(), pItem) != TickedItems.end();
}

void CBuddyInviteListCtrl::DrawListItem(GroupListEntry* pEntry, Gdiplus::Graphics* g, int) {
    if (!pEntry || !g || pEntry->IsGroup())
        return;
    const CRect& r = pEntry->rect;
    const REAL left = static_cast<REAL>(r.left), top = static_cast<REAL>(r.top), right = static_cast<REAL>(r.right);

    // A row added without a usable photo has no thumbnail and falls back to the shared skin
    // picture.
    Gdiplus::Image* photo = pEntry->pThumbnail;
    if (!photo)
        photo = CResManager::GetGlobalImage(L"buddyprofile.ThumbBuddyImage");
    if (photo && photo->GetWidth())
        g->DrawImage(photo, left + m_fThumbLeft, top + m_fThumbTop, static_cast<REAL>(m_nThumbWidth),
                     static_cast<REAL>(m_nThumbHeight));

    if (Gdiplus::Font* font = m_pItemFonts[0]) {
        Gdiplus::StringFormat format;
        format.SetTrimming(Gdiplus::StringTrimmingEllipsisWord);
        format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap);
        const REAL x = left + m_fNameLeft;
        // The name box stops kTickWidth short of the row's right edge and is one measured line
        // high; a longer name is cut at a word with an ellipsis.
        const Gdiplus::RectF box(x, top + m_fNameTop, right - x - kTickWidth,
                                 MeasureText(pEntry->strText, font).Height);
        g->DrawString(pEntry->strText, pEntry->strText.GetLength(), font, box, &format, m_pStyleBrush5);
    }

    Gdiplus::Image* normal = CResManager::GetGlobalImage(L"buddyInviteList.CheckNormal");
    Gdiplus::Image* selected = CResManager::GetGlobalImage(L"buddyInviteList.CheckSelect");
    Gdiplus::Image* mark = IsTicked(pEntry) ? selected : normal;
    if (mark && mark->GetWidth()) {
        const REAL width = static_cast<REAL>(normal ? normal->GetWidth() : mark->GetWidth());
        const REAL height = static_cast<REAL>(selected ? selected->GetHeight() : mark->GetHeight());
        g->DrawImage(mark, right - 26, top + 11, width, height);
    }
}

void CBuddyInviteListCtrl::OnLButtonDown(UINT flags, CPoint point) {
    // Ctrl does not add to the selection here: the ticks are the selection that counts.
    SelectItemAt(flags == (MK_LBUTTON | MK_CONTROL) ? MK_LBUTTON : flags, point.x, point.y);
    Default();
}

// Finds the cell by arithmetic. Take no headers, two columns of 120, rows 50 high, a group
// starting at 0 and a scroll position of 100. A click at (230, 120) gives area.top -100, row 220 /
// 50 = 4, column 1 and index 2 * 4 + 1 = 9. Inside the cell that is x 110, y 20, which hits the
// tick box (x 98 to 120, y 9 to 31).
void CBuddyInviteListCtrl::OnLButtonUp(UINT flags, CPoint point) {
    // A list without headers has none from its first paint on; the rows start at the top of their group.
    const int header = m_bShowGroupHeaders ? m_nHeaderHeight : 0;
    for (std::size_t g = 0; g < m_groups.size(); ++g) {
        CRect area = m_groups[g]->rect;
        area.OffsetRect(0, -m_nScrollPos);
        if (!area.PtInRect(point))
            continue;
        const int first = area.top + header;
        if (point.y < first)
            break;
        // The lower bound of 1 prevents a division by zero while no item height is set; the one on
        // the column count below keeps the row from dropping out of the index.
        const int itemHeight = std::max(m_nItemHeight, 1);
        const int row = (point.y - first) / itemHeight;
        const REAL columnWidth = m_fColumnWidth > 0 ? m_fColumnWidth : static_cast<REAL>(area.Width());
        const int column = static_cast<int>(static_cast<REAL>(point.x) / columnWidth);
        const int index = std::max(m_nColumnCount, 1) * row + column;
        GroupListEntry* item = GetGroupItem(static_cast<int>(g), index);
        if (!item)
            return;
        const REAL x = static_cast<REAL>(point.x) - columnWidth * static_cast<REAL>(column);
        const int y = point.y - first - row * itemHeight;
        if (x >= columnWidth - kTickWidth && x <= columnWidth && y >= kTickTop && y <= kTickBottom) {
            const auto found = std::find(TickedItems.begin(), TickedItems.end(), item);
            if (found != TickedItems.end())
                TickedItems.erase(found);
            else
                TickedItems.push_back(item);
            if (m_hOwnerWnd)
                ::PostMessageW(m_hOwnerWnd, UWM_INVITE_SELECTION_CHANGED, 0, item->nSpare);
            Invalidate(FALSE);
            // A click on a tick box ends here; one elsewhere on a row leaves the loop and goes on
            // to Default.
            return;
        }
        break;
    }
    (void)flags;
    Default();
}
