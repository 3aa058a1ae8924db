/*
 * Draws a row of member photos and turns arrows, wheel and clicks into scrolling, profile windows
 * and a member menu. Members are read from the parent panel at each use; what is kept here is the
 * scroll, the hover and the last right-clicked member. The scroll is a pair: the index of the
 * first visible member, and a pixel offset that differs from zero while a slide runs. Painting and
 * GetMemberCell place the cells from this pair. Painting also writes the rectangle of each drawn
 * cell into the panel's item, where the mouse handlers look it up, so hits follow the last paint.
 */
#include "chat/ChatParticipantThumbListWnd.h"

#include <algorithm>

#include "chat/ChatDlg.h"
#include "chat/ChatParticipantWnd.h"
#include "core/MyInfo.h"
#include "core/VorbelApp.h"
#include "messaging/BuddyMngr.h"
#include "platform/windows/WindowGuard.h"
#include "res/Resource.h"
#include "ui/MemDC.h"
#include "ui/ResManager.h"
#include "ui/SkinMenu.h"
#include "ui/SkinMngr.h"

IMPLEMENT_DYNAMIC(CChatParticipantThumbListWnd, CWnd)

BEGIN_MESSAGE_MAP(CChatParticipantThumbListWnd, CWnd)
ON_WM_PAINT()
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_SIZE()
ON_WM_TIMER()
ON_WM_ERASEBKGND()
ON_WM_MOUSEMOVE()
ON_WM_SETCURSOR()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEWHEEL()
ON_WM_MOUSELEAVE()
ON_WM_RBUTTONUP()
ON_WM_RBUTTONDOWN()
ON_COMMAND(CChatParticipantThumbListWnd::kLeftArrowId, OnScrollLeft)
ON_COMMAND(CChatParticipantThumbListWnd::kRightArrowId, OnScrollRight)
ON_COMMAND(32815, OnViewProfile)
END_MESSAGE_MAP()

namespace {

// The submenu's index in IDR_POPUP_MENUS and the place of the entry removed from it; both depend
// on the order in the resource.
constexpr int kProfileMenu = 4;
constexpr int kBlockPosition = 1;
constexpr int kArrowTop = 18;
constexpr int kArrowMargin = 7;
// With the 24-pixel photo these fill the row exactly: 24 + 5 + 13 = 42, the 50-pixel strip less an
// inset of 4 above and below.
constexpr int kTypingGap = 5;
constexpr int kTypingHeight = 13;

// One wobble for every strip: the sign flips at every typing photo drawn.
float g_wobble = 3.0f;

}  // namespace

const wchar_t CChatParticipantThumbListWnd::kTypingText[] = L"입력중";

CChatParticipantThumbListWnd::~CChatParticipantThumbListWnd() = default;

CChatParticipantWnd* CChatParticipantThumbListWnd::Panel() const {
    return dynamic_cast<CChatParticipantWnd*>(GetParent());
}

int CChatParticipantThumbListWnd::MemberCount() const {
    const CChatParticipantWnd* panel = Panel();
    return panel ? static_cast<int>(panel->GetItems().size()) : 0;
}

// The band in which photos show. 24 pixels stay free at each side for the arrows, and 4 above and
// below: a client of 300 x 50 gives x 24 to 276 and y 4 to 46. An empty client is returned as it
// is, since the insets would turn it inside out.
CRect CChatParticipantThumbListWnd::RowArea() const {
    CRect client;
    GetClientRect(&client);
    if (client.IsRectEmpty())
        return client;
    return CRect(client.left + kRowInsetX, client.top + kRowInsetY, client.right - kRowInsetX,
                 client.bottom - kRowInsetY);
}

// The arrows start in the corner; OnSize puts them in place once the strip has a width.
int CChatParticipantThumbListWnd::OnCreate(LPCREATESTRUCT cs) {
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    const CString skin = theApp.m_strSkinFolder;
    m_btnLeft.Create(L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(0, 0, 11, 17), this, kLeftArrowId);
    m_btnRight.Create(L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(0, 0, 11, 17), this, kRightArrowId);
    m_btnLeft.LoadImages(skin + L"icn_profile_arrow_03_n.png", skin + L"icn_profile_arrow_03_o.png",
                         skin + L"icn_profile_arrow_03_o.png", L"");
    m_btnRight.LoadImages(skin + L"icn_profile_arrow_04_n.png", skin + L"icn_profile_arrow_04_o.png",
                          skin + L"icn_profile_arrow_04_o.png", L"");
    return 0;
}

void CChatParticipantThumbListWnd::OnDestroy() {
    if (m_btnLeft.GetSafeHwnd())
        m_btnLeft.DestroyWindow();
    if (m_btnRight.GetSafeHwnd())
        m_btnRight.DestroyWindow();
    CWnd::OnDestroy();
}

// Counts whole cells from the first visible member, 41 pixels apart, and leaves a running slide
// out. In a 300-pixel client they start at 24, 65 and so on up to 229, which ends at 269, within
// 276, so six fit. With 10 members and first index 2 the result is 8. The count also stops at the
// last member.
int CChatParticipantThumbListWnd::GetVisibleEnd() const {
    CRect client;
    GetClientRect(&client);
    const CRect row = RowArea();
    const int n = MemberCount();
    int count = 0;
    for (int x = client.left + kRowInsetX; m_nFirstVisible + count < n; x += kCellPitch) {
        if (x < row.left || x + kCellWidth > row.right)
            break;
        ++count;
    }
    return m_nFirstVisible + count;
}

void CChatParticipantThumbListWnd::UpdateArrows() {
    if (!m_btnLeft.GetSafeHwnd() || !m_btnRight.GetSafeHwnd())
        return;
    // Compares the number showing with all members, not with those still to come, so both arrows
    // stay on at either end of a long row.
    const bool enable = GetVisibleEnd() - m_nFirstVisible < MemberCount();
    // Only when both are in the other state: one arrow already right leaves both alone.
    const bool leftOn = m_btnLeft.IsWindowEnabled() != FALSE;
    const bool rightOn = m_btnRight.IsWindowEnabled() != FALSE;
    if (leftOn != enable && rightOn != enable) {
        m_btnLeft.EnableWindow(enable);
        m_btnRight.EnableWindow(enable);
    }
}

void CChatParticipantThumbListWnd::ResetScroll() {
    KillTimer(kSlideLeftTimer);
    KillTimer(kSlideRightTimer);
    m_nFirstVisible = 0;
    m_nSlideOffset = 0;
    Invalidate(FALSE);
}

// Works out how many cells the width holds, then the highest first index that leaves no gap: 9
// members with room for 6 give 3, so a first index of 4 goes back to 3. A running slide is dropped
// as well, because its offset was measured from the old index.
void CChatParticipantThumbListWnd::KeepRowFilled() {
    CRect client;
    GetClientRect(&client);
    const CRect row = RowArea();
    int room = 0;
    for (int x = client.left + kRowInsetX; x >= row.left && x + kCellWidth <= row.right; x += kCellPitch)
        ++room;
    const int last = std::max(0, MemberCount() - room);
    if (m_nFirstVisible <= last)
        return;
    KillTimer(kSlideLeftTimer);
    KillTimer(kSlideRightTimer);
    m_nFirstVisible = last;
    m_nSlideOffset = 0;
    Invalidate(FALSE);
}

void CChatParticipantThumbListWnd::RefreshArrowBackgrounds() {
    for (CImageButton* button : {&m_btnLeft, &m_btnRight}) {
        if (button->GetSafeHwnd()) {
            button->RefreshBackground();
            button->Invalidate(TRUE);
        }
    }
}

// A change of direction keeps the offset, so the row turns round where it stands instead of
// jumping. The other timer has to stop, or both would pull at the same offset.
void CChatParticipantThumbListWnd::OnScrollLeft() {
    if (m_nFirstVisible > 0) {
        KillTimer(kSlideRightTimer);
        SetTimer(kSlideLeftTimer, kSlidePeriodMs, nullptr);
    }
}

void CChatParticipantThumbListWnd::OnScrollRight() {
    const int n = MemberCount();
    if (m_nFirstVisible == n)
        return;
    if (GetVisibleEnd() < n) {
        KillTimer(kSlideLeftTimer);
        SetTimer(kSlideRightTimer, kSlidePeriodMs, nullptr);
    }
}

BOOL CChatParticipantThumbListWnd::OnMouseWheel(UINT, short delta, CPoint) {
    if (delta > 0)
        OnScrollLeft();
    else if (delta < 0)
        OnScrollRight();
    return TRUE;
}

void CChatParticipantThumbListWnd::OnTimer(UINT_PTR id) {
    if (id == kSlideLeftTimer) {
        // Each tick covers 30 percent of what is left, so the slide slows down: from 0 the offset
        // goes to 12, 20, 26, 30, 33 and on to 41.
        int step = static_cast<int>((m_nSlideOffset - kCellPitch) * 0.3);
        // Near the end 30 percent of the rest is cut to zero. Without this minimum of one pixel
        // the slide would hang at 38 and its timer would go on.
        if (step == 0)
            step = -1;
        m_nSlideOffset -= step;
        // Index and offset change together: index 3 with offset 41 puts the cells where index 2
        // with offset 0 does, so the switch cannot be seen.
        if (m_nSlideOffset >= kCellPitch) {
            KillTimer(kSlideLeftTimer);
            --m_nFirstVisible;
            m_nSlideOffset = 0;
        }
    } else if (id == kSlideRightTimer) {
        int step = static_cast<int>((m_nSlideOffset + kCellPitch) * 0.3);
        if (step == 0)
            step = 1;
        m_nSlideOffset -= step;
        if (m_nSlideOffset <= -kCellPitch) {
            KillTimer(kSlideRightTimer);
            ++m_nFirstVisible;
            m_nSlideOffset = 0;
        }
    } else {
        CWnd::OnTimer(id);
        return;
    }
    const CRect row = RowArea();
    InvalidateRect(&row, FALSE);
}

void CChatParticipantThumbListWnd::OnSize(UINT type, int cx, int cy) {
    CWnd::OnSize(type, cx, cy);
    UpdateArrows();
    if (m_btnLeft.GetSafeHwnd() && m_btnRight.GetSafeHwnd()) {
        CRect right;
        m_btnRight.GetWindowRect(&right);
        const UINT flags = SWP_NOSIZE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE;
        m_btnLeft.SetWindowPos(nullptr, kArrowMargin, kArrowTop, 0, 0, flags);
        m_btnRight.SetWindowPos(nullptr, cx - right.Width() - kArrowMargin, kArrowTop, 0, 0, flags);
    }
    // A wider strip may show the end of the row: the first member then steps back by one.
    if (MemberCount() < GetVisibleEnd() && m_nFirstVisible > 0)
        --m_nFirstVisible;
    Invalidate(FALSE);
}

// TRUE tells Windows that the background is done, which avoids flicker: OnPaint covers the whole
// client from a buffer.
BOOL CChatParticipantThumbListWnd::OnEraseBkgnd(CDC*) {
    for (CImageButton* button : {&m_btnLeft, &m_btnRight}) {
        if (button->GetSafeHwnd())
            button->RefreshBackground();
    }
    return TRUE;
}

// Gives the whole cell even if just a part of it lies in the row, and an empty one when no part
// does. With first index 2 and offset 12, the member at index 3 starts at 24 + 41 + 12 = 77.
CRect CChatParticipantThumbListWnd::GetMemberCell(const std::wstring& memberKey) const {
    const CChatParticipantWnd* panel = Panel();
    if (!panel)
        return CRect(0, 0, 0, 0);
    CRect client;
    GetClientRect(&client);
    const auto& items = panel->GetItems();
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i]->memberKey != memberKey)
            continue;
        // Where the paint puts it: counted from the first visible member, moved by the running slide.
        const int x = client.left + kRowInsetX + kCellPitch * (static_cast<int>(i) - m_nFirstVisible) + m_nSlideOffset;
        CRect cell(x, client.top, x + kCellWidth, client.bottom);
        CRect row = RowArea();
        CRect shown;
        if (!shown.IntersectRect(&cell, &row))
            return CRect(0, 0, 0, 0);
        return cell;
    }
    return CRect(0, 0, 0, 0);
}

// True means that the member is listed: one who is scrolled out of view gives true without any
// drawing.
bool CChatParticipantThumbListWnd::RepaintMember(const std::wstring& memberKey) {
    if (!GetSafeHwnd() || !IsWindowVisible())
        return false;
    const CChatParticipantWnd* panel = Panel();
    if (!panel)
        return false;
    const auto& items = panel->GetItems();
    const bool listed = std::any_of(items.begin(), items.end(),
                                    [&](const tagParticipantItem* item) { return item->memberKey == memberKey; });
    if (!listed)
        return false;
    // The member's own cell in the scrolled row, not his place counted from the start of the list.
    const CRect cell = GetMemberCell(memberKey);
    if (!cell.IsRectEmpty())
        InvalidateRect(&cell, FALSE);
    return true;
}

// Background and photos go to two bitmaps first. The photo layer is cut at the row's edges when it
// is copied, which keeps cells in the middle of a slide from running under the arrows.
void CChatParticipantThumbListWnd::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    if (client.IsRectEmpty())
        return;
    CChatParticipantWnd* panel = Panel();
    VORBEL::CMemDC mem(&dc, &client);
    Gdiplus::Bitmap background(client.Width(), client.Height(), PixelFormat32bppARGB);
    Gdiplus::Bitmap cells(client.Width(), client.Height(), PixelFormat32bppARGB);
    {
        Gdiplus::Graphics g(&background);
        const CSkinMngr* skin = CSkinMngr::GetInstance();
        if (skin->m_bUseSkinColor) {
            const Gdiplus::Color color(skin->m_skinColor);
            g.Clear(Gdiplus::Color(255, color.GetR(), color.GetG(), color.GetB()));
            Gdiplus::Bitmap* picture = CMyInfo::GetInstance()->GetSkinImage();
            if (skin->m_bUseSkinImage && picture)
                g.DrawImage(picture, Gdiplus::Rect(0, 0, client.Width(), client.Height()), 1, 67, client.Width(),
                            client.Height(), Gdiplus::UnitPixel);
            Gdiplus::SolidBrush wash(Gdiplus::Color(0x96FFFFFF));
            g.FillRectangle(&wash, 0, 0, client.Width(), client.Height());
            Gdiplus::Pen bottom(Gdiplus::Color(0x1E000000), 1);
            g.DrawLine(&bottom, 0, client.Height() - 1, client.Width(), client.Height() - 1);
        } else {
            g.Clear(Gdiplus::Color(0xFFF3F6F8));
            Gdiplus::Pen top(Gdiplus::Color(0xFFE8EAEC), 1);
            g.DrawLine(&top, 0, 0, client.Width(), 0);
            Gdiplus::Pen bottom(Gdiplus::Color(0xFFFDFDFF), 1);
            g.DrawLine(&bottom, 0, client.Height() - 1, client.Width(), client.Height() - 1);
        }
    }
    // Where the copy starts to read the photo layer. If someone stands before the first visible
    // member, he takes the layer's first 41 pixels and is skipped at rest.
    const int shift = m_nFirstVisible > 0 ? kCellPitch : 0;
    if (panel) {
        Gdiplus::Graphics g(&cells);
        const auto& items = panel->GetItems();
        const int n = static_cast<int>(items.size());
        const int end = GetVisibleEnd();
        const int from = m_nFirstVisible > 0 ? m_nFirstVisible - 1 : 0;
        // This bound may lie past the list, so the loop tests n too. It reaches at least the
        // member after the visible ones, if there is one, who slides in from the right.
        const int to = end == n ? n : from + end + 1;
        CRect clip;
        const bool painting = dc.GetClipBox(&clip) != NULLREGION && !clip.IsRectEmpty();
        // The layer starts one member before the first visible one, so a slide to the left has him ready.
        int x = client.left;
        for (int i = from; i <= to && i < n && painting; ++i) {
            CRect cell(x, client.top, x + kCellWidth, client.bottom);
            cell.OffsetRect(m_nSlideOffset, 0);
            DrawCell(g, *items[i], cell);
            CRect onScreen = cell;
            onScreen.OffsetRect(kRowInsetX - shift, kRowInsetY);
            // Converts from the layer to the strip: with a shift of 41 the first visible cell lies
            // at 41 in the layer and at 41 + 24 - 41 = 24 on the strip. This has to match the copy
            // below, or clicks would hit the wrong member.
            items[i]->rect = onScreen;
            x += kCellPitch;
        }
    }
    Gdiplus::Graphics out(mem.GetSafeHdc());
    out.DrawImage(&background, 0, 0);
    out.DrawImage(
        &cells,
        Gdiplus::Rect(kRowInsetX, kRowInsetY, client.Width() - 2 * kRowInsetX, client.Height() - 2 * kRowInsetY), shift,
        0, client.Width() - 2 * kRowInsetX, client.Height() - 2 * kRowInsetY, Gdiplus::UnitPixel);
}

void CChatParticipantThumbListWnd::DrawCell(Gdiplus::Graphics& g, const tagParticipantItem& item, const CRect& cell) {
    Gdiplus::Rect photo(cell.left + kPhotoLeft, cell.top, cell.Width() - 2 * kPhotoLeft, kPhotoSize);
    const wchar_t* text = L"";
    g.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
    g.SetInterpolationMode(Gdiplus::InterpolationModeHighQuality);
    if (item.typing) {
        const float cx = photo.X + photo.Width / 2.0f;
        const float cy = photo.Y + photo.Height / 2.0f;
        // Turns the photo about its own centre instead of the layer's origin. ResetTransform
        // undoes it below, so the text stays level and the next cell starts straight.
        g.TranslateTransform(cx, cy);
        g.RotateTransform(g_wobble);
        g.TranslateTransform(-cx, -cy);
        g_wobble = -g_wobble;
        text = kTypingText;
    }
    if (m_bHover && item.hover) {
        photo.Width += 1;
        photo.Height += 1;
    }
    if (item.picture)
        g.DrawImage(item.picture, photo);
    g.ResetTransform();
    g.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
    Gdiplus::StringFormat format;
    format.SetAlignment(Gdiplus::StringAlignmentCenter);
    format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
    format.SetTrimming(Gdiplus::StringTrimmingCharacter);
    format.SetFormatFlags(Gdiplus::StringFormatFlagsNoFitBlackBox);
    Gdiplus::SolidBrush brush(Gdiplus::Color(0xFF666768));
    const Gdiplus::RectF box(static_cast<Gdiplus::REAL>(cell.left),
                             static_cast<Gdiplus::REAL>(cell.top + kPhotoSize + kTypingGap),
                             static_cast<Gdiplus::REAL>(cell.Width()), kTypingHeight);
    if (*text)
        g.DrawString(text, -1, CResManager::GetGlobalGdipFont(L"dotum.8"), box, &format, &brush);
}

void CChatParticipantThumbListWnd::OnMouseMove(UINT flags, CPoint point) {
    // Windows reports a leave once per request, so OnMouseLeave clears the flag and the next move
    // asks again.
    if (!m_bTrackingLeave) {
        TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 0};
        m_bTrackingLeave = ::TrackMouseEvent(&track) ? 1 : 0;
    }
    int hover = 0;
    if (CChatParticipantWnd* panel = Panel()) {
        const CRect row = RowArea();
        for (tagParticipantItem* item : panel->GetItems()) {
            const CRect cell(item->rect);
            // The member drawn ahead at the left has a rectangle too, outside the row. Testing the
            // row as well keeps such hidden parts from reacting.
            item->hover = cell.PtInRect(point) && row.PtInRect(point) ? 1 : 0;
            hover |= item->hover;
        }
    }
    if (hover != m_bHover) {
        m_bHover = hover;
        const CRect row = RowArea();
        InvalidateRect(&row, FALSE);
    }
    if (m_bHover)
        ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
    CWnd::OnMouseMove(flags, point);
}

// The cursor message comes before the matching mouse move, so m_bHover is one step behind here;
// OnMouseMove therefore sets the cursor once more. TRUE keeps the default handling from putting
// another cursor back.
BOOL CChatParticipantThumbListWnd::OnSetCursor(CWnd* pWnd, UINT hitTest, UINT message) {
    if (m_bHover) {
        ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
        return TRUE;
    }
    ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
    return TRUE;
}

void CChatParticipantThumbListWnd::OnMouseLeave() {
    m_bHover = 0;
    m_bTrackingLeave = 0;
    if (CChatParticipantWnd* panel = Panel()) {
        for (tagParticipantItem* item : panel->GetItems())
            item->hover = 0;
    }
    Invalidate(FALSE);
}

void CChatParticipantThumbListWnd::ShowProfile(const std::wstring& key, const std::wstring& name) {
    CChatParticipantWnd* panel = Panel();
    auto* chat = panel ? dynamic_cast<CChatDlg*>(panel->GetParent()) : nullptr;
    if (chat)
        CChatDlg::s_showProfile(chat, key, name);
}

void CChatParticipantThumbListWnd::OnLButtonDown(UINT, CPoint point) {
    Default();
    CChatParticipantWnd* panel = Panel();
    if (!m_bHover || !panel)
        return;
    for (const tagParticipantItem* item : panel->GetItems()) {
        const CRect cell(item->rect);
        if (!cell.IsRectEmpty() && cell.PtInRect(point)) {
            // Copies: the dialog may run a loop in which the list changes.
            const std::wstring key = item->memberKey, name = item->name;
            // The method leaves right after this call, because the loop over the items cannot go
            // on once the list may have changed.
            ShowProfile(key, name);
            return;
        }
    }
}

// A press forgets the last member, so a release beside the photos leaves nobody for the menu's
// command.
void CChatParticipantThumbListWnd::OnRButtonDown(UINT, CPoint) {
    m_strRememberedKey.clear();
    m_strRememberedName.clear();
    Default();
}

void CChatParticipantThumbListWnd::OnRButtonUp(UINT, CPoint point) {
    CChatParticipantWnd* panel = Panel();
    if (m_bHover && panel) {
        for (const tagParticipantItem* item : panel->GetItems()) {
            const CRect cell(item->rect);
            if (!cell.IsRectEmpty() && cell.PtInRect(point)) {
                // The menu answers with a bare command id, so the member is kept here for
                // PrepareMemberMenu and OnViewProfile.
                m_strRememberedKey = item->memberKey;
                m_strRememberedName = item->name;
                CPoint screen = point;
                ClientToScreen(&screen);
                CWindowGuard guard(this);
                ShowMemberMenu(screen);
                if (!guard)
                    return;  // the chat window closed while the menu was open
                break;
            }
        }
    }
    Default();
}

// The popup belongs to menu and lives no longer than it. The strip's message map has no entry for
// the block command, so that entry is taken out.
CMenu* CChatParticipantThumbListWnd::PrepareMemberMenu(CMenu& menu) const {
    if (m_strRememberedKey.empty() || !CBuddyMngr::GetInstance().FindBuddy(m_strRememberedKey))
        return nullptr;
    if (!menu.LoadMenu(IDR_POPUP_MENUS))
        return nullptr;
    CMenu* popup = menu.GetSubMenu(kProfileMenu);
    if (popup)
        popup->DeleteMenu(kBlockPosition, MF_BYPOSITION);
    return popup;
}

void CChatParticipantThumbListWnd::ShowMemberMenu(CPoint) {
    CMenu menu;
    CMenu* popup = PrepareMemberMenu(menu);
    if (popup) {
        CPoint point;
        ::GetCursorPos(&point);
        TrackSkinPopupMenu(popup, 0, point.x, point.y, this);
    }
    menu.DestroyMenu();
}

// Copies the remembered member and forgets him before the profile opens, so a second command
// without a new right click does nothing. The user's own profile is not opened from this menu.
void CChatParticipantThumbListWnd::OnViewProfile() {
    const std::wstring key = m_strRememberedKey, name = m_strRememberedName;
    m_strRememberedKey.clear();
    m_strRememberedName.clear();
    if (!key.empty() && key != CMyInfo::GetInstance()->GetUserId().str())
        ShowProfile(key, name);
}
