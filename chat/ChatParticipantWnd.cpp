/*
 * Holds the members of one chat room and paints their names as a header, with a strip of photos
 * below for groups. The list owns its items and their pictures; the strip reads the same items
 * through its parent. Two or more listed members are laid out as a group, fewer as a pair. Changes
 * to the list end with a new layout and repaint, mostly through RefreshList. Typing notices join a
 * queue that one timer counts down. Menus and questions run message loops in which the window may
 * close, so handlers that need it afterwards test a guard.
 */
#include "chat/ChatParticipantWnd.h"

#include <algorithm>
#include <memory>

#include "chat/ChatDlg.h"
#include "chat/ChatMessages.h"
#include "core/Config.h"
#include "core/ImageColors.h"
#include "core/MyInfo.h"
#include "mainwnd/MainViewCommands.h"
#include "messaging/BuddyFlags.h"
#include "messaging/BuddyMngr.h"
#include "messaging/ChatRoomMngr.h"
#include "messaging/EngineMessages.h"
#include "platform/windows/WindowGuard.h"
#include "res/Resource.h"
#include "ui/InforDlg.h"
#include "ui/MemDC.h"
#include "ui/ResManager.h"
#include "ui/SkinMenu.h"
#include "ui/SkinMngr.h"

IMPLEMENT_DYNAMIC(CChatParticipantWnd, CWnd)

BEGIN_MESSAGE_MAP(CChatParticipantWnd, CWnd)
ON_WM_PAINT()
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_TIMER()
ON_WM_DESTROY()
ON_COMMAND(CChatParticipantWnd::kArrowId, OnToggleList)
ON_COMMAND(CChatParticipantWnd::kOptionId, OnOptionMenu)
ON_COMMAND(32801, OnSettings)
ON_COMMAND(32802, OnAlwaysOnTop)
ON_COMMAND(32817, OnInvite)
ON_COMMAND(32818, OnLeaveRoom)
ON_COMMAND(32815, OnViewProfile)
ON_COMMAND(32816, OnToggleBlock)
ON_MESSAGE(UWM_BLOCK_STATE, OnBlockState)
ON_WM_ERASEBKGND()
ON_WM_RBUTTONUP()
ON_WM_RBUTTONDOWN()
END_MESSAGE_MAP()

namespace {

// Indexes of submenus in IDR_POPUP_MENUS. Further down, kLeavePosition counts within the chat menu
// and kBlockPosition within the profile menu, so reordering the resource changes them too.
constexpr int kChatMenu = 3;
constexpr int kProfileMenu = 4;
constexpr UINT kCmdAlwaysOnTop = 32802;
constexpr UINT kCmdToggleBlock = 32816;
constexpr UINT kCmdMainSettings = 32821;
constexpr int kLeavePosition = 3;
constexpr int kBlockPosition = 1;
constexpr COLORREF kHeaderTextColor = RGB(0x51, 0x51, 0x53);
constexpr COLORREF kTypingTextColor = RGB(0x83, 0x84, 0x85);
constexpr COLORREF kSeparatorColor = RGB(219, 219, 221);

// OnToggleBlock puts the partner's name in for %s; a new wording has to keep exactly this one
// placeholder.
const wchar_t kBlockQuestion[] =
    L"%s 님을 차단하시겠습니까? \r\n\r\n차단된 친구가 보낸 메시지는 수신이 불가능하며, 차단 "
    L"해제는 환경설정 > 친구 관리에서 할 수 있습니다.";
const wchar_t kLeaveQuestion[] =
    L"대화방에서 나가시면 모바일에서도 대화내용과 대화방이 삭제 됩니다. \r\n\r\n대화방에서 나가시겠습니까?";
const wchar_t kUnblockText[] = L"차단 해제 하기";

// One counter for every panel, so the dots of all typing marks move together.
int g_typingDots = 0;

// Stands in until an invite window is set, so OnInvite can call the pointer without a test.
void NoInvite(CWnd*, const std::vector<std::wstring>&) {}

// Runs a modal loop. The window that asked may be gone on return, which the callers check with a
// CWindowGuard.
int AskInfor(CWnd* parent, const std::wstring& text) {
    CInforDlg box(text.c_str(), INFOR_BTN_OKCANCEL, parent, INFOR_ICON_INFO);
    return static_cast<int>(box.RunModal());
}

// The resource manager keeps pictures as images; a button takes bitmaps, so it gets a copy of each.
std::unique_ptr<Gdiplus::Bitmap> SkinBitmap(LPCWSTR key) {
    // The caller owns the result. A picture that is missing, failed to load or has no width gives
    // null.
    Gdiplus::Image* picture = CResManager::GetGlobalImage(key);
    if (!picture || picture->GetLastStatus() != Gdiplus::Ok || picture->GetWidth() == 0)
        return nullptr;
    const INT width = static_cast<INT>(picture->GetWidth()), height = static_cast<INT>(picture->GetHeight());
    auto copy = std::make_unique<Gdiplus::Bitmap>(width, height, PixelFormat32bppARGB);
    Gdiplus::Graphics g(copy.get());
    // The size is passed because GDI+ would otherwise scale the picture by its resolution.
    g.DrawImage(picture, 0, 0, width, height);
    return copy;
}

// If the normal picture is missing, the button keeps the images it had. LoadArrowImages comes here
// again at each toggle, hence the test that sets the cursor just once.
void LoadButton(CImageButton& button, LPCWSTR normalKey, LPCWSTR overKey) {
    const std::unique_ptr<Gdiplus::Bitmap> normal = SkinBitmap(normalKey);
    const std::unique_ptr<Gdiplus::Bitmap> over = SkinBitmap(overKey);
    if (normal)
        button.SetImages(normal.get(), over.get(), over.get(), nullptr, 1, 0);
    if (!button.m_hHandCursor)
        button.m_hHandCursor = ::LoadCursorW(nullptr, IDC_HAND);
}

bool Usable(const Gdiplus::Bitmap* bitmap) {
    return bitmap && const_cast<Gdiplus::Bitmap*>(bitmap)->GetLastStatus() == Gdiplus::Ok;
}

std::wstring OwnId() {
    return CMyInfo::GetInstance()->GetUserId().str();
}

}  // namespace

// Replaceable hooks for the invite window and the question box. They are called without a null
// test, so a replacement must be a real function, and the callers take IDOK alone as consent.
void (*CChatParticipantWnd::s_showInvite)(CWnd*, const std::vector<std::wstring>&) = &NoInvite;
int (*CChatParticipantWnd::s_confirm)(CWnd*, const std::wstring&) = &AskInfor;

CChatParticipantWnd::~CChatParticipantWnd() {
    for (tagParticipantItem* item : m_items) {
        delete item->picture;
        delete item;
    }
    for (tagTypingEntry* entry : m_typing)
        delete entry;
}

BOOL CChatParticipantWnd::Create(CWnd* parent, UINT id) {
    return CWnd::Create(AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW), L"", WS_CHILD, CRect(0, 0, 0, 0), parent, id);
}

int CChatParticipantWnd::OnCreate(LPCREATESTRUCT cs) {
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    if (!m_btnArrow.Create(L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(0, 0, 0, 0), this, kArrowId))
        return -1;
    LoadArrowImages();
    if (!m_btnOption.Create(L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(0, 0, 0, 0), this, kOptionId))
        return -1;
    LoadButton(m_btnOption, L"chat.participant.option.normal.but", L"chat.participant.option.over.but");
    m_btnOption.ShowWindow(SW_SHOW);
    // The strip's top is fixed here, at the lower edge of the header; LayoutChildren later changes
    // its size and visibility but not its place.
    if (!m_wndThumbList.CWnd::Create(AfxRegisterWndClass(0), L"", 0x5000000B, CRect(0, kHeaderHeight, 0, 0), this,
                                     kStripId))
        return -1;
    m_wndThumbList.ShowWindow(SW_HIDE);
    return 0;
}

// Must follow a change of m_bExpanded: the arrow goes on showing the last pictures it was given.
void CChatParticipantWnd::LoadArrowImages() {
    if (m_bExpanded)
        LoadButton(m_btnArrow, L"chat.participant.arrow02.normal.but", L"chat.participant.arrow02.over.but");
    else
        LoadButton(m_btnArrow, L"chat.participant.arrow01.normal.but", L"chat.participant.arrow01.over.but");
}

void CChatParticipantWnd::OnDestroy() {
    CWnd::OnDestroy();
}

// Tries the thumbnail, then the photo, then the default picture; a failed bitmap counts as
// missing. The clone is needed because the item deletes its picture, while the originals stay with
// the buddy store.
Gdiplus::Image* CChatParticipantWnd::PictureOf(const std::wstring& buddyKey) {
    CBuddyMngr& buddies = CBuddyMngr::GetInstance();
    if (const tagBuddyInfo* buddy = buddies.FindBuddy(buddyKey)) {
        if (Usable(buddy->thumbnail))
            return buddy->thumbnail->Clone();
        if (Usable(buddy->photo))
            return buddy->photo->Clone();
    }
    return buddies.LoadDefaultPhoto();
}

// The result tells whether a newly added member is a friend, not whether the call worked: a member
// already listed gives false after taking the record's name, and so does a new one who is not a
// friend. For a new friend the store's name and key win over the record's.
bool CChatParticipantWnd::AddParticipant(const tagParticipantRecord& record) {
    for (tagParticipantItem* item : m_items) {
        if (item->memberKey == record.memberKey) {
            item->name = record.name;
            RefreshList();
            return false;
        }
    }
    auto item = std::make_unique<tagParticipantItem>();
    item->memberKey = record.memberKey;
    bool friendMade = false;
    if (const tagBuddyInfo* buddy = CBuddyMngr::GetInstance().FindBuddy(record.memberKey)) {
        item->buddyKey = buddy->key;
        item->name = buddy->name;
        friendMade = true;
    } else {
        item->buddyKey = record.memberKey;
        item->name = record.name;
    }
    item->picture = PictureOf(item->buddyKey);
    m_items.push_back(item.release());
    RefreshList();
    return friendMade;
}

void CChatParticipantWnd::RemoveParticipant(const std::wstring& memberKey) {
    auto it = std::find_if(m_items.begin(), m_items.end(),
                           [&](const tagParticipantItem* item) { return item->memberKey == memberKey; });
    if (it == m_items.end())
        return;
    delete (*it)->picture;
    delete *it;
    m_items.erase(it);
    if (GetSafeHwnd()) {
        CRect client;
        GetClientRect(&client);
        LayoutChildren(client.Width(), client.Height());
        if (m_wndThumbList.GetSafeHwnd()) {
            // This must come before UpdateArrows. Take room for 6, 7 members and first index 1:
            // when one leaves, 5 of 6 would show and the arrows would stay on. Going back to index
            // 0 first shows all 6, and the arrows turn off.
            m_wndThumbList.KeepRowFilled();
            m_wndThumbList.UpdateArrows();
            m_wndThumbList.Invalidate(TRUE);
        }
        Invalidate(TRUE);
    }
    // A pair has no use for the photo strip, so the panel collapses by itself. Flag and arrow are
    // set before the send, because the chat window handles the message before SendMessage returns.
    if (m_items.size() < 2 && m_bExpanded) {
        m_bExpanded = 0;
        LoadArrowImages();
        if (CWnd* chat = ChatWindow())
            chat->SendMessage(UWM_PARTICIPANTS_TOGGLED, 0, 0);
    }
}

// Takes name and picture anew from the buddy store; someone who is not a friend stays as he is.
void CChatParticipantWnd::UpdateParticipant(const std::wstring& memberKey) {
    const tagBuddyInfo* buddy = CBuddyMngr::GetInstance().FindBuddy(memberKey);
    if (!buddy)
        return;
    for (tagParticipantItem* item : m_items) {
        if (item->memberKey != buddy->key)
            continue;
        delete item->picture;
        item->name = buddy->name;
        item->buddyKey = buddy->key;
        item->picture = PictureOf(buddy->key);
        RefreshList();
        return;
    }
}

void CChatParticipantWnd::UpdateOwnName() {
    const std::wstring me = OwnId();
    for (tagParticipantItem* item : m_items) {
        if (item->memberKey == me) {
            item->name = CMyInfo::GetInstance()->GetName().str();
            RefreshList();
            return;
        }
    }
}

// The first member who is not the user, or an empty string when the list is empty or holds just
// the user.
std::wstring CChatParticipantWnd::GetPartnerKey() const {
    const std::wstring me = OwnId();
    for (const tagParticipantItem* item : m_items) {
        if (item->memberKey != me)
            return item->memberKey;
    }
    return {};
}

// Places the buttons from the right edge: 6 pixels, the option button, 6 pixels, the arrow. With
// cx 300, an option button of 20 and an arrow of 10, they start at 274 and 258. A zero size, or a
// call before all three children exist, changes nothing.
void CChatParticipantWnd::LayoutChildren(int cx, int cy) {
    if (!m_btnArrow.GetSafeHwnd() || !m_btnOption.GetSafeHwnd() || !m_wndThumbList.GetSafeHwnd())
        return;
    if (cx == 0 && cy == 0)
        return;
    const bool group = m_items.size() >= 2;
    CRect arrow, option;
    m_btnArrow.GetWindowRect(&arrow);
    m_btnOption.GetWindowRect(&option);
    const bool stripVisible = m_wndThumbList.IsWindowVisible() != FALSE;
    // The strip shows while the panel has its expanded height, and only for a group room.
    bool showStrip;
    if (cy == kHeaderHeight)
        showStrip = !stripVisible && group;
    else
        showStrip = !stripVisible || group;
    // The three changes are collected and applied together, so the children do not move one after
    // the other. A pair gets no arrow.
    HDWP defer = ::BeginDeferWindowPos(3);
    defer = ::DeferWindowPos(defer, m_btnArrow.m_hWnd, nullptr, cx - arrow.Width() - option.Width() - 12, 15, 0, 0,
                             SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | (group ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
    defer = ::DeferWindowPos(defer, m_btnOption.m_hWnd, nullptr, cx - option.Width() - 6, 6, 0, 0,
                             SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    defer = ::DeferWindowPos(
        defer, m_wndThumbList.m_hWnd, nullptr, 0, 0, cx, CChatParticipantThumbListWnd::kStripHeight,
        SWP_NOMOVE | SWP_NOREDRAW | SWP_NOZORDER | SWP_NOACTIVATE | (showStrip ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
    ::EndDeferWindowPos(defer);
}

// Before the window exists just the data changes, so members can be added ahead of Create. The
// layout goes first, since the number of members decides whether the arrow shows.
void CChatParticipantWnd::RefreshList() {
    if (!GetSafeHwnd())
        return;
    CRect client;
    GetClientRect(&client);
    LayoutChildren(client.Width(), client.Height());
    if (m_wndThumbList.GetSafeHwnd()) {
        m_wndThumbList.UpdateArrows();
        m_wndThumbList.Invalidate(TRUE);
    }
    Invalidate(TRUE);
    RefreshButtons();
}

void CChatParticipantWnd::RefreshButtons() {
    if (!GetSafeHwnd())
        return;
    for (CImageButton* button : {&m_btnArrow, &m_btnOption}) {
        if (button->GetSafeHwnd()) {
            button->RefreshBackground();
            button->Invalidate(TRUE);
        }
    }
    if (m_wndThumbList.GetSafeHwnd())
        m_wndThumbList.RefreshArrowBackgrounds();
}

void CChatParticipantWnd::StartTyping(const std::wstring& memberKey) {
    auto it = std::find_if(m_items.begin(), m_items.end(),
                           [&](const tagParticipantItem* item) { return item->memberKey == memberKey; });
    if (it != m_items.end()) {
        (*it)->typing = 1;
        // Every notice counts on its own: a member who keeps typing keeps his mark until his last notice expires.
        m_typing.push_back(new tagTypingEntry{memberKey, kTypingTicks});
    }
    // The flag keeps a running timer from being set again. SetTimer would restart the period, and
    // notices coming faster than the period would keep it from ever firing. If the queue is empty
    // because the member is unknown, the first tick stops the timer.
    if (!m_bTypingTimer && GetSafeHwnd()) {
        m_bTypingTimer = 1;
        SetTimer(kTypingTimer, kTypingPeriodMs, nullptr);
    }
}

// Clears the mark and removes one entry, the oldest, because StartTyping appends. A member who has
// left the room has no item any more, but his entry is still dropped here when it runs out.
void CChatParticipantWnd::StopTyping(const std::wstring& memberKey) {
    for (tagParticipantItem* item : m_items) {
        if (item->memberKey == memberKey) {
            item->typing = 0;
            RepaintTyping(memberKey);
        }
    }
    auto it = std::find_if(m_typing.begin(), m_typing.end(),
                           [&](const tagTypingEntry* entry) { return entry->memberKey == memberKey; });
    if (it != m_typing.end()) {
        delete *it;
        m_typing.erase(it);
    }
}

// These repaints also drive the animation: a paint moves the dots in a pair's header, or flips the
// tilt for a typing photo. A pair gets the area left of the option button redrawn, a group just
// the member's cell.
void CChatParticipantWnd::RepaintTyping(const std::wstring& memberKey) {
    if (!GetSafeHwnd())
        return;
    if (m_items.size() <= 1) {
        CRect client;
        GetClientRect(&client);
        CRect option;
        m_btnOption.GetWindowRect(&option);
        client.right -= option.Width() + 16;
        InvalidateRect(&client, TRUE);
        return;
    }
    m_wndThumbList.RepaintMember(memberKey);
}

void CChatParticipantWnd::OnTimer(UINT_PTR id) {
    if (id != kTypingTimer) {
        CWnd::OnTimer(id);
        return;
    }
    if (m_typing.empty()) {
        m_bTypingTimer = 0;
        KillTimer(kTypingTimer);
        return;
    }
    for (std::size_t i = 0; i < m_typing.size(); ++i) {
        tagTypingEntry* entry = m_typing[i];
        // A tick takes one from each entry it reaches. An entry of 3 goes to 2, 1 and 0, and the
        // next tick that reaches it removes it.
        if (entry->countdown != 0) {
            RepaintTyping(entry->memberKey);
            --entry->countdown;
            continue;
        }
        // The rest wait for the next tick.
        const std::wstring key = entry->memberKey;
        // The key is a copy because StopTyping deletes the entry. The removal also shifts the
        // queue under the loop, so the loop has to end here.
        StopTyping(key);
        break;
    }
}

void CChatParticipantWnd::OnSize(UINT type, int cx, int cy) {
    CWnd::OnSize(type, cx, cy);
    CWnd* chat = ChatWindow();
    if (chat && chat->IsZoomed() && m_wndThumbList.GetSafeHwnd())
        m_wndThumbList.ResetScroll();
    LayoutChildren(cx, cy);
    // The header is enough: the strip invalidates itself in its own OnSize.
    CRect header(0, 0, cx, kHeaderHeight);
    InvalidateRect(&header, FALSE);
}

BOOL CChatParticipantWnd::OnEraseBkgnd(CDC*) {
    for (CImageButton* button : {&m_btnArrow, &m_btnOption}) {
        if (button->GetSafeHwnd())
            button->RefreshBackground();
    }
    return TRUE;
}

// Leaves 6 pixels before the arrow: with a client of 300, an option button of 20 and an arrow of
// 10, the text ends at 252 and the arrow starts at 258. A pair's arrow is hidden and takes no
// room.
CRect CChatParticipantWnd::GetHeaderTextRect() const {
    CRect client;
    GetClientRect(&client);
    CRect option(0, 0, 0, 0), arrow(0, 0, 0, 0);
    if (m_btnOption.GetSafeHwnd())
        m_btnOption.GetWindowRect(&option);
    if (m_btnArrow.GetSafeHwnd() && m_items.size() >= 2)
        m_btnArrow.GetWindowRect(&arrow);
    return CRect(10, 0, client.right - option.Width() - arrow.Width() - 18, kHeaderHeight);
}

std::wstring CChatParticipantWnd::GetHeaderText() const {
    std::wstring names;
    for (const tagParticipantItem* item : m_items) {
        if (!names.empty())
            names += L", ";
        names += item->name;
    }
    if (m_items.size() >= 2) {
        CString count;
        // One more than the list holds: two members A and B give "A, B(3명)".
        count.Format(L"(%d명)", static_cast<int>(m_items.size()) + 1);
        names += count.str();
    }
    return names;
}

CString CChatParticipantWnd::TypingText(int step) {
    // The mask below keeps the index within 0 to 3 for any step, so 5 gives one dot.
    static const wchar_t* const dots[] = {L"", L" .", L" ..", L" ..."};
    return LangText(L"lang.chatdialog.inputtext", L"") + dots[step & 3];
}

void CChatParticipantWnd::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    if (client.IsRectEmpty())
        return;
    VORBEL::CMemDC mem(&dc, &client);
    CDC* pDC = &mem;
    const CSkinMngr* skin = CSkinMngr::GetInstance();
    const Gdiplus::Color skinColor(skin->m_skinColor);
    COLORREF text = kHeaderTextColor;
    {
        // The inner block ends this Graphics before GDI writes text to the same device context, so
        // that its drawing is flushed first.
        Gdiplus::Graphics g(pDC->GetSafeHdc());
        if (skin->m_bUseSkinColor) {
            Gdiplus::SolidBrush fill(Gdiplus::Color(255, skinColor.GetR(), skinColor.GetG(), skinColor.GetB()));
            g.FillRectangle(&fill, 0, 0, client.Width(), client.Height());
            Gdiplus::Bitmap* picture = CMyInfo::GetInstance()->GetSkinImage();
            if (skin->m_bUseSkinImage && picture)
                g.DrawImage(picture, Gdiplus::Rect(0, 0, client.Width(), client.Height()), 1, 29, client.Width(),
                            client.Height(), Gdiplus::UnitPixel);
            const Gdiplus::Rect wash(client.left, client.top + 8, client.Width(), client.Height() - 8);
            // A panel of 8 pixels or less leaves no height here, and GDI+ cannot build a gradient
            // brush on an empty rectangle.
            if (wash.Height > 0) {
                Gdiplus::LinearGradientBrush brush(wash, Gdiplus::Color(0x00FFFFFF), Gdiplus::Color(0x3CFFFFFF),
                                                   Gdiplus::LinearGradientModeVertical);
                g.FillRectangle(&brush, wash);
            }
            Gdiplus::Pen line(Gdiplus::Color(0x1E000000), 1);
            g.DrawLine(&line, 0, kHeaderHeight - 1, client.Width(), kHeaderHeight - 1);
            const Gdiplus::ARGB contrast = GetContrastTextColor(124, skinColor);
            // GDI wants red in the lowest byte while ARGB has blue there, so the channels are
            // moved one by one.
            text = RGB((contrast >> 16) & 0xFF, (contrast >> 8) & 0xFF, contrast & 0xFF);
        } else {
            pDC->FillSolidRect(&client, RGB(255, 255, 255));
            pDC->FillSolidRect(CRect(client.left, kHeaderHeight - 1, client.right, kHeaderHeight), kSeparatorColor);
        }
    }
    pDC->SetBkMode(TRANSPARENT);
    CFont* old = pDC->SelectObject(CResManager::GetGlobalFont(L"dotum.11"));
    pDC->SetTextColor(text);
    const CRect textRect(client.left + 10, client.top, client.right, client.top + kHeaderHeight);
    std::wstring names;
    bool typing = false;
    for (const tagParticipantItem* item : m_items) {
        if (!names.empty())
            names += L", ";
        names += item->name;
        typing = typing || item->typing;
    }
    if (m_items.size() <= 1)
        DrawPairHeader(pDC, textRect, names, typing);
    else
        DrawGroupHeader(pDC, textRect, names);
    pDC->SelectObject(old);
    Gdiplus::Graphics g(pDC->GetSafeHdc());
    Gdiplus::Pen edge(Gdiplus::Color(0x50FFFFFF), 1);
    g.DrawLine(&edge, 0, 0, 0, client.Height());
    g.DrawLine(&edge, client.Width() - 1, 0, client.Width() - 1, client.Height());
}

void CChatParticipantWnd::DrawPairHeader(CDC* pDC, const CRect& textRect, const std::wstring& names, bool typing) {
    CRect clip;
    // Returns before the dots advance, so a paint that would show nothing does not move them on.
    if (pDC->GetClipBox(&clip) == NULLREGION || clip.IsRectEmpty())
        return;
    const UINT flags = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_WORD_ELLIPSIS;
    CRect measured = textRect;
    pDC->DrawText(names.c_str(), static_cast<int>(names.size()), &measured, flags | DT_CALCRECT);
    CRect nameRect(textRect.left, textRect.top, measured.right, textRect.bottom);
    pDC->DrawText(names.c_str(), static_cast<int>(names.size()), &nameRect, flags);
    if (!typing)
        return;
    // Runs through 1, 2, 3 and 0, so each round has one step without dots.
    g_typingDots = (g_typingDots + 1) % 4;
    const CString mark = TypingText(g_typingDots);
    CRect option(0, 0, 0, 0);
    m_btnOption.GetWindowRect(&option);
    CRect markRect(measured.right, textRect.top, textRect.right - option.Width() - 6, textRect.bottom);
    const COLORREF previous = pDC->SetTextColor(kTypingTextColor);
    pDC->DrawText(mark, &markRect, flags);
    pDC->SetTextColor(previous);
}

void CChatParticipantWnd::DrawGroupHeader(CDC* pDC, const CRect& textRect, const std::wstring& names) {
    CString count;
    count.Format(L"(%d명)", static_cast<int>(m_items.size()) + 1);
    // DT_NOPREFIX shows an & in a name as it is, instead of underlining the next letter.
    const UINT flags = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
    CRect nameSize = textRect, countSize = textRect;
    pDC->DrawText(names.c_str(), static_cast<int>(names.size()), &nameSize, flags | DT_CALCRECT);
    pDC->DrawText(count, &countSize, flags | DT_CALCRECT);
    const CRect available = GetHeaderTextRect();
    // For example, names of 200 and a count of 30 do not fit into 220: the names get 190 with an
    // ellipsis, and the count takes the last 30.
    if (nameSize.Width() + countSize.Width() > available.Width()) {
        // The names give way; the head count always shows whole at their right.
        CRect nameRect = available;
        nameRect.right -= countSize.Width();
        pDC->DrawText(names.c_str(), static_cast<int>(names.size()), &nameRect, flags | DT_WORD_ELLIPSIS);
        CRect countRect(nameRect.right, available.top, nameRect.right + countSize.Width(), available.bottom);
        pDC->DrawText(count, &countRect, flags);
        return;
    }
    const std::wstring whole = names + count.str();
    CRect wholeRect = textRect;
    pDC->DrawText(whole.c_str(), static_cast<int>(whole.size()), &wholeRect, flags | DT_WORD_ELLIPSIS);
}

// The chat window has dealt with the new state when SendMessage returns, and the buttons are then
// redrawn over the result.
void CChatParticipantWnd::OnToggleList() {
    m_bExpanded = m_bExpanded ? 0 : 1;
    if (CWnd* chat = ChatWindow())
        chat->SendMessage(UWM_PARTICIPANTS_TOGGLED, m_bExpanded, 0);
    LoadArrowImages();
    RefreshButtons();
}

bool CChatParticipantWnd::IsRoomLeavable() const {
    const tagChatRoomInfo* room = GetRoomRegistry().FindRoom(m_strRoomId);
    return room && room->isGroup != 0;
}

// The popup belongs to menu. Its check mark is read from the chat window's current style, so it is
// right whatever changed that style. A room the registry does not know keeps the leave entry, but
// OnLeaveRoom then turns the command down.
CMenu* CChatParticipantWnd::PrepareOptionMenu(CMenu& menu) {
    if (!menu.LoadMenu(IDR_POPUP_MENUS))
        return nullptr;
    CMenu* popup = menu.GetSubMenu(kChatMenu);
    if (!popup)
        return nullptr;
    CWnd* chat = ChatWindow();
    const bool topmost = chat && (chat->GetExStyle() & WS_EX_TOPMOST);
    popup->CheckMenuItem(kCmdAlwaysOnTop, MF_BYCOMMAND | (topmost ? MF_CHECKED : MF_UNCHECKED));
    const tagChatRoomInfo* room = GetRoomRegistry().FindRoom(m_strRoomId);
    if (room && room->isGroup == 0)
        popup->DeleteMenu(kLeavePosition, MF_BYPOSITION);
    return popup;
}

// A blocked partner gets another text at the same place with the same command, since OnToggleBlock
// flips the state either way. The result is null when the partner is not a friend.
CMenu* CChatParticipantWnd::PrepareProfileMenu(CMenu& menu) {
    const tagBuddyInfo* buddy = CBuddyMngr::GetInstance().FindBuddy(GetPartnerKey());
    if (!buddy || !menu.LoadMenu(IDR_POPUP_MENUS))
        return nullptr;
    CMenu* popup = menu.GetSubMenu(kProfileMenu);
    if (popup && (buddy->flags & BUDDY_FLAG_BLOCKED))
        popup->ModifyMenu(kBlockPosition, MF_BYPOSITION | MF_STRING, kCmdToggleBlock, kUnblockText);
    return popup;
}

void CChatParticipantWnd::TrackMenu(CMenu* popup) {
    if (!popup)
        return;
    CPoint point;
    ::GetCursorPos(&point);
    TrackSkinPopupMenu(popup, 0, point.x, point.y, this);
}

// After the menu closes just the local CMenu is used, which holds even if this window was closed
// meanwhile.
void CChatParticipantWnd::OnOptionMenu() {
    CMenu menu;
    TrackMenu(PrepareOptionMenu(menu));
    menu.DestroyMenu();
}

void CChatParticipantWnd::ShowProfileMenu() {
    CMenu menu;
    TrackMenu(PrepareProfileMenu(menu));
    menu.DestroyMenu();
}

void CChatParticipantWnd::OnSettings() {
    // Posted, so the main window handles it after this command has returned.
    if (CWnd* main = AfxGetMainWnd())
        main->PostMessage(WM_COMMAND, kCmdMainSettings, 0);
}

void CChatParticipantWnd::OnAlwaysOnTop() {
    CWnd* chat = ChatWindow();
    if (!chat)
        return;
    const bool topmost = (chat->GetExStyle() & WS_EX_TOPMOST) != 0;
    chat->SetWindowPos(topmost ? &CWnd::wndNoTopMost : &CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
}

void CChatParticipantWnd::OnInvite() {
    std::vector<std::wstring> keys;
    for (const tagParticipantItem* item : m_items)
        keys.push_back(item->buddyKey);
    s_showInvite(ChatWindow(), keys);
}

void CChatParticipantWnd::OnLeaveRoom() {
    if (!IsRoomLeavable())
        return;
    // IDOK alone is not enough: the window may have closed during the question, and then nothing
    // of it may be read.
    CWindowGuard guard(this);
    if (s_confirm(this, kLeaveQuestion) != IDOK || !guard)
        return;
    if (CWnd* chat = ChatWindow())
        chat->SendMessage(UWM_CHAT_LEAVE, 0, 0);
}

void CChatParticipantWnd::OnRButtonDown(UINT, CPoint) {
    if (m_items.size() <= 1 && GetPartnerKey() != OwnId())
        m_bRightPressed = 1;
    Default();
}

void CChatParticipantWnd::OnRButtonUp(UINT, CPoint) {
    // The menu opens on release, and just if the press was noted by OnRButtonDown. The flag is
    // cleared before the menu's loop starts, so one press gives one menu.
    if (m_bRightPressed) {
        m_bRightPressed = 0;
        CWindowGuard guard(this);
        ShowProfileMenu();
        if (!guard)
            return;  // the chat window closed while the menu was open
    }
    Default();
}

// In a group the strip has its own profile command for the clicked member, so this one serves
// pairs.
void CChatParticipantWnd::OnViewProfile() {
    if (m_items.size() > 1)
        return;
    const std::wstring me = OwnId();
    for (const tagParticipantItem* item : m_items) {
        if (item->memberKey == me)
            continue;
        if (auto* chat = dynamic_cast<CChatDlg*>(ChatWindow()))
            CChatDlg::s_showProfile(chat, item->memberKey, item->name);
        return;
    }
}

// Works for pairs. Blocking asks first, unblocking does not.
void CChatParticipantWnd::OnToggleBlock() {
    if (m_items.size() >= 2)
        return;
    const std::wstring me = OwnId();
    const tagParticipantItem* partner = nullptr;
    for (const tagParticipantItem* item : m_items) {
        if (item->memberKey != me) {
            partner = item;
            break;
        }
    }
    if (!partner)
        return;
    // A copy, because the item may be deleted while the question is open.
    const std::wstring key = partner->memberKey;
    CBuddyMngr& buddies = CBuddyMngr::GetInstance();
    const tagBuddyInfo* buddy = buddies.FindBuddy(key);
    if (buddy && !(buddy->flags & BUDDY_FLAG_BLOCKED)) {
        CString question;
        question.Format(kBlockQuestion, partner->name.c_str());
        CWindowGuard guard(this);
        if (s_confirm(this, question.str()) != IDOK || !guard)
            return;
        // While the question was open the friend may have been removed or blocked elsewhere: what is toggled is
        // what the store holds now.
        buddy = buddies.FindBuddy(key);
        // The flag is flipped below, so going on here would unblock a friend who has just been
        // blocked.
        if (buddy && (buddy->flags & BUDDY_FLAG_BLOCKED))
            return;
    }
    // The buddy store tells the chat window of the new state itself; the panel adds no second notice.
    if (buddy)
        buddies.UpdateBuddyFlags(buddy->flags ^ BUDDY_FLAG_BLOCKED, true, key);
    ReloadBuddyList();
}

void CChatParticipantWnd::ReloadBuddyList() {
    auto* chat = dynamic_cast<CChatDlg*>(ChatWindow());
    if (chat && chat->m_pOwnerView && chat->m_pOwnerView->GetSafeHwnd())
        chat->m_pOwnerView->PostMessage(UWM_BUDDY_STORE_CHANGED, 0, 0);
}

// lParam is a string on the heap that passes from one receiver to the next. After a successful
// post it belongs to the chat window, and deleting it here as well would free it twice.
LRESULT CChatParticipantWnd::OnBlockState(WPARAM wParam, LPARAM lParam) {
    CWnd* chat = ChatWindow();
    if (chat && chat->PostMessage(UWM_BLOCK_STATE, wParam, lParam))
        return 0;
    // Nobody will take the name now: it is freed here.
    delete reinterpret_cast<std::wstring*>(lParam);
    return 0;
}
