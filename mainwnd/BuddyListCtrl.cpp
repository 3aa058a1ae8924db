/*
 * Draws the friend rows, finds what lies under the pointer, and turns mouse input into selection,
 * drags and messages to the owner window. A press records its position and arms a drag, a move far
 * enough starts it, and the release either drops the selected friends on a chat window or counts
 * as a click. m_bDragArmed and m_nDragState carry this between the handlers, and EndDrag resets
 * the latter together with the capture. Drawing and hit tests compute the same row geometry
 * separately, so their offsets must be changed together.
 */
#include "mainwnd/BuddyListCtrl.h"

#include <algorithm>
#include <map>
#include <memory>

#include "chat/ChatDlg.h"
#include "core/Config.h"
#include "mainwnd/MainViewMessages.h"
#include "messaging/BuddyMngr.h"
#include "messaging/Utf16Order.h"
#include "ui/ResManager.h"

IMPLEMENT_DYNAMIC(CBuddyListCtrl, CGroupListCtrl)

BEGIN_MESSAGE_MAP(CBuddyListCtrl, CGroupListCtrl)
ON_WM_CREATE()
ON_WM_MOUSEMOVE()
ON_WM_MOUSELEAVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_RBUTTONUP()
ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

namespace {

using Gdiplus::REAL;

// How far the pointer moves from the press before a drag starts.
constexpr int kDragDistance = 10;
// A photo of 42 with a margin of 7 above and below gives 56. LocateCell divides by this height, so
// it has to match the rows as they are laid out.
constexpr int kItemHeight = 56;

// Draws at the image's own pixel size; a missing or empty image draws nothing.
void DrawSkinImage(Gdiplus::Graphics* g, LPCWSTR key, REAL x, REAL y) {
    Gdiplus::Image* image = CResManager::GetGlobalImage(key);
    if (image && image->GetWidth())
        g->DrawImage(image, x, y, static_cast<REAL>(image->GetWidth()), static_cast<REAL>(image->GetHeight()));
}

}  // namespace

CBuddyListCtrl::CBuddyListCtrl() = default;

CBuddyListCtrl::~CBuddyListCtrl() {
    // The tip has a window of its own, which is taken down while this object is still whole.
    if (m_nameTip.GetSafeHwnd())
        m_nameTip.DestroyWindow();
}

int CBuddyListCtrl::OnCreate(LPCREATESTRUCT cs) {
    if (CGroupListCtrl::OnCreate(cs) == -1)
        return -1;
    m_nameTip.Create(this);
    return 0;
}

// Creates one row with its own copies of the texts and its own bitmap object, so the caller keeps
// ownership of pPhoto. Anything but a group as the parent gives null and adds nothing.
GroupListEntry* CBuddyListCtrl::AddBuddyItem(GroupListEntry* pGroup, LPCWSTR name, LPCWSTR key, LPCWSTR status,
                                             Gdiplus::Bitmap* pPhoto) {
    if (!pGroup || !pGroup->IsGroup())
        return nullptr;
    auto* item = new GroupListEntry;
    item->nKind = GroupListEntry::kItem;
    item->strText = name ? name : L"";
    item->strKey = key ? key : L"";
    item->strSubText = status ? status : L"";
    // A bitmap in a failed state is not cloned; the row then shows the fallback picture.
    if (pPhoto && pPhoto->GetLastStatus() == Gdiplus::Ok)
        item->pThumbnail = pPhoto->Clone(0, 0, static_cast<INT>(pPhoto->GetWidth()),
                                         static_cast<INT>(pPhoto->GetHeight()), pPhoto->GetPixelFormat());
    item->nGroupIndex = FindGroupIndex(pGroup);
    {
        // The lock covers just the insertion and is released before the layout runs.
        CSingleLock lock(&m_lock, TRUE);
        m_items[item->nGroupIndex].push_back(item);
    }
    // Costly when adding many rows, so a bulk caller clears m_bLayoutEnabled first, as
    // BuildBuddyList does.
    UpdateLayout();
    return item;
}

void CBuddyListCtrl::UpdateBuddyPhoto(const CString& key) {
    const tagBuddyInfo* buddy = CBuddyMngr::GetInstance().FindBuddy(key.str());
    if (!buddy)
        return;
    // A friend can have a row in several groups, and each of them needs the new picture.
    for (GroupListEntry* item : FindItemsByKey(key))
        SetItemImage(item, buddy->thumbnail);
}

// Returns one entry per selected friend, ordered by key and not by selection. A friend selected
// both in a user group and in an index group comes back once, as the entry selected first, because
// emplace ignores a key already present. The pointers still belong to the list.
std::vector<GroupListEntry*> CBuddyListCtrl::SelectedByKey() const {
    std::map<std::wstring, GroupListEntry*, Utf16Less> byKey;
    for (GroupListEntry* entry : m_selection)
        if (!entry->IsGroup())
            byKey.emplace(entry->strKey.str(), entry);
    std::vector<GroupListEntry*> out;
    for (const auto& [key, entry] : byKey)
        out.push_back(entry);
    return out;
}

// ---- Drawing ----

void CBuddyListCtrl::DrawListItem(GroupListEntry* pEntry, Gdiplus::Graphics* g, int) {
    if (!pEntry || !g)
        return;
    // Offsets are relative to the row: the photo covers x 6 to 48 and the text starts at 56.
    // GetPhotoRect and HitTestItemText repeat these numbers.
    const CRect& r = pEntry->rect;
    const REAL L = static_cast<REAL>(r.left), T = static_cast<REAL>(r.top), R = static_cast<REAL>(r.right),
               B = static_cast<REAL>(r.bottom);
    if (pEntry->pThumbnail)
        g->DrawImage(pEntry->pThumbnail, L + 6, T + 7, 42.0f, 42.0f);
    else if (Gdiplus::Image* fallback = CResManager::GetGlobalImage(L"buddyprofile.ThumbBuddyImage"))
        g->DrawImage(fallback, L + 6, T + 7, 42.0f, 42.0f);

    Gdiplus::Font* nameFont = m_pItemFonts[0];
    Gdiplus::Font* statusFont = m_pItemFonts[1];
    const REAL x = L + 56;
    if (nameFont) {
        Gdiplus::StringFormat format;
        format.SetTrimming(Gdiplus::StringTrimmingEllipsisWord);
        format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap);
        Gdiplus::RectF box;
        if (!pEntry->strSubText.IsEmpty()) {
            // With a status below it, the name sits at a fixed 12 pixels from the top.
            box = Gdiplus::RectF(x, T + 12, R - x, MeasureText(pEntry->strText, nameFont).Height);
        } else {
            // Without a status the name is centred: in a row of 56 the box starts 2 lower, so its
            // middle is at T + 30.
            box = Gdiplus::RectF(x, T + 2, R - x, B - T);
            format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
        }
        g->DrawString(pEntry->strText, pEntry->strText.GetLength(), nameFont, box, &format, m_pStyleBrush5);
    }
    if (statusFont) {
        Gdiplus::StringFormat format;
        format.SetTrimming(Gdiplus::StringTrimmingEllipsisCharacter);
        format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap);
        // The status line is placed by its font size: at 12 it starts at T + 32 and is 14 high.
        const REAL em = statusFont->GetSize();
        const Gdiplus::RectF box(x, T + 13 + 7 + em, R - x, em + 2);
        g->DrawString(pEntry->strSubText, pEntry->strSubText.GetLength(), statusFont, box, &format, m_pStyleBrush6);
    }
}

// Draws the centred icon and two lines of text for list mode 1, the search without a result, and
// for mode 0, the invitation to add friends. Other modes draw nothing.
void CBuddyListCtrl::DrawOverlay(Gdiplus::Graphics* g) {
    if (!g || (m_nListMode != 0 && m_nListMode != 1))
        return;
    CRect client;
    GetClientRect(&client);
    Gdiplus::StringFormat format;
    format.SetAlignment(Gdiplus::StringAlignmentCenter);
    const REAL width = static_cast<REAL>(client.Width());
    const bool search = m_nListMode == 1;
    Gdiplus::Image* image =
        CResManager::GetGlobalImage(search ? L"buddyList.nofind.icon" : L"chatlist_btn_newchatting");
    // A missing icon counts as zero by zero, which moves the texts up instead of leaving a hole.
    const REAL iw = image ? static_cast<REAL>(image->GetWidth()) : 0;
    const REAL ih = image ? static_cast<REAL>(image->GetHeight()) : 0;
    DrawSkinImage(g, search ? L"buddyList.nofind.icon" : L"chatlist_btn_newchatting", width / 2 - iw / 2,
                  search ? 60.0f : 96.0f);
    Gdiplus::Font* font3 = m_pItemFonts[2];
    Gdiplus::Font* font4 = m_pItemFonts[3];
    const REAL font4Height = font4 ? font4->GetSize() : 0;
    const CString first = LangText(search ? L"lang.buddyView.no_find_msg" : L"lang.buddyView.addText");
    const CString second = LangText(search ? L"lang.buddyView.no_find_remind_msg" : L"lang.buddyView.addText1");
    // Both text lines hang below the icon. With an icon 40 high and a font4 size of 12, a search
    // puts them at 120 and 141, the other mode at 170 and 191.
    const REAL y1 = search ? ih + 80 : ih + 96 + 34;
    if (font3)
        g->DrawString(first, first.GetLength(), font3, Gdiplus::RectF(0, y1, width, search ? 17.0f : 15.0f), &format,
                      m_pStyleBrush2);
    const REAL y2 = search ? ih + 89 + font4Height : y1 + 9 + font4Height;
    Gdiplus::Font* secondFont = search ? font4 : font3;
    if (secondFont)
        g->DrawString(second, second.GetLength(), secondFont, Gdiplus::RectF(0, y2, width, search ? 20.0f : 15.0f),
                      &format, search ? m_pStyleBrush1 : m_pStyleBrush2);
}

// ---- Hit tests ----

bool CBuddyListCtrl::LocateCell(CPoint point, int* pGroup, int* pIndex, int* pRow, int* pColumn,
                                int* pContentTop) const {
    // Finds the row cell under a client point. Returns false over a header, past the last item or
    // outside the groups, and the outputs are then left untouched.
    for (std::size_t i = 0; i < m_groups.size(); ++i) {
        CRect r = m_groups[i]->rect;
        // Group rectangles are in content coordinates, so the scroll position is taken off before
        // comparing with the pointer.
        r.OffsetRect(0, -m_nScrollPos);
        if (!r.PtInRect(point))
            continue;
        const int top = r.top + m_nHeaderHeight;
        if (point.y < top)
            return false;
        // With columns 200 wide, two per row, a point at x 250 and 130 below the header is in
        // column 1, row 130 / 56 = 2, so its index is 1 + 2 * 2 = 5.
        const int row = (point.y - top) / kItemHeight;
        const int column = m_fColumnWidth > 0 ? static_cast<int>(static_cast<float>(point.x) / m_fColumnWidth) : 0;
        // A column count of zero is treated as one, so the index still advances from row to row.
        const int index = column + row * std::max(m_nColumnCount, 1);
        if (index < 0 || index >= GetGroupItemCount(static_cast<int>(i)))
            return false;
        *pGroup = static_cast<int>(i);
        *pIndex = index;
        *pRow = row;
        *pColumn = column;
        *pContentTop = top;
        return true;
    }
    return false;
}

CRect CBuddyListCtrl::GetPhotoRect(CPoint point) const {
    int g = 0, index = 0, row = 0, column = 0, top = 0;
    if (!LocateCell(point, &g, &index, &row, &column, &top))
        return CRect(0, 0, 0, 0);
    // In column 1 of width 200 and row 2 below a top of 30, the photo spans x 206 to 248 and y 149
    // to 191. An empty result means the pointer isn't on a photo.
    const int left = static_cast<int>(static_cast<float>(column) * m_fColumnWidth) + 6;
    const CRect photo(left, top + kItemHeight * row + 7, left + 42, top + kItemHeight * row + 7 + 42);
    return photo.PtInRect(point) ? photo : CRect(0, 0, 0, 0);
}

CRect CBuddyListCtrl::HitTestItemText(CPoint point, GroupListEntry** ppItem) const {
    // The item is reported for a point anywhere in its cell, while the rectangle is empty unless
    // the point is on the name or status text. Callers have to check both.
    if (ppItem)
        *ppItem = nullptr;
    int g = 0, index = 0, row = 0, column = 0, top = 0;
    if (!LocateCell(point, &g, &index, &row, &column, &top))
        return CRect(0, 0, 0, 0);
    GroupListEntry* item = GetGroupItem(g, index);
    if (!item)
        return CRect(0, 0, 0, 0);
    if (ppItem)
        *ppItem = item;
    const int left = static_cast<int>(static_cast<float>(column) * m_fColumnWidth) + 56;
    const int cellRight = static_cast<int>(static_cast<float>(column + 1) * m_fColumnWidth);
    const REAL nameEm = m_pItemFonts[0] ? m_pItemFonts[0]->GetSize() : 0;
    const REAL statusEm = m_pItemFonts[1] ? m_pItemFonts[1]->GetSize() : 0;
    const int nameWidth = static_cast<int>(MeasureText(item->strText, m_pItemFonts[0]).Width);
    const bool hasStatus = !item->strSubText.IsEmpty();
    // Mirrors DrawListItem: the name is at 12 above a status, and at about the middle of the row
    // when it stands alone.
    const int nameTop = top + kItemHeight * row + (hasStatus ? 12 : 22);
    // The area ends at the text or at the cell edge, whichever comes first, so a trimmed name
    // doesn't reach into the next column.
    const CRect name(left, nameTop, std::min(cellRight, left + nameWidth),
                     nameTop + static_cast<int>(nameEm) + (hasStatus ? 0 : 1));
    if (name.PtInRect(point))
        return name;
    if (hasStatus) {
        const int statusWidth = static_cast<int>(MeasureText(item->strSubText, m_pItemFonts[1]).Width);
        const int statusTop = top + kItemHeight * row + 12 + static_cast<int>(nameEm) + 7;
        const CRect status(left, statusTop, std::min(cellRight, left + statusWidth),
                           statusTop + static_cast<int>(statusEm));
        if (status.PtInRect(point))
            return status;
    }
    return CRect(0, 0, 0, 0);
}

// ---- Mouse ----

BOOL CBuddyListCtrl::PostToOwner(UINT message, WPARAM wParam, LPARAM lParam) {
    // FALSE means that nothing was queued, either for want of an owner or because posting failed.
    // A caller passing heap memory then still owns it.
    return m_hOwnerWnd ? ::PostMessageW(m_hOwnerWnd, message, wParam, lParam) : FALSE;
}

CWnd* CBuddyListCtrl::ChatWindowAt(POINT screen) const {
    HWND hwnd = ::WindowFromPoint(screen);
    // The point usually hits a child control, so the search climbs the parents until it meets a
    // chat window. Reaching this list first means the pointer is still at home.
    for (HWND h = hwnd; h; h = ::GetParent(h)) {
        if (h == m_hWnd)
            return nullptr;
        // The permanent map returns just windows with a lasting CWnd object, which the runtime
        // class test needs; no temporary wrapper is made.
        CWnd* wnd = CWnd::FromHandlePermanent(h);
        if (wnd && wnd->IsKindOf(RUNTIME_CLASS(CChatDlg)))
            return wnd;
    }
    return nullptr;
}

void CBuddyListCtrl::OnMouseMove(UINT flags, CPoint point) {
    TRACKMOUSEEVENT track{};
    track.cbSize = sizeof track;
    // Each leave request is good for one message, so it is renewed on every move.
    track.dwFlags = TME_LEAVE;
    track.hwndTrack = m_hWnd;
    ::TrackMouseEvent(&track);

    GroupListEntry* item = nullptr;
    const CRect text = HitTestItemText(point, &item);
    if (item && !text.IsRectEmpty() && m_nameTip.GetSafeHwnd()) {
        CString tip = item->strText;
        if (!item->strSubText.IsEmpty())
            tip.Format(L"%s(%s)", item->strText.GetString(), item->strSubText.GetString());
        // The tip is tied to the text rectangle and reads "name(status)", or the name alone if
        // there is no status.
        m_nameTip.ShowTip(tip, text);
    }
    if (!GetPhotoRect(point).IsRectEmpty())
        ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));

    // A drag starts beyond 10 pixels on either axis: 10 is still a click, 11 is a drag. The
    // pointer also has to be over an entry, and at least one friend must be selected.
    if (m_bDragArmed && m_nDragState == 0 &&
        (std::abs(point.x - m_ptPress.x) > kDragDistance || std::abs(point.y - m_ptPress.y) > kDragDistance) &&
        HitTest(point.x, point.y) && !SelectedByKey().empty()) {
        m_nDragState = 2;
    }
    // Set after the hand cursor above, so during a drag this one wins: an arrow over a chat
    // window, the drag cursor elsewhere.
    if (m_nDragState > 0) {
        POINT screen = point;
        ClientToScreen(&screen);
        ::SetCursor(ChatWindowAt(screen) ? ::LoadCursorW(nullptr, IDC_ARROW) : m_hDragCursor);
    }

    CGroupListCtrl::OnMouseMove(flags, point);
}

void CBuddyListCtrl::OnMouseLeave() {
    // Without this the row last hovered would stay marked after the pointer has gone.
    m_pHoverEntry = nullptr;
    Invalidate(FALSE);
}

void CBuddyListCtrl::OnLButtonDown(UINT flags, CPoint point) {
    GroupListEntry* entry = HitTest(point.x, point.y);
    if (!entry) {
        ClearSelection();
        Invalidate(FALSE);
        return;
    }
    if (entry->IsGroup()) {
        // The rectangle stays empty unless the point is on the header's button. The button of a
        // group with a non-zero nUserValue asks the owner to close that group; other presses on a
        // header toggle it.
        CRect button(0, 0, 0, 0);
        GetGroupButtonRect(&button, point.x, point.y);
        if (!button.IsRectEmpty() && entry->nUserValue != 0)
            PostToOwner(UWM_LIST_MOUSE_EVENT, kListEventNewGroupClose, 0);
        else if (button.IsRectEmpty() || entry->nUserValue == 0)
            ToggleGroupAt(point.x, point.y);
        return;
    }
    if (!GetPhotoRect(point).IsRectEmpty())
        ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
    // A Ctrl press changes nothing yet, as OnLButtonUp does the toggling, and returning here keeps
    // it from arming a drag.
    if (flags == (MK_LBUTTON | MK_CONTROL))
        return;
    m_ptPress = point;
    m_bDragArmed = 1;
    // The capture brings moves and the release here even outside the window, which a drop on a
    // chat window depends on.
    SetCapture();
    // A press on a selected item keeps a multi-selection, so it can be dragged.
    if (!(entry->nState & GroupListEntry::kSelected))
        SelectItemAt(flags, point.x, point.y);
}

void CBuddyListCtrl::OnLButtonUp(UINT flags, CPoint point) {
    GroupListEntry* entry = HitTest(point.x, point.y);
    // Read before DropOnChatWindow, which resets the state; a release that ends a drag must not
    // count as a click.
    const bool dragged = m_nDragState != 0;
    if (entry && !entry->IsGroup()) {
        // The left button is already up in these flags, so Ctrl alone is left of the pair tested
        // in OnLButtonDown.
        if (flags == MK_CONTROL) {
            if (entry->nState & GroupListEntry::kSelected) {
                entry->nState &= ~GroupListEntry::kSelected;
                // The state bit and m_selection describe the same thing and must change together.
                m_selection.erase(std::remove(m_selection.begin(), m_selection.end(), entry), m_selection.end());
            } else {
                entry->nState = GroupListEntry::kSelected;
                m_selection.push_back(entry);
                SetFocus();
            }
            Invalidate(FALSE);
        } else if (!dragged && m_selection.size() >= 2 &&
                   std::find(m_selection.begin(), m_selection.end(), entry) != m_selection.end()) {
            // Completes what the press put off: without a drag, a click on one row of a
            // multi-selection reduces it to that row.
            SelectItemAt(0, point.x, point.y);
        }
    }
    if (!dragged && !GetPhotoRect(point).IsRectEmpty())
        PostToOwner(UWM_BUDDY_ITEM_CLICKED, 0, 0);
    m_bDragArmed = 0;
    DropOnChatWindow(point);
    Default();
}

void CBuddyListCtrl::EndDrag() {
    // The capture is given up only if this window holds it, since another window may have taken it
    // meanwhile.
    if (CWnd::GetCapture() == this)
        ::ReleaseCapture();
    m_nDragState = 0;
}

void CBuddyListCtrl::DropOnChatWindow(CPoint client) {
    // Saved first because EndDrag clears it. The drag is over before the chat window is called, so
    // the capture can't get in its way.
    const bool dragged = m_nDragState != 0;
    EndDrag();
    if (!dragged)
        return;
    POINT screen = client;
    ClientToScreen(&screen);
    CWnd* chat = ChatWindowAt(screen);
    if (!chat)
        return;
    std::vector<GroupListEntry*> friends = SelectedByKey();
    // The vector lives on this stack, which works because SendMessage waits. The receiver must
    // copy what it wants to keep.
    if (!friends.empty())
        chat->SendMessage(UWM_INVITE_BUDDIES, reinterpret_cast<WPARAM>(&friends), 0);
}

void CBuddyListCtrl::OnLButtonDblClk(UINT, CPoint point) {
    GroupListEntry* entry = HitTest(point.x, point.y);
    if (!entry) {
        ClearSelection();
        Invalidate(FALSE);
        return;
    }
    if (!entry->IsGroup()) {
        // The owner gets a copy of the key, not the entry, since the list may be rebuilt before
        // the posted message is handled.
        auto key = std::make_unique<std::wstring>(entry->strKey.str());
        // Ownership passes to the receiver only when the post succeeds; otherwise the unique_ptr
        // frees the string.
        if (PostToOwner(UWM_LIST_MOUSE_EVENT, WM_LBUTTONDBLCLK, reinterpret_cast<LPARAM>(key.get())))
            key.release();
        return;
    }
    // The second press of a double click arrives here instead of in OnLButtonDown, so toggling
    // again makes each of two quick clicks count.
    ToggleGroupAt(point.x, point.y);
    Default();
}

void CBuddyListCtrl::OnRButtonUp(UINT, CPoint point) {
    GroupListEntry* entry = HitTest(point.x, point.y);
    if (!entry)
        return;
    // Client coordinates, packed into 16 bits each; the receiver has to convert them for anything
    // placed on the screen.
    const LPARAM where = MAKELPARAM(point.x, point.y);
    if (!entry->IsGroup()) {
        // A right click within the selection keeps it, so a menu can apply to all the selected
        // friends.
        if (entry->nState & GroupListEntry::kSelected) {
            PostToOwner(UWM_LIST_MOUSE_EVENT, WM_RBUTTONUP, where);
            return;
        }
        SetFocus();
        // A row outside the selection becomes the whole selection before the post, so the owner
        // finds it when it handles the message.
        ClearSelection();
        entry->nState = GroupListEntry::kSelected;
        m_selection.push_back(entry);
        Invalidate(FALSE);
        PostToOwner(UWM_LIST_MOUSE_EVENT, WM_RBUTTONUP, where);
    } else if (entry->nKind == GroupListEntry::kUserGroup) {
        // Of the group headers, just the user's own ones report a right click.
        PostToOwner(UWM_LIST_MOUSE_EVENT, WM_RBUTTONUP, where);
    }
    Default();
}

void CBuddyListCtrl::OnKillFocus(CWnd*) {
    Default();
    // Losing the focus cancels a press or drag without a drop, so a later move can't resume it.
    m_bDragArmed = 0;
    EndDrag();
}
