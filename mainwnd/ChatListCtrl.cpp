/*
 * Shows chat rooms as rows of the grouped list and passes the user's actions on. A room lives in
 * two places: its row among the base's items, and its time text and unread count in m_roomStates,
 * joined by the room id that the row holds as strKey. AddRoomItem fills both, and DrawListItem
 * looks the state up while painting. The mouse handlers work out rows from pixel offsets that
 * DrawListItem also uses, so the two have to change together. Double and right clicks go to
 * m_hOwnerWnd as messages, and the participant popup runs on its own thread.
 */
#include "mainwnd/ChatListCtrl.h"

#include <algorithm>

#include "chat/ParticipantThread.h"
#include "core/Config.h"
#include "core/MyInfo.h"
#include "core/VorbelApp.h"
#include "mainwnd/MainViewMessages.h"
#include "mainwnd/SharedAccessors.h"
#include "messaging/BuddyMngr.h"
#include "messaging/ChatRoomMngr.h"
#include "platform/base/TextBoundaries.h"
#include "ui/ImageTextButton.h"
#include "ui/ResManager.h"

IMPLEMENT_DYNAMIC(CChatListCtrl, CGroupListCtrl)

BEGIN_MESSAGE_MAP(CChatListCtrl, CGroupListCtrl)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
ON_WM_RBUTTONUP()
ON_COMMAND(CChatListCtrl::kNewChatButtonId, OnNewChat)
END_MESSAGE_MAP()

namespace {

using Gdiplus::REAL;

// The mouse handlers divide by this to find a row, so it has to match the height at which the rows
// are laid out.
constexpr int kItemHeight = 56;
constexpr int kTimeWidth = 55;
constexpr int kPopupSize = 200;

Gdiplus::Font* CloneFont(Gdiplus::Font* font) {
    return font ? font->Clone() : nullptr;
}

}  // namespace

CChatListCtrl::CChatListCtrl() = default;

CChatListCtrl::~CChatListCtrl() {
    StopPopup();
    delete m_pTimeFont;
    delete m_pBadgeFont;
    if (m_pNewChatButton) {
        if (m_pNewChatButton->GetSafeHwnd())
            m_pNewChatButton->DestroyWindow();
        delete m_pNewChatButton;
    }
    if (m_roomTip.GetSafeHwnd())
        m_roomTip.DestroyWindow();
}

CString CChatListCtrl::CountText(int memberCount) {
    CString text;
    text.Format(L"(%d명)", memberCount);
    return text;
}

int CChatListCtrl::OnCreate(LPCREATESTRUCT cs) {
    if (CGroupListCtrl::OnCreate(cs) == -1)
        return -1;
    m_roomTip.Create(this);
    const CString skin = theApp.m_strSkinFolder;
    m_pNewChatButton = new CImageTextButton(GetLangConfig().GetValue(L"lang.chatlist.newText", L""),
                                            skin + L"btn_02_n.png", skin + L"btn_02_r.png", skin + L"btn_02_o.png");
    m_pNewChatButton->SetFontName(L"돋움");
    m_pNewChatButton->SetFontSize(11);
    m_pNewChatButton->Create(m_pNewChatButton->m_strCaption, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW,
                             CRect(0, 211, 135, 244), this, kNewChatButtonId);
    m_pNewChatButton->ShowWindow(SW_HIDE);
    return 0;
}

void CChatListCtrl::OnSize(UINT type, int cx, int cy) {
    CGroupListCtrl::OnSize(type, cx, cy);
    // The layout may show or hide the scroll bar, which sizes the list again inside this call: the width that
    // holds is the one the client has now.
    CRect client;
    GetClientRect(&client);
    // 67 is half of the button's 135 pixels: a client 300 wide puts it at 83 to 218.
    if (m_pNewChatButton && m_pNewChatButton->GetSafeHwnd())
        m_pNewChatButton->SetWindowPos(nullptr, client.Width() / 2 - 67, 191, 0, 0,
                                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// f1 to f3, f6 and f7 go to the base as style pairs 0 to 4; the time and badge fonts are cloned
// here. The old clones are deleted before the new ones are made, so the fonts passed in must not
// be m_pTimeFont or m_pBadgeFont themselves.
void CChatListCtrl::SetChatListStyle(Gdiplus::Font* f1, Gdiplus::ARGB c1, Gdiplus::Font* f2, Gdiplus::ARGB c2,
                                     Gdiplus::Font* f3, Gdiplus::ARGB c3, Gdiplus::Font* timeFont,
                                     Gdiplus::ARGB timeColor, Gdiplus::Font* badgeFont, Gdiplus::ARGB badgeColor,
                                     Gdiplus::Font* f6, Gdiplus::ARGB c6, Gdiplus::Font* f7, Gdiplus::ARGB c7) {
    GroupListStyle style;
    // The pairs point at the by-value colour parameters, so style is good only until this method
    // returns.
    style.pairs[0] = {f1, &c1};
    style.pairs[1] = {f2, &c2};
    style.pairs[2] = {f3, &c3};
    style.pairs[3] = {f6, &c6};
    style.pairs[4] = {f7, &c7};
    SetStyle(style);
    delete m_pTimeFont;
    delete m_pBadgeFont;
    m_pTimeFont = CloneFont(timeFont);
    m_pBadgeFont = CloneFont(badgeFont);
    // A new font can change how wide a message is, so OnMouseMove has to measure again.
    m_nMeasuredWidth = -1;
    m_timeBrush.SetColor(Gdiplus::Color(timeColor));
    m_badgeBrush.SetColor(Gdiplus::Color(badgeColor));
}

// ---- Rooms ----

GroupListEntry* CChatListCtrl::AddGroup(const std::wstring& name, int state, int userGroup, int userValue) {
    return CGroupListCtrl::AddGroup(name.c_str(), state, userGroup, userValue, 0);
}

// Puts the room first in its group and returns the row, or null when the group is null or is not a
// plain group. Ids are not checked for duplicates here, so a caller that needs one row per room
// has to ask FindRoomItem first.
GroupListEntry* CChatListCtrl::AddRoomItem(GroupListEntry* group, const std::wstring& title, const std::wstring& roomId,
                                           const wchar_t* subText, int memberCount) {
    if (!group || group->nKind != GroupListEntry::kPlainGroup)
        return nullptr;
    auto* item = new GroupListEntry;
    item->nKind = GroupListEntry::kItem;
    item->strText = title.c_str();
    item->strKey = roomId.c_str();
    item->strSubText = subText ? subText : L"";
    item->nSpare2 = memberCount;
    item->nGroupIndex = FindGroupIndex(group);
    {
        CSingleLock lock(&m_lock, TRUE);
        auto& items = m_items[item->nGroupIndex];
        items.insert(items.begin(), item);
    }
    // The time and unread setters ignore a room without a state, so it is made here. emplace
    // leaves an existing state as it is, and DeleteItem does not remove it, so a room deleted and
    // added again keeps its time and unread count until they are set anew.
    m_roomStates.emplace(roomId, tagRoomState{});
    CGroupListCtrl::UpdateLayout();
    return item;
}

GroupListEntry* CChatListCtrl::FindRoomItem(const std::wstring& roomId) {
    CSingleLock lock(&m_lock, TRUE);
    for (const auto& slot : m_items)
        for (GroupListEntry* item : slot.second)
            if (item->strKey.str() == roomId)
                return item;
    return nullptr;
}

void CChatListCtrl::MoveRoomItemToTop(const std::wstring& roomId) {
    CSingleLock lock(&m_lock, TRUE);
    for (auto& slot : m_items) {
        auto& items = slot.second;
        auto it = std::find_if(items.begin(), items.end(),
                               [&](const GroupListEntry* item) { return item->strKey.str() == roomId; });
        if (it == items.end())
            continue;
        // Moves the one row to the front and keeps the order of the rest: A B C D with C becomes C
        // A B D. Nothing is laid out or repainted here.
        std::rotate(items.begin(), it, it + 1);
        return;
    }
}

const tagRoomState* CChatListCtrl::FindRoomState(const std::wstring& roomId) const {
    auto it = m_roomStates.find(roomId);
    return it == m_roomStates.end() ? nullptr : &it->second;
}

void CChatListCtrl::DeleteItem(GroupListEntry* item) {
    CGroupListCtrl::DeleteItem(item);
}

void CChatListCtrl::SetItemText(GroupListEntry* item, const std::wstring& text) {
    CGroupListCtrl::SetItemText(item, text.c_str());
}

void CChatListCtrl::SetItemSubText(GroupListEntry* item, const std::wstring& text) {
    CGroupListCtrl::SetItemSubText(item, text.c_str());
}

void CChatListCtrl::SetRoomMemberCount(GroupListEntry* item, int count) {
    if (item)
        item->nSpare2 = count;
}

void CChatListCtrl::SetRoomTimeText(const std::wstring& roomId, const std::wstring& text) {
    auto it = m_roomStates.find(roomId);
    if (it != m_roomStates.end())
        it->second.strTime = text.c_str();
    Repaint();
}

void CChatListCtrl::SetRoomUnreadCount(const std::wstring& roomId, int count) {
    auto it = m_roomStates.find(roomId);
    if (it != m_roomStates.end())
        it->second.nUnread = count;
    Repaint();
}

// Looks the room id up as a friend's id first, then as the user's own. For the own id the result
// is true even without a row or a skin picture, while a friend without a row is not counted and
// goes on to the own-id test.
bool CChatListCtrl::UpdateRoomPhoto(const std::wstring& roomId) {
    GroupListEntry* item = FindRoomItem(roomId);
    const tagBuddyInfo* buddy = CBuddyMngr::GetInstance().FindBuddy(roomId);
    if (buddy && item) {
        SetItemImage(item, buddy->thumbnail);
        return true;
    }
    if (roomId == CMyInfo::GetInstance()->GetUserId().str()) {
        Gdiplus::Image* image = CResManager::GetGlobalImage(L"buddyprofile.ThumbBuddyImage");
        if (item && image && image->GetWidth()) {
            // The skin keeps images; the item keeps a bitmap of its own.
            Gdiplus::Bitmap copy(static_cast<INT>(image->GetWidth()), static_cast<INT>(image->GetHeight()),
                                 PixelFormat32bppARGB);
            {
                Gdiplus::Graphics g(&copy);
                g.DrawImage(image, 0, 0, static_cast<INT>(image->GetWidth()), static_cast<INT>(image->GetHeight()));
            }
            SetItemImage(item, &copy);
        }
        return true;
    }
    return false;
}

void CChatListCtrl::ClearRoomStates() {
    EraseMapSubtree(m_roomStates);
}

void CChatListCtrl::ClearRooms() {
    ClearRoomStates();
    DeleteAll();
    CGroupListCtrl::UpdateLayout();
}

void CChatListCtrl::SetLayoutEnabled(bool enabled) {
    m_bLayoutEnabled = enabled ? 1 : 0;
}

void CChatListCtrl::Repaint() {
    if (m_hWnd)
        Invalidate(FALSE);
}

// ---- Drawing ----

void CChatListCtrl::DrawListItem(GroupListEntry* pEntry, Gdiplus::Graphics* g, int) {
    // A row to draw means the list is not empty, so the button that DrawOverlay shows for the
    // empty view goes.
    if (m_pNewChatButton && m_pNewChatButton->GetSafeHwnd() && m_pNewChatButton->IsWindowVisible())
        m_pNewChatButton->ShowWindow(SW_HIDE);
    if (!pEntry || !g)
        return;
    const CRect& r = pEntry->rect;
    const REAL L = REAL(r.left), T = REAL(r.top), R = REAL(r.right);
    const int count = pEntry->nSpare2;

    // Without a picture of its own the row gets the group picture when nSpare2 is above 1 or the
    // registry says it is a group; a room the registry does not know goes by the count alone.
    Gdiplus::Image* picture = pEntry->pThumbnail;
    if (!picture) {
        const tagChatRoomInfo* room = GetRoomRegistry().FindRoom(pEntry->strKey.str());
        const bool group = count > 1 || (room && room->isGroup);
        picture =
            CResManager::GetGlobalImage(group ? L"buddyprofile.RoomThumbBuddyImage" : L"buddyprofile.ThumbBuddyImage");
    }
    if (picture && picture->GetWidth())
        g->DrawImage(picture, L + 6, T + 7, 42.0f, 42.0f);

    Gdiplus::Font* titleFont = m_pItemFonts[0];
    Gdiplus::Font* messageFont = m_pItemFonts[1];
    Gdiplus::StringFormat format;
    format.SetTrimming(Gdiplus::StringTrimmingEllipsisCharacter);
    format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap);
    const REAL x = L + 56;
    const tagRoomState* state = FindRoomState(pEntry->strKey.str());
    // The time column is 55 pixels; a face that draws the time wider widens it to the left, so the time always ends
    // inside the row (the list's scroll bar covers what runs past its right edge) and the title gives way.
    REAL timeWidth = REAL(kTimeWidth);
    if (state && m_pTimeFont && !state->strTime.IsEmpty())
        timeWidth = std::max(timeWidth, MeasureText(state->strTime, m_pTimeFont).Width + 2);
    if (titleFont) {
        const REAL em = titleFont->GetSize();
        // With the row from 0 to 300 and a 55-pixel time, the title gets 56 to 245. The clamp to 0
        // keeps a very narrow row from giving a negative width.
        if (count <= 1) {
            g->DrawString(pEntry->strText, pEntry->strText.GetLength(), titleFont,
                          Gdiplus::RectF(x, T + 12, std::max(R - (x + timeWidth), 0.0f), em + 2), &format,
                          m_pStyleBrush5);
        } else {
            // The number shown is one more than nSpare2, so 3 reads (4명). The text is placed
            // against the time column whatever the title's length: with the same row and a width
            // of 40 it starts at 205 and the title gets 149 pixels.
            const CString countText = CountText(count + 1);
            const REAL cw = MeasureText(countText, titleFont).Width;
            const REAL th = std::max(MeasureText(pEntry->strText, titleFont).Height, em + 2);
            g->DrawString(pEntry->strText, pEntry->strText.GetLength(), titleFont,
                          Gdiplus::RectF(x, T + 12, std::max(R - timeWidth - cw - x, 0.0f), th), &format,
                          m_pStyleBrush5);
            g->DrawString(countText, countText.GetLength(), titleFont,
                          Gdiplus::RectF(R - timeWidth - cw, T + 12, cw + 1, th), &format, m_pStyleBrush5);
        }
    }
    // The title font's size sets where this line starts, so both fonts are needed. The 56 pixels
    // left free on the right are where the badge goes.
    if (messageFont && titleFont) {
        const REAL em = messageFont->GetSize();
        g->DrawString(pEntry->strSubText, pEntry->strSubText.GetLength(), messageFont,
                      Gdiplus::RectF(x, T + 14 + 7 + titleFont->GetSize(), R - x - 56, em + 2), &format,
                      m_pStyleBrush6);
    }
    if (!state)
        return;
    if (m_pTimeFont) {
        Gdiplus::StringFormat timeFormat;
        timeFormat.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsNoClip);
        g->DrawString(state->strTime, state->strTime.GetLength(), m_pTimeFont,
                      Gdiplus::RectF(R - timeWidth, T + 12, timeWidth, m_pTimeFont->GetSize() + 2), &timeFormat,
                      &m_timeBrush);
    }
    if (state->nUnread != 0 && m_pBadgeFont) {
        CString number;
        number.Format(L"%d", state->nUnread);
        const Gdiplus::RectF size = MeasureText(number, m_pBadgeFont);
        const REAL w = size.Width, h = size.Height;
        // Cut to a whole pixel so that the left cap starts on one. With R = 300 and w = 14.4, l is
        // 265: the left cap covers 265 to 274, the middle 274 to 278.4, and the right cap starts
        // there.
        const REAL l = static_cast<REAL>(static_cast<int>(R - w - 20));
        if (Gdiplus::Image* badge = CResManager::GetGlobalImage(L"ChatList.countmsg")) {
            const REAL iw = REAL(badge->GetWidth()), ih = REAL(badge->GetHeight());
            // Two 9-pixel caps need at least 18 source columns; for a number narrower than 10
            // pixels the middle is empty and the caps overlap.
            if (iw >= 18) {
                g->DrawImage(badge, Gdiplus::RectF(l, T + 30, 9, ih), 0, 0, 9, ih, Gdiplus::UnitPixel);
                g->DrawImage(badge, Gdiplus::RectF(l + 9, T + 30, std::max(w - 10, 0.0f), ih), 9, 0, 6, ih,
                             Gdiplus::UnitPixel);
                g->DrawImage(badge, Gdiplus::RectF(l + w - 1, T + 30, 9, ih), iw - 9, 0, 9, ih, Gdiplus::UnitPixel);
            }
        }
        Gdiplus::StringFormat centred;
        centred.SetAlignment(Gdiplus::StringAlignmentCenter);
        centred.SetTrimming(Gdiplus::StringTrimmingEllipsisWord);
        g->DrawString(number, number.GetLength(), m_pBadgeFont, Gdiplus::RectF(l + 3, T + 34, w, h), &centred,
                      &m_badgeBrush);
    }
}

void CChatListCtrl::DrawOverlay(Gdiplus::Graphics* g) {
    if (!g)
        return;
    CRect client;
    GetClientRect(&client);
    const REAL width = REAL(client.Width());
    Gdiplus::Image* image = CResManager::GetGlobalImage(L"chatlist_btn_newchatting");
    // Stays 0 without the picture, and the text then moves up to y = 116.
    REAL ih = 0;
    if (image && image->GetWidth()) {
        const REAL iw = REAL(image->GetWidth());
        ih = REAL(image->GetHeight());
        g->DrawImage(image, width / 2 - iw / 2, 96.0f, iw, ih);
    }
    if (Gdiplus::Font* font = m_pItemFonts[2]) {
        const CString text = GetLangConfig().GetValue(L"lang.chatlist.new_chat_text", L"");
        Gdiplus::StringFormat format;
        format.SetAlignment(Gdiplus::StringAlignmentCenter);
        g->DrawString(text, text.GetLength(), font, Gdiplus::RectF(REAL(client.left), ih + 96 + 20, width, 15), &format,
                      m_pStyleBrush2);
    }
    if (m_pNewChatButton && m_pNewChatButton->GetSafeHwnd())
        m_pNewChatButton->ShowWindow(SW_SHOW);
}

// ---- Mouse ----

void CChatListCtrl::SelectOnly(GroupListEntry* entry) {
    // The entry's state flag and m_selection have to agree, and ClearSelection runs before either
    // is set, or it would undo them. The entry must not be null.
    SetFocus();
    ClearSelection();
    entry->nState = GroupListEntry::kSelected;
    m_selection.push_back(entry);
    Invalidate(FALSE);
}

void CChatListCtrl::OnMouseMove(UINT flags, CPoint point) {
    for (std::size_t i = 0; i < m_groups.size(); ++i) {
        // Group rectangles are in list coordinates, so the scroll position is taken off to compare
        // them with the client point. Leaving the loop by break still reaches the base handler at
        // the end.
        CRect r = m_groups[i]->rect;
        r.OffsetRect(0, -m_nScrollPos);
        if (!r.PtInRect(point))
            continue;
        const int top = r.top + m_nHeaderHeight;
        if (point.y < top || !m_pItemFonts[0] || !m_pItemFonts[1])
            break;
        const int row = (point.y - top) / kItemHeight;
        const int column = m_fColumnWidth > 0 ? static_cast<int>(static_cast<float>(point.x) / m_fColumnWidth) : 0;
        // Cells run left to right, then down: with 2 columns of 150 pixels and rows starting at y
        // = 20, the point (160, 140) is row 2, column 1, so item 1 + 2 * 2 = 5.
        GroupListEntry* item = GetGroupItem(static_cast<int>(i), column + row * std::max(m_nColumnCount, 1));
        if (!item)
            break;
        const int left = static_cast<int>(static_cast<float>(column) * m_fColumnWidth) + 56;
        const int right = static_cast<int>(static_cast<float>(column + 1) * m_fColumnWidth);
        const int titleEm = static_cast<int>(m_pItemFonts[0]->GetSize());
        const CRect title(left, top + kItemHeight * row + 12, right - kTimeWidth,
                          top + kItemHeight * row + 12 + titleEm);
        if (title.PtInRect(point)) {
            const CString count = CountText(item->nSpare2 > 1 ? item->nSpare2 + 1 : item->nSpare2);
            if (MeasureText(item->strText, m_pItemFonts[0]).Width + MeasureText(count, m_pItemFonts[0]).Width >
                static_cast<float>(title.Width()))
                m_roomTip.ShowTip(item->strText + count, title);
            break;
        }
        const int messageTop = top + kItemHeight * row + titleEm + 12 + 7;
        const CRect message(left, messageTop, right, messageTop + static_cast<int>(m_pItemFonts[1]->GetSize()));
        if (!message.PtInRect(point))
            break;
        // Mouse moves come often, so the answer is kept until the text or the width changes;
        // SetChatListStyle resets it for new fonts.
        if (m_nMeasuredWidth != message.Width() || m_strMeasuredMessage != item->strSubText) {
            // A start of whole characters that is already wider answers for the whole, so a long message is
            // measured about as far as the row shows it.
            const CString& text = item->strSubText;
            bool wider = false;
            // A message of 1000 characters is tried at 64, then 256, then whole as 1024 passes its
            // length. The loop ends at the first prefix that is too wide, or at the whole text.
            for (int length = 64;; length *= 4) {
                const bool whole = length >= text.GetLength();
                const int kept =
                    whole
                        ? text.GetLength()
                        : int(platform::GraphemePrefixLength(
                              std::wstring_view(text.GetString(), std::size_t(text.GetLength())), std::size_t(length)));
                wider = MeasureText(text.Left(kept), m_pItemFonts[1]).Width > float(message.Width());
                if (wider || whole)
                    break;
            }
            m_strMeasuredMessage = text;
            m_nMeasuredWidth = message.Width();
            m_bMessageWider = wider;
        }
        if (m_bMessageWider)
            m_roomTip.ShowTip(item->strSubText, message);
        break;
    }
    CGroupListCtrl::OnMouseMove(flags, point);
}

void CChatListCtrl::StopPopup() {
    // Asks the thread to end and does not wait for it. Clearing the id makes a second call do
    // nothing.
    if (!m_dwPopupThread)
        return;
    // A thread that has already ended just refuses both.
    ::PostThreadMessageW(m_dwPopupThread, UWM_THREAD_STOP, 0, 0);
    ::PostThreadMessageW(m_dwPopupThread, WM_QUIT, 0, 0);
    m_dwPopupThread = 0;
}

CParticipantThread* CChatListCtrl::GetParticipantPopup() const {
    return m_dwPopupThread ? CParticipantThread::FromThreadId(m_dwPopupThread) : nullptr;
}

void CChatListCtrl::ShowParticipantPopup(const GroupListEntry* pItem, POINT anchor) {
    if (!pItem)
        return;
    // At most one popup is tracked, so the earlier one is told to stop before its id is
    // overwritten.
    StopPopup();
    const int place[4] = {anchor.x, anchor.y, kPopupSize, kPopupSize};
    // The thread copies what it shows now: the item may go while it animates.
    auto* popup = new CParticipantThread(pItem, place);
    if (popup->CreateThread())
        m_dwPopupThread = popup->m_nThreadID;
    else
        delete popup;
}

// Finds the cell as OnMouseMove does. A click inside a group but past its last item returns at
// once: the selection stays and Default is not called.
void CChatListCtrl::OnLButtonDown(UINT, CPoint point) {
    for (std::size_t i = 0; i < m_groups.size(); ++i) {
        CRect r = m_groups[i]->rect;
        r.OffsetRect(0, -m_nScrollPos);
        if (!r.PtInRect(point))
            continue;
        const int top = r.top + m_nHeaderHeight;
        if (point.y < top)
            break;
        const int row = (point.y - top) / kItemHeight;
        const int column = m_fColumnWidth > 0 ? static_cast<int>(static_cast<float>(point.x) / m_fColumnWidth) : 0;
        GroupListEntry* item = GetGroupItem(static_cast<int>(i), column + row * std::max(m_nColumnCount, 1));
        if (!item)
            return;
        const int left = static_cast<int>(static_cast<float>(column) * m_fColumnWidth) + 6;
        const CRect photo(left, top + kItemHeight * row + 7, left + 42, top + kItemHeight * row + 49);
        if (photo.PtInRect(point)) {
            // The popup is placed at the picture's lower left corner, given in screen coordinates.
            POINT anchor{left, top + kItemHeight * row + 49};
            ClientToScreen(&anchor);
            ShowParticipantPopup(item, anchor);
        }
        break;
    }
    GroupListEntry* entry = HitTest(point.x, point.y);
    if (entry && !entry->IsGroup())
        SelectOnly(entry);
    // Default passes the message to the window procedure, so CGroupListCtrl's own handler does not
    // run and the selection made above stands.
    Default();
}

void CChatListCtrl::OnLButtonDblClk(UINT, CPoint point) {
    GroupListEntry* entry = HitTest(point.x, point.y);
    if (!entry) {
        ClearSelection();
        Invalidate(FALSE);
        return;
    }
    // Sent, not posted: the entry pointer is good when the call starts, and it is not touched
    // afterwards, when the owner may have deleted the row.
    if (!entry->IsGroup() && m_hOwnerWnd)
        ::SendMessageW(m_hOwnerWnd, UWM_CHATLIST_OPEN_ROOM, reinterpret_cast<WPARAM>(entry), 0);
    Default();
}

void CChatListCtrl::OnRButtonUp(UINT, CPoint point) {
    GroupListEntry* entry = HitTest(point.x, point.y);
    if (!entry)
        return;
    if (!entry->IsGroup()) {
        // A right click on a selected row leaves the selection as it is; another row is selected
        // alone before the owner hears of the click, so the owner finds the clicked row selected.
        // The point goes out in the list's client coordinates.
        if (!(entry->nState & GroupListEntry::kSelected))
            SelectOnly(entry);
        if (m_hOwnerWnd)
            ::SendMessageW(m_hOwnerWnd, UWM_LIST_MOUSE_EVENT, WM_RBUTTONUP, MAKELPARAM(point.x, point.y));
    }
    Default();
}

// Shared by all lists of this class; while it is null the button does nothing.
void (*CChatListCtrl::s_startNewChat)(CWnd*, HWND) = nullptr;

void CChatListCtrl::OnNewChat() {
    // The friends chosen reach the owner window, which opens the chat with them.
    if (s_startNewChat)
        s_startNewChat(GetParent(), m_hOwnerWnd);
}
