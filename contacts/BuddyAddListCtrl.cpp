/*
 * Paints the rows of a grouped list of people, with photo, name and up to three buttons, and turns
 * a click on a button into a command message to the owner window. FirstButtonCommand decides what
 * the first button does, and the painting, cursor and click code all rely on it, so they agree.
 * GetButtonRects works out the click areas afresh from the mouse point. ButtonsActive links the
 * two sides: drawing sets it and the mouse code tests it. While SearchResultMode is 1 the second
 * and third buttons are gone and DrawOverlay paints a nothing-found page.
 */
#include "contacts/BuddyAddListCtrl.h"

#include <algorithm>

#include "core/Config.h"
#include "core/MyInfo.h"
#include "messaging/BuddyFlags.h"
#include "messaging/BuddyMngr.h"
#include "ui/ResManager.h"

namespace {

using Gdiplus::REAL;

const wchar_t kButtonImage[] = L"buddyAddList.BtnNormal";
const wchar_t kDefaultPhoto[] = L"buddyprofile.ThumbBuddyImage";
const wchar_t kOwnMark[] = L"(나)";
// The first button sits this far below the row's top; its click rectangle one pixel higher.
constexpr int kButtonTop = 26;

// An image of zero width counts as missing. Painting and hit testing both come through here, so
// when the picture is missing no button is drawn and none can be clicked.
Gdiplus::Image* ButtonImage() {
    Gdiplus::Image* image = CResManager::GetGlobalImage(kButtonImage);
    return image && image->GetWidth() > 0 ? image : nullptr;
}

// The huge layout box keeps the text from wrapping, so the result is its natural size. Without a
// font or text the box stays 0 by 0.
Gdiplus::RectF Measure(Gdiplus::Graphics* g, const CString& text, const Gdiplus::Font* font) {
    Gdiplus::RectF box(0, 0, 0, 0);
    if (font && !text.IsEmpty())
        g->MeasureString(text, text.GetLength(), font, Gdiplus::RectF(0, 0, 65536, 65536), &box);
    return box;
}

}  // namespace

IMPLEMENT_DYNAMIC(CBuddyAddListCtrl, CGroupListCtrl)

BEGIN_MESSAGE_MAP(CBuddyAddListCtrl, CGroupListCtrl)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

CBuddyAddListCtrl::CBuddyAddListCtrl() = default;

CBuddyAddListCtrl::~CBuddyAddListCtrl() {
    // Destroyed here, while this class's members and overrides still exist; once the base
    // destructors run they are gone.
    if (m_hWnd)
        DestroyWindow();
}

// Adds a row under a group and returns it, or null when pGroup is null or not a group. Null texts
// are stored as empty ones.
GroupListEntry* CBuddyAddListCtrl::AddItem(GroupListEntry* pGroup, LPCWSTR text, LPCWSTR key, LPCWSTR subText,
                                           Gdiplus::Bitmap* pBitmap) {
    if (!pGroup || !pGroup->IsGroup())
        return nullptr;
    auto* item = new GroupListEntry;
    item->nKind = GroupListEntry::kItem;
    item->strText = text ? text : L"";
    item->strKey = key ? key : L"";
    item->strSubText = subText ? subText : L"";
    // The row gets a Bitmap object of its own, so the caller keeps ownership of the one passed in.
    // A broken or empty bitmap leaves no thumbnail, and DrawItemPhoto then uses the default photo.
    if (pBitmap && pBitmap->GetLastStatus() == Gdiplus::Ok && pBitmap->GetWidth() > 0)
        item->pThumbnail = pBitmap->Clone(0, 0, static_cast<INT>(pBitmap->GetWidth()),
                                          static_cast<INT>(pBitmap->GetHeight()), pBitmap->GetPixelFormat());
    item->nGroupIndex = FindGroupIndex(pGroup);
    {
        // The lock covers only the insertion and is released before the layout below.
        CSingleLock lock(&m_lock, TRUE);
        m_items[item->nGroupIndex].push_back(item);
    }
    // With layout switched off, or before the window exists, the row is only stored, so many rows
    // can be added without a layout for each; they get their places at a later layout.
    if (m_bLayoutEnabled && m_hWnd) {
        CRect client;
        GetClientRect(&client);
        RecalcLayout(client.Width(), client.Height());
        Invalidate(TRUE);
    }
    return item;
}

void CBuddyAddListCtrl::SetItemImageByKey(const CString& key, Gdiplus::Bitmap* pBitmap) {
    // Several rows may carry the same key, and each of them gets the picture.
    for (GroupListEntry* item : FindItemsByKey(key))
        SetItemImage(item, pBitmap);
}

bool CBuddyAddListCtrl::IsOwnRow(const CString& key) {
    // The user's own id counts as the own row only when the buddy manager has no entry for it.
    // This is exactly the case in which FirstButtonCommand returns 0, so the two must change
    // together.
    return !CBuddyMngr::GetInstance().FindBuddy(key.str()) && key == CMyInfo::GetInstance()->GetUserId();
}

int CBuddyAddListCtrl::FirstButtonCommand(const CString& key) {
    if (const tagBuddyInfo* buddy = CBuddyMngr::GetInstance().FindBuddy(key.str())) {
        // Both bits are needed for the view command: an entry with only one of them still gets the
        // add command.
        const int f = buddy->flags;
        // A registered friend can only be looked at; anyone else can be added.
        if ((f & BUDDY_FLAG_USER) && (f & BUDDY_FLAG_FRIEND))
            return ADDLIST_CMD_VIEW;
        return ADDLIST_CMD_ADD;
    }
    return key == CMyInfo::GetInstance()->GetUserId() ? 0 : ADDLIST_CMD_ADD;
}

LPCWSTR CBuddyAddListCtrl::FirstButtonLabel(const CString& key) {
    switch (FirstButtonCommand(key)) {
        case ADDLIST_CMD_ADD:
            return L"lang.buddyAddList.add";
        case ADDLIST_CMD_VIEW:
            return L"lang.buddyAddList.view";
        default:
            // The empty text stands for "no first button"; DrawItemButtons tests for it and leaves
            // that place blank.
            return L"";
    }
}

// ---- Painting ----

void CBuddyAddListCtrl::DrawListItem(GroupListEntry* pEntry, Gdiplus::Graphics* pGraphics, int xOffset) {
    // Set before the name is drawn, because DrawItemName clears it for the own row; the other
    // order would undo that.
    ButtonsActive = 1;
    if (!pEntry || !pGraphics)
        return;
    DrawItemPhoto(pEntry, pGraphics, xOffset);
    DrawItemName(pEntry, pGraphics, xOffset);
    DrawItemButtons(pEntry, pGraphics, xOffset);
}

void CBuddyAddListCtrl::DrawItemPhoto(const GroupListEntry* pEntry, Gdiplus::Graphics* g, int xOffset) {
    Gdiplus::Image* photo = pEntry->pThumbnail;
    if (!photo)
        photo = CResManager::GetGlobalImage(kDefaultPhoto);
    if (!photo)
        return;
    const CRect& cell = pEntry->rect;
    // xOffset moves the picture horizontally only; the vertical place comes straight from the
    // row's rectangle.
    g->DrawImage(photo, REAL(cell.left) + m_fThumbLeft - REAL(xOffset), REAL(cell.top) + m_fThumbTop,
                 REAL(m_nThumbWidth), REAL(m_nThumbHeight));
}

void CBuddyAddListCtrl::DrawItemName(const GroupListEntry* pEntry, Gdiplus::Graphics* g, int xOffset) {
    // The own row has nothing to click, whether or not its name can be drawn.
    const bool own = IsOwnRow(pEntry->strKey);
    if (own)
        ButtonsActive = 0;
    Gdiplus::Font* font = m_pItemFonts[0];
    if (!font)
        return;
    const CRect& cell = pEntry->rect;
    const REAL x = REAL(cell.left) + m_fNameLeft - 1 - REAL(xOffset);
    Gdiplus::StringFormat format;
    format.SetTrimming(Gdiplus::StringTrimmingEllipsisWord);
    format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap);
    const Gdiplus::RectF nameBox = Measure(g, pEntry->strText, font);
    // The line is as tall as the font draws it, so no descender is cut.
    const REAL lineHeight = std::max(font->GetSize() + 1, Measure(g, L"(나)", font).Height);
    if (!own) {
        const Gdiplus::RectF box(x, REAL(cell.top) + m_fNameTop, REAL(cell.right) - x, lineHeight);
        g->DrawString(pEntry->strText, pEntry->strText.GetLength(), font, box, &format, m_pStyleBrush5);
        return;
    }
    // The own row: the name cut short enough that the mark still fits behind it.
    const Gdiplus::RectF markBox = Measure(g, kOwnMark, font);
    REAL nameWidth = nameBox.Width;
    // With the cell ending at 200, a mark 30 wide and the name starting at 60, a name 150 wide
    // would reach 210, past the limit of 170. It is cut to 110 and the mark starts at 170. In a
    // very narrow cell the width stops at 0 instead of going negative.
    if (x + nameWidth > REAL(cell.right) - markBox.Width)
        nameWidth = std::max<REAL>(0, REAL(cell.right) - markBox.Width - x);
    // The own row's line is placed by the measured height of the name, not by m_fNameTop as in the
    // other rows.
    const REAL top = REAL(cell.top) + nameBox.Height + 5;
    format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
    g->DrawString(pEntry->strText, pEntry->strText.GetLength(), font, Gdiplus::RectF(x, top, nameWidth, lineHeight),
                  &format, m_pStyleBrush5);
    g->DrawString(kOwnMark, -1, font, Gdiplus::RectF(x + nameWidth, top, markBox.Width + 1, lineHeight), &format,
                  m_pStyleBrush5);
}

void CBuddyAddListCtrl::DrawItemButtons(const GroupListEntry* pEntry, Gdiplus::Graphics* g, int xOffset) {
    Gdiplus::Image* image = ButtonImage();
    if (!image)
        return;
    const int w = static_cast<int>(image->GetWidth()), h = static_cast<int>(image->GetHeight());
    const int top = pEntry->rect.top + kButtonTop;
    Gdiplus::StringFormat centred;
    centred.SetAlignment(Gdiplus::StringAlignmentCenter);
    centred.SetLineAlignment(Gdiplus::StringAlignmentCenter);
    centred.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap);
    auto button = [&](int index, LPCWSTR langKey) {
        // Each button starts one picture width plus the gap after the one before. GetButtonRects
        // uses the same step, so a change here has to be made there as well.
        const int left = kButtonLeft + index * (w + kButtonGap) - xOffset;
        g->DrawImage(image, REAL(left), REAL(top), REAL(w), REAL(h));
        // Without the label font the bare picture is still drawn, and it can still be clicked.
        if (!m_pItemFonts[1])
            return;
        const CString label = LangText(langKey);
        g->DrawString(label, label.GetLength(), m_pItemFonts[1],
                      Gdiplus::RectF(REAL(left), REAL(top + 1), REAL(w), REAL(h)), &centred, m_pStyleBrush6);
    };
    const LPCWSTR first = FirstButtonLabel(pEntry->strKey);
    // Places are fixed: when the first button is missing, the other two keep their positions and
    // do not move left, which is what the click rectangles expect.
    if (*first)
        button(0, first);
    if (SearchResultMode != 1) {
        button(1, L"lang.buddyAddList.hide");
        button(2, L"lang.buddyAddList.block");
    }
}

void CBuddyAddListCtrl::DrawOverlay(Gdiplus::Graphics* g) {
    // Set before the early return, so the flag is 1 after this call in either mode.
    ButtonsActive = 1;
    if (!g || SearchResultMode != 1)
        return;
    CRect client;
    GetClientRect(&client);
    const int header = m_nHeaderHeight;
    DrawItemBackground(CRect(0, 0, client.right, header), g, GroupListEntry::kPlainGroup, 0);
    Gdiplus::Pen line(Gdiplus::Color(0xFFDCDCDC), 1);
    g->DrawLine(&line, 0, header, client.right, header);

    Gdiplus::StringFormat left;
    left.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap);
    if (m_pHeaderFont) {
        const CString title = LangText(L"lang.buddyAddList.search_result_title");
        g->DrawString(title, title.GetLength(), m_pHeaderFont,
                      Gdiplus::RectF(m_fHeaderTextLeft, m_fHeaderTextTop, REAL(client.right), 16), &left,
                      m_pHeaderTextBrush);
    }
    // Stays 0 when there is no icon, which moves both messages up. With an icon 40 high the first
    // message starts at 85, and the second at 94 plus the height of its font.
    REAL iconHeight = 0;
    if (Gdiplus::Image* icon = CResManager::GetGlobalImage(L"buddyList.nofind.icon"); icon && icon->GetWidth()) {
        const int iw = static_cast<int>(icon->GetWidth());
        iconHeight = REAL(icon->GetHeight());
        g->DrawImage(icon, REAL(client.Width() / 2 - iw / 2), 30.0f, REAL(iw), iconHeight);
    }
    // Both messages are drawn whole, whatever their length.
    Gdiplus::StringFormat centred;
    centred.SetAlignment(Gdiplus::StringAlignmentCenter);
    centred.SetFormatFlags(Gdiplus::StringFormatFlagsNoClip);
    const REAL width = REAL(client.right - client.left);
    if (m_pItemFonts[2]) {
        const CString first = LangText(L"lang.buddyAddDlg.no_find_msg");
        g->DrawString(first, first.GetLength(), m_pItemFonts[2],
                      Gdiplus::RectF(REAL(client.left), iconHeight + 45, width, 17), &centred, m_pStyleBrush2);
    }
    if (m_pItemFonts[3]) {
        const CString second = LangText(L"lang.buddyAddDlg.no_find_remind_msg");
        g->DrawString(second, second.GetLength(), m_pItemFonts[3],
                      Gdiplus::RectF(REAL(client.left), iconHeight + 54 + m_pItemFonts[3]->GetHeight(g), width, 20),
                      &centred, m_pStyleBrush1);
    }
}

// ---- Mouse ----

std::array<CRect, 3> CBuddyAddListCtrl::GetButtonRects(CPoint point) const {
    // The rectangles start empty, and PtInRect is false for an empty rectangle, so callers can
    // test the result without asking whether a row was hit.
    std::array<CRect, 3> rects{CRect(0, 0, 0, 0), CRect(0, 0, 0, 0), CRect(0, 0, 0, 0)};
    Gdiplus::Image* image = ButtonImage();
    if (!image || !ButtonsActive || m_nItemHeight <= 0)
        return rects;
    const int header = m_bShowGroupHeaders ? m_nHeaderHeight : 0;
    for (std::size_t i = 0; i < m_groups.size(); ++i) {
        // A copy is shifted by the scroll position, which brings the group into the coordinates of
        // the mouse point and leaves the stored layout alone.
        CRect group = m_groups[i]->rect;
        group.OffsetRect(0, -m_nScrollPos);
        // A point on the group's header belongs to no row, so it never yields buttons.
        if (!group.PtInRect(point) || point.y < group.top + header)
            continue;
        // With the group's top at -100 after scrolling, a header of 20, rows 60 high and the point
        // at y = 65, this is (65 + 80) / 60 = row 2. That row starts at 40, and its buttons at 40
        // + 26 - 1 = 65.
        const int row = (point.y - (group.top + header)) / m_nItemHeight;
        const int column = m_fColumnWidth > 0 ? static_cast<int>(REAL(point.x) / m_fColumnWidth) : 0;
        // The column count is taken as at least 1, so before a layout has set it the index is
        // still the row number plus the column.
        const int index = std::max(m_nColumnCount, 1) * row + column;
        // The space after the last row of a group gives an index past its items, and the
        // rectangles stay empty.
        if (index < 0 || index >= GetGroupItemCount(static_cast<int>(i)) || !GetGroupItem(static_cast<int>(i), index))
            return rects;
        const int w = static_cast<int>(image->GetWidth()), h = static_cast<int>(image->GetHeight());
        const int top = group.top + header + row * m_nItemHeight + kButtonTop - 1;
        for (int b = 0; b < 3; ++b) {
            const int left = kButtonLeft + b * (w + kButtonGap);
            rects[static_cast<std::size_t>(b)] = CRect(left, top, left + w, top + h);
        }
        return rects;
    }
    return rects;
}

void CBuddyAddListCtrl::SetCursorOverButtons(CPoint point) {
    GroupListEntry* entry = HitTest(point.x, point.y);
    if (!entry || !ButtonsActive)
        return;
    const std::array<CRect, 3> rects = GetButtonRects(point);
    // On the own row the first place holds no button, so it must not show the hand even though its
    // rectangle is filled in.
    const bool firstShown = !entry->IsGroup() && FirstButtonCommand(entry->strKey) != 0;
    const bool overButton = (firstShown && rects[0].PtInRect(point)) ||
                            (SearchResultMode != 1 && (rects[1].PtInRect(point) || rects[2].PtInRect(point)));
    // The cursor is changed only over a button; elsewhere it is left as it is.
    if (overButton)
        ::SetCursor(AfxGetApp()->LoadStandardCursor(IDC_HAND));
}

void CBuddyAddListCtrl::OnLButtonDown(UINT flags, CPoint point) {
    SetCursorOverButtons(point);
    if (GroupListEntry* entry = HitTest(point.x, point.y)) {
        if (entry->nKind == GroupListEntry::kPlainGroup) {
            // Starts empty, so if no rectangle is filled in the group does not toggle. A click on
            // the rest of the header does nothing to the group.
            CRect button(0, 0, 0, 0);
            GetGroupButtonRect(&button, point.x, point.y);
            if (button.PtInRect(point))
                ToggleGroupAt(point.x, point.y);
        } else if (entry->nKind == GroupListEntry::kItem) {
            // A Ctrl-click selects one row like a plain click: the list acts on one row at a time.
            SelectItemAt(flags == (MK_LBUTTON | MK_CONTROL) ? MK_LBUTTON : flags, point.x, point.y);
        }
    }
    // Goes to CWnd and not to CGroupListCtrl, so the group list's own click handler does not run
    // on top of the selection and toggling done above.
    CWnd::OnLButtonDown(flags, point);
}

// Buttons act on release, for the row under the pointer at that moment. A release that hits no
// button goes on to CWnd.
void CBuddyAddListCtrl::OnLButtonUp(UINT flags, CPoint point) {
    GroupListEntry* entry = HitTest(point.x, point.y);
    if (entry && entry->nKind == GroupListEntry::kItem && ButtonsActive) {
        const std::array<CRect, 3> rects = GetButtonRects(point);
        if (rects[0].PtInRect(point)) {
            // Command 0 means the own row: nothing is sent, and the release is treated like one
            // beside the buttons.
            if (const int command = FirstButtonCommand(entry->strKey)) {
                SendCommand(command, entry);
                // Leaves at once, as after the other two commands, because the entry may no longer
                // exist when SendCommand returns.
                return;
            }
        } else if (SearchResultMode != 1) {
            if (rects[1].PtInRect(point)) {
                SendCommand(ADDLIST_CMD_HIDE, entry);
                return;
            }
            if (rects[2].PtInRect(point)) {
                SendCommand(ADDLIST_CMD_BLOCK, entry);
                return;
            }
        }
    }
    CWnd::OnLButtonUp(flags, point);
}

void CBuddyAddListCtrl::OnMouseMove(UINT flags, CPoint point) {
    if (ButtonsActive)
        SetCursorOverButtons(point);
    // Here the base list does get the message, after the cursor has been set, so its own mouse
    // tracking goes on.
    CGroupListCtrl::OnMouseMove(flags, point);
}

// The message is sent, not posted, so the entry in lParam still exists when the owner starts to
// read it. Without an owner window the command is dropped.
void CBuddyAddListCtrl::SendCommand(int command, GroupListEntry* pEntry) {
    // The owner may rebuild the list (and so free the entry) while it handles the command: nothing of the list is
    // touched after the call.
    if (m_hOwnerWnd)
        ::SendMessage(m_hOwnerWnd, UWM_ADD_LIST_COMMAND, static_cast<WPARAM>(command),
                      reinterpret_cast<LPARAM>(pEntry));
}
