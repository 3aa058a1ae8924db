// The painting side of the grouped list: background, group headers with their button, the background and border
// of every item cell, the mark of newly added friends and the empty-list view. Everything goes through an
// off-screen buffer and reaches the screen in one copy.
#include <algorithm>

#include "messaging/BuddyFlags.h"
#include "messaging/BuddyMngr.h"
#include "ui/GroupListCtrl.h"
#include "ui/MemDC.h"
#include "ui/ResManager.h"
#include "ui/SkinMngr.h"

namespace {

using Gdiplus::ARGB;
using Gdiplus::Color;
using Gdiplus::REAL;

// Averages red, green and blue with equal weight and ignores alpha, so the result runs from 0 to
// 255: 0xFF3C78B4 gives (60 + 120 + 180) / 3 = 120. DrawItemBackground picks its veil from this
// number.
int Brightness(ARGB color) {
    return (((color >> 16) & 0xFF) + ((color >> 8) & 0xFF) + (color & 0xFF)) / 3;
}

// ARGB keeps red in bits 16 to 23 while a COLORREF has it in the lowest byte, so the channels must
// be reordered and not just cast. Alpha is dropped, because GDI fills are opaque.
COLORREF ToColorRef(ARGB color) {
    return RGB((color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF);
}

void Fill(Gdiplus::Graphics* g, ARGB color, REAL x, REAL y, REAL w, REAL h) {
    Gdiplus::SolidBrush brush{Color(color)};
    g->FillRectangle(&brush, x, y, w, h);
}

void Line(Gdiplus::Graphics* g, ARGB color, int x1, int y1, int x2, int y2) {
    Gdiplus::Pen pen(Color(color), 1);
    g->DrawLine(&pen, x1, y1, x2, y2);
}

// A null brush gives the default GDI+ Color, which is opaque black, so callers need no check of
// their own.
ARGB BrushColor(const Gdiplus::SolidBrush* brush) {
    Color color;
    if (brush)
        brush->GetColor(&color);
    return color.GetValue();
}

void PrepareGraphics(Gdiplus::Graphics& g) {
    g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    g.SetInterpolationMode(Gdiplus::InterpolationModeHighQuality);
}

}  // namespace

// A key that belongs to no known buddy counts as not new.
bool CGroupListCtrl::IsNewFriend(const CString& key) {
    const tagBuddyInfo* buddy = CBuddyMngr::GetInstance().FindBuddy(key.GetString());
    return buddy && (buddy->flags & BUDDY_FLAG_NEW);
}

void CGroupListCtrl::PaintList(CPaintDC* pDC) {
    if (!pDC)
        return;
    CRect client;
    GetClientRect(&client);
    Gdiplus::StringFormat format;
    format.SetTrimming(Gdiplus::StringTrimmingEllipsisCharacter);
    format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
    const CSkinMngr* skin = CSkinMngr::GetInstance();
    const bool useSkin = skin->m_bUseSkinColor;
    const ARGB skinColor = skin->m_skinColor;
    const ARGB listColor = BrushColor(m_pListBkBrush);
    const REAL W = static_cast<REAL>(client.Width()), H = static_cast<REAL>(client.Height());

    // The Graphics is declared after the buffer it draws on, so it is destroyed first, while that
    // DC still exists.
    VORBEL::CMemDC mem(pDC, &client);
    Gdiplus::Graphics g(mem.GetSafeHdc());
    PrepareGraphics(g);

    // This tests the map of groups, not the vectors in it: a group slot that exists but holds no
    // items still takes the normal path below.
    if (m_items.empty()) {
        if (useSkin) {
            Fill(&g, skinColor, 0, 0, W, H);
            // The white veil grows from alpha 50 to alpha 200 over the top 60 pixels. The fill
            // under it uses the same 200 (0xC8), so no seam shows where the two meet.
            Gdiplus::LinearGradientBrush band(Gdiplus::RectF(0, 0, W, 60), Color(0x32FFFFFF), Color(0xC8FFFFFF),
                                              Gdiplus::LinearGradientModeVertical);
            g.FillRectangle(&band, 0.0f, 0.0f, W, 60.0f);
            Fill(&g, 0xC8FFFFFF, 0, 60, W, H - 60);
        } else {
            Fill(&g, listColor, 0, 0, W, H);
        }
        DrawOverlay(&g);
        return;
    }

    Fill(&g, useSkin ? skinColor : listColor, 0, 0, W, H);
    if (useSkin)
        Fill(&g, 0xBEFFFFFF, 0, 0, W, H);
    const ARGB itemAreaColor = listColor;

    for (std::size_t i = 0; i < m_groups.size(); ++i) {
        GroupListEntry* group = m_groups[i];
        if (!group || group->rect.IsRectEmpty())
            continue;
        const CRect moved = Scrolled(group);
        // Groups that end above the client area are skipped, but the loop goes on because later
        // ones may be visible.
        if (moved.bottom < 0)
            continue;
        // group->rect is in content coordinates, hence the scroll position in the comparison.
        // Stopping here relies on the groups lying top to bottom in index order: at scroll 100 and
        // height 400, a group starting at 510 ends the loop.
        if (group->rect.top > m_nScrollPos + client.Height())
            break;
        // A list without headers draws none and lays its items from the group's top.
        if (!m_bShowGroupHeaders)
            m_nHeaderHeight = 0;
        const int header = m_nHeaderHeight;
        // The height left for items under the header; it is 0 when the group's rectangle covers
        // just its header, and then no item bitmap is made.
        const int area = moved.bottom - moved.top - header;
        if (area != 0) {
            CDC itemDC;
            itemDC.CreateCompatibleDC(&mem);
            CBitmap bitmap;
            // Made compatible with the paint DC, not with itemDC: a fresh memory DC holds a
            // monochrome bitmap, and a bitmap matching it would lose the colours.
            bitmap.CreateCompatibleBitmap(pDC, client.Width(), client.Height());
            CBitmap* old = itemDC.SelectObject(&bitmap);
            itemDC.FillSolidRect(client, ToColorRef(itemAreaColor));
            // The third argument is how many pixels of the item area lie above the client top.
            // With header 21 and moved.top -50 it is 29, so row 0 of the bitmap shows the area's
            // row 29 and the copy below goes to y 0 with area - 29 rows. If the area starts lower
            // down, the value is negative, PaintGroupItems treats it as 0, and the copy goes to y.
            PaintGroupItems(static_cast<int>(i), area, -(header + moved.top), &itemDC);
            const int y = moved.top + header;
            if (y >= 0)
                mem.BitBlt(0, y, client.Width(), area, &itemDC, 0, 0, SRCCOPY);
            else
                mem.BitBlt(0, 0, client.Width(), area + y, &itemDC, 0, 0, SRCCOPY);
            // The bitmap is destroyed before itemDC and cannot be deleted while selected, so the
            // old one goes back first.
            itemDC.SelectObject(old);
        }
        // The header comes after the item copy because its bottom line falls on the first pixel
        // row of the item area, which the copy would otherwise overwrite.
        if (m_bShowGroupHeaders) {
            const CRect headerRect(moved.left, moved.top, moved.right, moved.top + header);
            DrawItemBackground(headerRect, &g, 0, 0);
            DrawItemBorder(headerRect, &g, 0, false, 0);
            Gdiplus::Image* button =
                CResManager::GetGlobalImage(group->nUserValue ? L"GroupList.GroupClose" : L"GroupList.GroupOn");
            const int w = button ? static_cast<int>(button->GetWidth()) : 0;
            if (m_pHeaderFont) {
                const CString text =
                    group->nKind == GroupListEntry::kUserGroup ? L"그룹( " + group->strText + L" )" : group->strText;
                // The third value is a width, not a right edge. With text left 8, header right 320
                // and a 12 pixel button, the width is 291 and the text ends at 299, just where
                // DrawGroupButton starts the image.
                const Gdiplus::RectF layout(m_fHeaderTextLeft, static_cast<REAL>(headerRect.top) + m_fHeaderTextTop,
                                            static_cast<REAL>(headerRect.right - (w + 9 + 8)),
                                            m_pHeaderFont->GetSize() + 2);
                g.DrawString(text, text.GetLength(), m_pHeaderFont, layout, &format, m_pHeaderTextBrush);
            }
            const int buttonWidth = w + 9;
            DrawGroupButton(group, headerRect, &g, &buttonWidth);
        }
    }
}

// Paints into a bitmap of client size whose row 0 is the first visible row of the item area, and
// works out only the rows that can show. An item height of zero or less returns early, as the
// height is a divisor below.
void CGroupListCtrl::PaintGroupItems(int groupIndex, int areaHeight, int startY, CDC* pDC) {
    const GroupListEntry* group = GetGroupAt(groupIndex);
    auto slot = m_items.find(groupIndex);
    if (!pDC || !group || slot == m_items.end() || m_nItemHeight <= 0)
        return;
    const std::vector<GroupListEntry*>& items = slot->second;
    Gdiplus::Graphics g(pDC->GetSafeHdc());
    PrepareGraphics(g);

    // Hover comes from the real cursor position at each paint, not from m_pHoverEntry.
    POINT cursor{0, 0};
    ::GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    const GroupListEntry* hovered = HitTestGroupItem(groupIndex, cursor);

    // o is the bitmap y of the group's first row, negative when rows are scrolled off. A running
    // slide shifts it further up.
    int o = -(startY > 0 ? startY : 0);
    if (groupIndex == m_nAnimatedGroup)
        o -= SlideOffsetOf(groupIndex);
    const int c = std::max(m_nColumnCount, 1);
    const int count = static_cast<int>(items.size());
    const CRect moved = Scrolled(group);
    int last = areaHeight != 0 ? count : 0;
    if (moved.bottom > m_nClientHeight) {
        // Rows wholly below the client area are left out; one more row than needed is harmless.
        const int visibleRows = (m_nClientHeight - o) / m_nItemHeight + 1;
        last = std::min(count, visibleRows * c);
    }
    // Skips whole rows above the bitmap. With o = -130 and rows of 56, two rows are skipped and
    // painting starts at -18. This must follow the computation of last, which counts rows from the
    // group's first one and so needs the unadjusted o; with -18 it would stop too early.
    const int rowsAbove = -o / m_nItemHeight;
    int index = rowsAbove * c;
    o += rowsAbove * m_nItemHeight;

    const bool useSkin = CSkinMngr::GetInstance()->m_bUseSkinColor;
    const bool lastGroup = groupIndex == static_cast<int>(m_groups.size()) - 1;
    for (int y = o; index < last; y += m_nItemHeight) {
        for (int k = 0; k < c && index < last; ++k, ++index) {
            GroupListEntry* item = items[static_cast<std::size_t>(index)];
            // Both edges are truncated from the same product, so neighbouring cells share an edge
            // without gaps: a column width of 106.67 puts the left edges at 0, 106 and 213. The
            // rectangle is in bitmap coordinates, not content coordinates, and items that are not
            // painted keep their older one.
            item->rect = CRect(static_cast<int>(k * m_fColumnWidth), y, static_cast<int>((k + 1) * m_fColumnWidth),
                               y + m_nItemHeight);
            const CRect& cell = item->rect;
            if (m_bHighlightNewFriends && !useSkin && IsNewFriend(item->strKey))
                Fill(&g, 0xFFDBEEF2, REAL(cell.left), REAL(cell.top + 1), REAL(cell.Width()), REAL(cell.Height() - 1));
            const bool lastCell = cell.bottom == areaHeight && lastGroup;
            const bool selected = (item->nState & GroupListEntry::kSelected) != 0;
            if (selected) {
                DrawItemBackground(cell, &g, GroupListEntry::kItem, 1);
                DrawItemBorder(cell, &g, GroupListEntry::kItem, lastCell, 0);
            } else if (item == hovered) {
                DrawItemBackground(cell, &g, GroupListEntry::kItem, 0);
                if (!m_bSingleColumn)
                    DrawItemBorder(cell, &g, GroupListEntry::kItem, lastCell, 0);
            }
            // A single column draws a border for every painted cell, a grid only for the selected
            // or hovered one. The branches are split so that no cell gets its border twice.
            if (!selected && m_bSingleColumn)
                DrawItemBorder(cell, &g, GroupListEntry::kItem, lastCell, 0);
            DrawListItem(item, &g, 0);
        }
    }
}

// Item cells take their height from m_nItemHeight and headers from the rectangle. Item fills start
// at top + 1, which keeps the line that the cell above drew on its bottom edge.
void CGroupListCtrl::DrawItemBackground(const CRect& rect, Gdiplus::Graphics* pGraphics, int kind, int selected) {
    if (!pGraphics)
        return;
    const CSkinMngr* skin = CSkinMngr::GetInstance();
    const bool useSkin = skin->m_bUseSkinColor;
    const ARGB skinColor = skin->m_skinColor;
    const int brightness = Brightness(skinColor);
    const REAL left = REAL(rect.left), top = REAL(rect.top), width = REAL(rect.Width());
    const REAL itemH = REAL(m_nItemHeight);
    if (kind == GroupListEntry::kItem) {
        if (useSkin) {
            Fill(pGraphics, skinColor, left, top + 1, width, itemH - 1);
            // The veil lightens the skin colour, more for hover than for selection so that the
            // selected cell stays stronger. At brightness 120 selection gets white at alpha 200
            // and hover at 230. From 210 to 249 selection shows the bare skin colour. From 250 up
            // white would hardly show, so a faint black is used instead.
            ARGB veil = 0;
            if (selected)
                veil = brightness < 210 ? 0xC8FFFFFF : brightness < 250 ? 0 : 0x0A000000;
            else
                veil = brightness < 210 ? 0xE6FFFFFF : brightness < 250 ? 0x96FFFFFF : 0x05000000;
            if (veil)
                Fill(pGraphics, veil, left, top + 1, width, itemH - 1);
        } else if (selected) {
            pGraphics->FillRectangle(m_pSelectedBrush, left + 1, top + 1, width - 1, itemH - 1);
        } else {
            Fill(pGraphics, 0xFFFFFFFF, left + 1, top + 1, width - 1, 1);
            pGraphics->FillRectangle(m_pHoverBrush, left + 1, top + 2, width - 1, itemH - 2);
        }
        return;
    }
    const REAL height = REAL(rect.Height());
    if (useSkin) {
        Fill(pGraphics, skinColor, left, top, width, height);
        Fill(pGraphics, 0xAAFFFFFF, left, top, width, height);
    } else {
        pGraphics->FillRectangle(m_pHeaderBkBrush, left, top, width, height);
    }
}

void CGroupListCtrl::DrawItemBorder(const CRect& rect, Gdiplus::Graphics* pGraphics, int kind, bool lastCell, int) {
    if (!pGraphics)
        return;
    if (kind != GroupListEntry::kItem) {
        Line(pGraphics, 0xFFDCDCDC, rect.left, rect.bottom, rect.right, rect.bottom);
        // A header at the very top of the client area gets no upper line.
        if (rect.top != 0)
            Line(pGraphics, 0xFFDCDCDC, rect.left, rect.top, rect.right, rect.top);
        return;
    }
    if (m_nColumnCount == 1) {
        Line(pGraphics, 0xFFE1E1E1, rect.left, rect.bottom, rect.right, rect.bottom);
    } else if (!CSkinMngr::GetInstance()->m_bUseSkinColor) {
        Gdiplus::Pen pen(Color(0xFFE1E1E1), 1);
        // DrawRectangle puts its bottom line at top + height, which is the first pixel row of the
        // next cell. The last cell is made one pixel shorter so that its line stays inside the
        // cell.
        pGraphics->DrawRectangle(&pen, rect.left, rect.top, rect.Width(), m_nItemHeight - (lastCell ? 1 : 0));
    }
}

void CGroupListCtrl::DrawGroupButton(const GroupListEntry* pGroup, const CRect& header, Gdiplus::Graphics* pGraphics,
                                     const int* pButtonWidth) {
    if (!pGroup || !pGraphics)
        return;
    // PaintList passes the image width plus 9, which leaves a 9 pixel margin at the right edge.
    const int x = header.right - (pButtonWidth ? *pButtonWidth : 0);
    Gdiplus::Image* image = nullptr;
    int y = header.top + 5;
    if (pGroup->nUserValue) {
        image = CResManager::GetGlobalImage(L"GroupList.GroupClose");
        y = header.top + 7;
    } else {
        // An opening group already counts as open and a closing one as closed, so the image
        // changes when the slide starts, not when it ends.
        const bool open = pGroup->nState == GroupListEntry::kOpen || pGroup->nState == GroupListEntry::kOpening;
        image = CResManager::GetGlobalImage(open ? L"GroupList.GroupOn" : L"GroupList.GroupOff");
    }
    // The size is passed explicitly because GDI+ would otherwise scale the image by its stored
    // resolution.
    if (image && image->GetWidth())
        pGraphics->DrawImage(image, x, y, static_cast<INT>(image->GetWidth()), static_cast<INT>(image->GetHeight()));
}
