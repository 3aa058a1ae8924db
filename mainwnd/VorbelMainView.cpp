/*
 * Runs the pane of a logged-in user: two tabs share one client area, a friend list and a chat-room
 * list, one of them shown at a time. OnCreate builds both lists and registers the chat list with
 * the room registry and the view with the socket handler's notifier; OnDestroy takes both back.
 * After a login OpenUserData loads the account's files and sets m_bUserDataOpen, which lets the
 * friend list be rebuilt and its open groups be saved until ResetAtLogout clears it. Requests to
 * open a single room meet in OpenRoomWindow and go on to ShowChatWindow, which reuses the room's
 * window or creates one.
 */
#include "mainwnd/VorbelMainView.h"

#include "chat/ChatDlg.h"
#include "core/Config.h"
#include "core/MyInfo.h"
#include "core/TextConversions.h"
#include "core/UserSetting.h"
#include "core/WindowUtils.h"
#include "mainwnd/BuddyListBuilder.h"
#include "mainwnd/MainFrame.h"
#include "mainwnd/MainViewCommands.h"
#include "mainwnd/MainViewMessages.h"
#include "mainwnd/MainViewPrompts.h"
#include "mainwnd/ProfilePhotoCache.h"
#include "mainwnd/VorbelLoginView.h"
#include "messaging/BuddyMngr.h"
#include "messaging/ChatRoomMngr.h"
#include "messaging/EngineMessages.h"
#include "messaging/MessageRecords.h"
#include "messaging/SocketMDataHandler.h"
#include "platform/windows/QueuedPayloads.h"
#include "res/Resource.h"
#include "ui/MemDC.h"
#include "ui/ResManager.h"
#include "ui/SkinGIFControl.h"
#include "ui/SkinMngr.h"
#include "ui/SkinScrollWnd.h"
#include "ui/UiMessages.h"

// Set in OnCreate, so it is null until the window exists. The destructor clears it, not OnDestroy,
// so between the two it still points to a view without a window.
CVorbelMainView* g_pMainView = nullptr;
MainViewDialogsFactory CVorbelMainView::s_dialogsFactory;

namespace {

// The room pop-up's "대화하기".
constexpr UINT kCmdOpenSelectedRoom = 32812;

// Key in the tooltip document. While its value is empty the tip may still be shown;
// OnInfoTipClosed stores "1" and ShowChatListTip then stays quiet for this account.
const wchar_t kChatListTipKey[] = L"Main.ChatList";

// A window object that never has a window: as the parent of chat windows it makes them top-level windows without
// owner.
CWnd g_noOwner;

using Gdiplus::ARGB;
using Gdiplus::REAL;

// The alpha of the colour blends over what is already drawn: 0x64FFFFFF lays white at 100/255,
// about 39 percent, over the skin, while a colour with alpha 0xFF covers it.
void Fill(Gdiplus::Graphics& g, ARGB color, REAL x, REAL y, REAL w, REAL h) {
    Gdiplus::SolidBrush brush{Gdiplus::Color(color)};
    g.FillRectangle(&brush, x, y, w, h);
}

// The image in three slices: its left and right 4 columns at the edges, the 5 after the left one stretched between.
void DrawThreeSlices(Gdiplus::Graphics& g, LPCWSTR key, const CRect& r) {
    Gdiplus::Image* image = CResManager::GetGlobalImage(key);
    // The slices read 4 + 5 + 4 = 13 source columns, so a narrower picture would have them
    // overlap; it is left undrawn, as is a missing one.
    if (!image || image->GetWidth() < 13)
        return;
    const REAL iw = REAL(image->GetWidth()), ih = REAL(image->GetHeight());
    const REAL h = REAL(r.Height());
    g.DrawImage(image, Gdiplus::RectF(REAL(r.left), REAL(r.top), 4, h), 0, 0, 4, ih, Gdiplus::UnitPixel);
    // With a tab 150 wide the middle covers 150 - 8 = 142 pixels, all stretched from source
    // columns 4 to 8. The corners keep their width of 4, though their height follows the tab.
    g.DrawImage(image, Gdiplus::RectF(REAL(r.left + 4), REAL(r.top), REAL(r.Width() - 8), h), 4, 0, 5, ih,
                Gdiplus::UnitPixel);
    g.DrawImage(image, Gdiplus::RectF(REAL(r.right - 4), REAL(r.top), 4, h), iw - 4, 0, 4, ih, Gdiplus::UnitPixel);
}

}  // namespace

IMPLEMENT_DYNAMIC(CVorbelMainView, CBaseView)

BEGIN_MESSAGE_MAP(CVorbelMainView, CBaseView)
ON_WM_SETFOCUS()
ON_WM_PAINT()
ON_WM_SIZE()
ON_WM_CREATE()
ON_WM_LBUTTONDOWN()
ON_WM_DESTROY()
ON_MESSAGE(UWM_LIST_MOUSE_EVENT, OnListMouseEvent)
ON_MESSAGE(UWM_CHATLIST_OPEN_ROOM, OnChatListOpenRoom)
ON_COMMAND(ID_BUDDY_CHAT, OnChatWithSelection)
ON_COMMAND(kCmdOpenSelectedRoom, OnOpenSelectedRoom)
ON_MESSAGE(UWM_ROOM_OPEN, OnRoomOpen)
ON_MESSAGE(UWM_ROOM_OPEN_FOR_MESSAGE, OnRoomOpenForMessage)
ON_MESSAGE(UWM_GROUPLIST_OPEN_SELECTION, OnOpenSelection)
ON_MESSAGE(UWM_INFOTIP_CLICKED, OnInfoTipClosed)
ON_MESSAGE(UWM_INFOTIP_CLOSED, OnInfoTipClosed)
ON_MESSAGE(UWM_INFOTIP_RIGHT_CLOSED, OnInfoTipClosed)
ON_MESSAGE(UWM_BUDDY_SEARCH, OnBuddySearch)
ON_MESSAGE(UWM_LINE_S_RECEIVED, OnProfileLine)
ON_COMMAND(kCmdGroupChat, OnGroupChat)
ON_COMMAND(kCmdLeaveRoom, OnLeaveRooms)
ON_COMMAND(kCmdLeaveAllRooms, OnLeaveRooms)
ON_COMMAND(kCmdAddGroup, OnAddGroup)
ON_COMMAND(kCmdRenameGroup, OnRenameGroup)
ON_COMMAND(kCmdDeleteGroup, OnDeleteGroup)
ON_COMMAND(kCmdRemoveFromGroup, OnRemoveFromGroup)
ON_COMMAND(kCmdChatWithGroup, OnChatWithGroup)
ON_COMMAND_RANGE(kCmdCopyToGroupFirst, kCmdCopyToGroupLast, OnCopyToGroup)
ON_COMMAND(kCmdSetFavorite, OnSetFavorite)
ON_COMMAND(kCmdUnsetFavorite, OnUnsetFavorite)
ON_COMMAND(kCmdHideBuddy, OnHideBuddy)
ON_COMMAND(kCmdBlockBuddy, OnBlockBuddy)
ON_MESSAGE(UWM_LINE_B_RECEIVED, OnRoomCreatedLine)
ON_MESSAGE(UWM_ROOM_MEMBER_EXITED, OnMemberExited)
ON_MESSAGE(UWM_LINE_L_RECEIVED, OnRoomTitleLine)
ON_MESSAGE(UWM_ROOM_MEMBER_JOINED, OnMembersJoined)
ON_MESSAGE(UWM_BUDDY_CHANGED, OnBuddyChanged)
ON_MESSAGE(UWM_BUDDY_LIST_RECEIVED, OnBuddyListReceived)
ON_MESSAGE(UWM_BUDDY_STORE_CHANGED, OnBuddyStoreChanged)
ON_MESSAGE(UWM_CHAT_SETTINGS_CHANGED, OnChatSettingsChanged)
ON_MESSAGE(UWM_CHAT_WINDOW_RECT, OnChatWindowRect)
ON_MESSAGE(UWM_INVITE_BUDDIES, OnInviteBuddies)
ON_MESSAGE(UWM_MEMO_CHAT, OnMemoChat)
ON_MESSAGE(UWM_SKIN_CHANGED, OnSkinChanged)
ON_MESSAGE(UWM_BUDDY_ITEM_CLICKED, OnBuddyPhotoClicked)
ON_COMMAND(kCmdViewProfile, OnViewProfile)
ON_MESSAGE(UWM_OPEN_BUDDY_FIND, OnOpenBuddyFind)
ON_MESSAGE(UWM_GROUPS_UNREADABLE, OnGroupsUnreadable)
END_MESSAGE_MAP()

CVorbelMainView::CVorbelMainView() {
    // The main view is never among the open dialogs that receive skin broadcasts.
    m_bRegister = false;
}

// Each global is cleared only when it still points to this object, so destroying an old view
// cannot wipe the pointer of a newer one that has already been created.
CVorbelMainView::~CVorbelMainView() {
    if (g_pMainView == this)
        g_pMainView = nullptr;
    if (g_pVorbelMainView == this)
        g_pVorbelMainView = nullptr;
}

BOOL CVorbelMainView::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(nullptr, L"", style, rect, parent, id);
}

int CVorbelMainView::OnCreate(LPCREATESTRUCT cs) {
    if (CBaseView::OnCreate(cs) == -1)
        return -1;
    // Both globals are set before the child windows are created, so code that runs during their
    // creation can already reach this view.
    g_pMainView = this;
    g_pVorbelMainView = this;
    // A chat window that invites into the memo room has its new group room made here.
    CChatDlg::s_createGroupRoom = [](CWnd* owner, const std::vector<NameNumberPair>& members) {
        // The owner may be null or some other kind of window; the cast then gives null and the
        // caller gets an empty room id instead of a new room.
        auto* view = dynamic_cast<CVorbelMainView*>(owner);
        return view ? view->CreateGroupRoom(members).str() : std::wstring();
    };

    // The account strip and the search strip hold their places; their contents come with their own windows.
    m_wndAccount.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, kAccountHeight), this, kAccountStripId);
    m_wndBuddySearch.m_bOnMainView = 1;
    m_wndBuddySearch.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 75, 0, 113), this, kSearchStripId);

    // This rectangle and those of the other children are placeholders; OnSize gives them their
    // real places as soon as the view has a size.
    m_wndBuddyList.CreateList(CRect(0, 143, 200, 400), this, kListId, true, 1, 0, WS_VISIBLE);
    // The style takes the addresses of these locals, so it must not be used after OnCreate
    // returns. Code that sets a style later needs colours of its own that live through the call.
    const ARGB c0 = 0xFF7D7D7F, c1 = 0xFF504F4F, c2 = 0xFF858585, c3 = 0xFF7A7B7C, c4 = 0xFF7A7B7C;
    GroupListStyle style;
    style.pairs[0] = {CResManager::GetGlobalGdipFont(L"dotum.11"), &c0};
    style.pairs[1] = {CResManager::GetGlobalGdipFont(L"gulim.bold.12"), &c1};
    style.pairs[2] = {CResManager::GetGlobalGdipFont(L"gulim.12"), &c2};
    style.pairs[3] = {CResManager::GetGlobalGdipFont(L"gulim.13"), &c3};
    style.pairs[4] = {CResManager::GetGlobalGdipFont(L"gulim.13"), &c4};
    m_wndBuddyList.SetStyle(style);
    m_wndBuddyList.m_pListBkBrush->SetColor(Gdiplus::Color(0xFFFAFBFB));
    m_wndBuddyList.m_pHeaderBkBrush->SetColor(Gdiplus::Color(0xFFEDEEF0));
    m_wndBuddyList.m_pHoverBrush->SetColor(Gdiplus::Color(0xFFF5F5F5));
    m_wndBuddyList.m_pSelectedBrush->SetColor(Gdiplus::Color(0xFFF0F2F3));
    m_wndBuddyList.m_bHighlightNewFriends = 1;
    m_wndBuddyList.m_hOwnerWnd = m_hWnd;
    // May come back null. OnSize and SelectTab therefore move and show the scroll frame when there
    // is one and the bare list otherwise; new code that shows or places a list has to make the
    // same choice.
    m_pBuddyListScroll = m_wndBuddyList.WrapInSkinScroll();

    m_wndChatList.CreateList(CRect(0, 113, 200, 400), this, kListId, false, 1, 1, WS_VISIBLE);
    m_wndChatList.SetChatListStyle(
        CResManager::GetGlobalGdipFont(L"gulim.bold.11"), 0xFF535355, CResManager::GetGlobalGdipFont(L"gulim.12"),
        0xFF858585, CResManager::GetGlobalGdipFont(L"gulim.13"), 0xFF222222,
        CResManager::GetGlobalGdipFont(L"gulim.11"), 0xFFA3A0A0, CResManager::GetGlobalGdipFont(L"gulim.12"),
        0xFFFFFFFF, CResManager::GetGlobalGdipFont(L"gulim.13"), 0xFF7A7C7C,
        CResManager::GetGlobalGdipFont(L"gulim.13"), 0xFF868686);
    m_wndChatList.m_pListBkBrush->SetColor(Gdiplus::Color(0xFFFAFBFB));
    m_wndChatList.m_pHeaderBkBrush->SetColor(Gdiplus::Color(0xFFEDEEF0));
    m_wndChatList.m_pHoverBrush->SetColor(Gdiplus::Color(0xFFF5F5F5));
    m_wndChatList.m_pSelectedBrush->SetColor(Gdiplus::Color(0xFFE4E7E9));
    m_wndChatList.m_hOwnerWnd = m_hWnd;
    // Hiding the outermost window of the chat list, the scroll frame or else the list itself,
    // makes the friend list the first tab. No tab is stored anywhere: IsFriendsTab reads it from
    // what is visible.
    m_pChatListScroll = m_wndChatList.WrapInSkinScroll();
    (m_pChatListScroll ? static_cast<CWnd*>(m_pChatListScroll) : &m_wndChatList)->ShowWindow(SW_HIDE);

    m_infoTip.m_bkColor = 0xFFFFFF;
    m_infoTip.m_textColor = 0x292929;
    m_infoTip.m_frameColor = 0xEEEDEB;
    m_infoTip.m_borderColor = 0x969696;
    m_infoTip.m_bSideTail = 0;
    m_infoTip.CreateTip(this);

    // The registry and the notifier now hold references to this view's list and window. OnDestroy
    // must withdraw them before the windows go, or they would be left pointing at something
    // destroyed.
    GetRoomRegistry().SetChatList(&m_wndChatList);
    CSocketMDataHandler::GetInstance().GetNotifier().mainViewWnd = m_hWnd;
    return 0;
}

void CVorbelMainView::OnDestroy() {
    // A double click still queued carries a heap key that only this window frees.
    platform::DiscardQueued(m_hWnd, UWM_LIST_MOUSE_EVENT, [](const MSG& queued) {
        // Only for a double click is lParam a heap string. For a right click it holds packed
        // coordinates, and deleting that would corrupt the heap.
        if (queued.wParam == WM_LBUTTONDBLCLK)
            delete reinterpret_cast<std::wstring*>(queued.lParam);
    });
    GetRoomRegistry().SetChatList(nullptr);
    CSocketMDataHandler& handler = CSocketMDataHandler::GetInstance();
    // Another view may have registered itself in the meantime; its handle must stay.
    if (handler.GetNotifier().mainViewWnd == m_hWnd)
        handler.GetNotifier().mainViewWnd = nullptr;
    if (m_infoTip.GetSafeHwnd())
        m_infoTip.DestroyWindow();
    if (m_pDialogs)
        m_pDialogs->CloseBuddyFind();
    // The pointers are dropped before the lists are destroyed, so nothing that runs during the
    // teardown reaches a scroll frame through them. The frames are not deleted here.
    m_pBuddyListScroll = nullptr;
    m_pChatListScroll = nullptr;
    if (m_wndBuddyList.GetSafeHwnd())
        m_wndBuddyList.DestroyWindow();
    if (m_wndChatList.GetSafeHwnd())
        m_wndChatList.DestroyWindow();
    // Closing the database can throw. The exception ends here because the base class must still
    // get its OnDestroy, and an exception must not leave a window message handler.
    try {
        m_dbGroup.Close();
    } catch (const CppSQLite3Exception&) {
    }
    CBaseView::OnDestroy();
}

void CVorbelMainView::OnSize(UINT type, int cx, int cy) {
    CBaseView::OnSize(type, cx, cy);
    // A minimised window reports a size of 0 by 0. Returning keeps the last layout and tab
    // rectangles, so no child is squeezed to a negative height.
    if (!m_hWnd || cx <= 0 || cy <= 0)
        return;
    // The second tab takes the odd pixel: with cx = 301 the first is 150 wide and the second 151.
    // The shared edge belongs to the second, since PtInRect leaves out the right border.
    m_rcTab1 = CRect(0, kAccountHeight, cx / 2, kAccountHeight + kTabHeight);
    m_rcTab2 = CRect(cx / 2, kAccountHeight, cx, kAccountHeight + kTabHeight);
    const int listTop = kAccountHeight + kTabHeight + kSearchHeight;
    // The children move in one step, which avoids showing half-finished layouts. DeferWindowPos
    // may return a new handle, so it is stored each time; after a null the whole batch is lost,
    // and the lambda and the final call skip it.
    HDWP batch = ::BeginDeferWindowPos(4);
    auto move = [&](CWnd* wnd, int x, int y, int w, int h, UINT flags) {
        if (wnd && wnd->GetSafeHwnd() && batch)
            batch = ::DeferWindowPos(batch, wnd->GetSafeHwnd(), nullptr, x, y, w, h, flags);
    };
    move(&m_wndAccount, 0, 0, cx, kAccountHeight, SWP_NOZORDER);
    move(&m_wndBuddySearch, 0, kAccountHeight + kTabHeight, cx, kSearchHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    move(m_pBuddyListScroll ? static_cast<CWnd*>(m_pBuddyListScroll) : &m_wndBuddyList, 0, listTop, cx, cy - listTop,
         SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
    // The chat list starts right under the tabs, over the place of the search strip, while the
    // friend list starts below that strip. This works because SelectTab hides the strip together
    // with the friend list.
    move(m_pChatListScroll ? static_cast<CWnd*>(m_pChatListScroll) : &m_wndChatList, 0, kAccountHeight + kTabHeight, cx,
         cy - kAccountHeight - kTabHeight, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
    if (batch)
        ::EndDeferWindowPos(batch);
}

// IsWindowVisible also asks the parents, so this is false while the view itself or its frame is
// hidden, even if the friends tab was the last one chosen. Callers then act as on the chat tab.
bool CVorbelMainView::IsFriendsTab() const {
    return m_wndBuddyList.GetSafeHwnd() && m_wndBuddyList.IsWindowVisible();
}

// The outgoing windows are hidden before the incoming ones are shown, so the two lists never
// overlap on screen. The frame must be visible before FitToFrame and SetFocus, because a hidden
// window does not take the focus well, and ShowChatListTip comes last because it tests whether the
// chat list is visible.
void CVorbelMainView::SelectTab(bool friends) {
    CWnd* buddyFrame = m_pBuddyListScroll ? static_cast<CWnd*>(m_pBuddyListScroll) : &m_wndBuddyList;
    CWnd* chatFrame = m_pChatListScroll ? static_cast<CWnd*>(m_pChatListScroll) : &m_wndChatList;
    if (friends) {
        chatFrame->ShowWindow(SW_HIDE);
        buddyFrame->ShowWindow(SW_SHOW);
        m_wndBuddyList.ShowWindow(SW_SHOW);
        FitToFrame(buddyFrame);
        m_wndBuddyList.SetFocus();
        m_wndBuddySearch.ShowWindow(SW_SHOW);
        HideChatListTip();
    } else {
        m_wndBuddySearch.ShowWindow(SW_HIDE);
        buddyFrame->ShowWindow(SW_HIDE);
        m_wndBuddyList.ShowWindow(SW_HIDE);
        chatFrame->ShowWindow(SW_SHOW);
        m_wndChatList.ShowWindow(SW_SHOW);
        FitToFrame(chatFrame);
        m_wndChatList.SetFocus();
        ShowChatListTip();
    }
    // The tab strip takes its selected side from IsFriendsTab, so it has to be painted again once
    // the visibility has changed.
    Invalidate(TRUE);
}

void CVorbelMainView::FitToFrame(CWnd* frame) {
    // A frame moved while hidden has not sized the list inside it yet.
    CRect client;
    frame->GetClientRect(&client);
    // Sends the frame the size it already has; WM_SIZE is otherwise not sent when nothing changes,
    // and the list inside would keep its old extent.
    frame->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.Width(), client.Height()));
    CWnd* list = frame == m_pChatListScroll ? static_cast<CWnd*>(&m_wndChatList) : static_cast<CWnd*>(&m_wndBuddyList);
    // Without a scroll frame the list is the frame and the message above was enough. Otherwise
    // SWP_FRAMECHANGED makes Windows work out the list's non-client area again without moving or
    // resizing it.
    if (list != frame)
        list->SetWindowPos(nullptr, 0, 0, 0, 0,
                           SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void CVorbelMainView::OnLButtonDown(UINT flags, CPoint point) {
    if (m_rcTab1.PtInRect(point))
        SelectTab(true);
    else if (m_rcTab2.PtInRect(point))
        SelectTab(false);
    Default();
}

// The view keeps no focus for itself: it hands it to the list of the current tab, so that the keys
// go there after the window is activated.
void CVorbelMainView::OnSetFocus(CWnd*) {
    CWnd& list = IsFriendsTab() ? static_cast<CWnd&>(m_wndBuddyList) : static_cast<CWnd&>(m_wndChatList);
    if (list.GetSafeHwnd())
        list.SetFocus();
}

// ---- Painting ----

void CVorbelMainView::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    // The account and search strips' places stay plain until their windows paint them.
    dc.FillSolidRect(CRect(0, 0, client.Width(), kAccountHeight), RGB(0xF5, 0xF5, 0xF5));
    PaintTabs(&dc, client.Width());
}

void CVorbelMainView::PaintTabs(CDC* pDC, int width) {
    if (width <= 0)
        return;
    CDC mem;
    mem.CreateCompatibleDC(pDC);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(pDC, width, kTabHeight);
    CBitmap* old = mem.SelectObject(&bitmap);
    mem.FillSolidRect(CRect(0, 0, width, kTabHeight), RGB(0xFA, 0xFB, 0xFB));
    const bool friends = IsFriendsTab();
    // These rectangles are relative to the off-screen bitmap, whose top is 0, unlike m_rcTab1 and
    // m_rcTab2, which start at kAccountHeight and serve the hit test.
    const CRect tab1(0, 0, m_rcTab1.Width(), kTabHeight), tab2(m_rcTab2.left, 0, width, kTabHeight);
    COLORREF selectedText = RGB(0x45, 0x43, 0x43);  // 0xFF434345 as ARGB
    {
        // The inner block ends the GDI+ object before the texts are drawn with plain GDI on the
        // same device context; the two must not be mixed while a Graphics is alive.
        Gdiplus::Graphics g(mem.GetSafeHdc());
        const CSkinMngr* skin = CSkinMngr::GetInstance();
        const REAL W = REAL(width);
        if (skin->m_bUseSkinColor) {
            Fill(g, skin->m_skinColor, 0, 0, W, kTabHeight);
            Gdiplus::Image* picture = nullptr;
            // The GIF goes before the still picture. If its control has no picture at the moment,
            // the strip shows the plain skin colour and does not fall back to the still one.
            if (skin->m_bUseGIFImage && skin->m_pGifControl)
                picture = skin->m_pGifControl->m_pImage;
            else if (skin->m_bUseSkinImage)
                picture = CMyInfo::GetInstance()->GetSkinImage();
            // The source area is as large as the target, so the picture is cut out and not scaled.
            // A picture not loaded properly has width 0 and is skipped.
            if (picture && picture->GetWidth())
                g.DrawImage(picture, Gdiplus::RectF(0, 0, W, kTabHeight), 1, 104, W, kTabHeight, Gdiplus::UnitPixel);
            Fill(g, 0x64FFFFFF, 0, 0, W, 2);
            Gdiplus::Pen pen(Gdiplus::Color(0x14000000), 1);
            g.DrawLine(&pen, 0, 0, width, 0);
            g.DrawLine(&pen, 0, kTabHeight, width, kTabHeight);
            g.DrawLine(&pen, tab1.Width(), 2, tab1.Width(), 28);
            const ARGB c = skin->m_skinColor;
            // Picks a readable text colour from the mean of red, green and blue. 0xFF203040 gives
            // (32 + 48 + 64) / 3 = 48, below 60, so the text is white; 0xFF405060 gives 80, so it
            // is black.
            const int mean = (int((c >> 16) & 0xFF) + int((c >> 8) & 0xFF) + int(c & 0xFF)) / 3;
            selectedText = mean < 60 ? RGB(255, 255, 255) : RGB(0, 0, 0);
            const CRect& sel = friends ? tab1 : tab2;
            const CRect& other = friends ? tab2 : tab1;
            // The first tab gives up its last column next to the separator, whichever tab is
            // selected: here when it is the selected one, and in the last Fill of this branch when
            // it is the other.
            const REAL selWidth = REAL(sel.Width() - (friends ? 1 : 0));
            // The white fades from alpha 0x96 to 0x1E over 23 rows starting at 1; the fill from
            // row 24 down goes on with the same 0x1E, so no edge shows where the gradient ends.
            Gdiplus::LinearGradientBrush gradient(Gdiplus::RectF(REAL(sel.left), 1, selWidth, 23),
                                                  Gdiplus::Color(0x96FFFFFF), Gdiplus::Color(0x1EFFFFFF),
                                                  Gdiplus::LinearGradientModeVertical);
            g.FillRectangle(&gradient, REAL(sel.left), 1.0f, selWidth, 23.0f);
            Fill(g, 0x1EFFFFFF, REAL(sel.left), 24, selWidth, kTabHeight - 24);
            Fill(g, 0x64FFFFFF, REAL(other.left), 2, REAL(other.Width() - (friends ? 0 : 1)), kTabHeight - 2);
        } else {
            DrawThreeSlices(g, friends ? L"main.tab.select" : L"main.tab.noselect", tab1);
            DrawThreeSlices(g, friends ? L"main.tab.noselect" : L"main.tab.select", tab2);
            Gdiplus::Pen pen(Gdiplus::Color(0xFFB1B4B5), 1);
            g.DrawLine(&pen, tab2.left, 0, tab2.left, kTabHeight);
        }
    }
    if (m_wndBuddyList.GetSafeHwnd() && m_wndChatList.GetSafeHwnd()) {
        CFont* font = CResManager::GetGlobalFont(L"gulim.bold.12");
        // Without the font the texts are drawn in the device context's default font, and there is
        // nothing to put back afterwards.
        CFont* oldFont = font ? mem.SelectObject(font) : nullptr;
        mem.SetBkMode(TRANSPARENT);
        CConfig& lang = GetLangConfig();
        const CString text1 = lang.GetValue(L"lang.mainview.tab1", L"친구");
        const CString text2 = lang.GetValue(L"lang.mainview.tab2", L"대화");
        const COLORREF other = RGB(121, 123, 123);
        CRect r1 = tab1, r2 = tab2;
        mem.SetTextColor(friends ? selectedText : other);
        mem.DrawText(text1, &r1, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        mem.SetTextColor(friends ? other : selectedText);
        mem.DrawText(text2, &r2, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        if (oldFont)
            mem.SelectObject(oldFont);
    }
    pDC->BitBlt(0, kAccountHeight, width, kTabHeight, &mem, 0, 0, SRCCOPY);
    // The bitmap must be out of the device context before its destructor runs, as GDI does not
    // delete a selected bitmap. The copy to the screen has to come before this.
    mem.SelectObject(old);
}

// ---- Per-user data ----

void CVorbelMainView::OpenUserData() {
    ++m_nOpenUserDataCalls;
    CMyInfo* me = CMyInfo::GetInstance();
    // Without an account folder there are no per-user files: a bare file name would land in the working directory.
    const CString folder = me->GetUserFolder();
    const auto inFolder = [&folder](const wchar_t* name) { return folder.IsEmpty() ? CString() : folder + name; };
    if (!folder.IsEmpty()) {
        // The login goes on in any case; a file that cannot be read is kept for a person to look at, and the user
        // learns of it once the login has settled.
        std::string aside;
        const auto opened =
            m_dbGroup.OpenOrSetAside(WideToUtf8(inFolder(L"groupuser.db").str()), me->GetUserId(), &aside);
        if (opened != CGroupDatabase::OpenResult::Opened) {
            m_strGroupsAside = Utf8ToWide(aside).c_str();
            // Posted, not called, so the message box cannot hold up the rest of this method.
            // wParam 1 means the file was moved aside under the name in m_strGroupsAside; 0 means
            // it could not be opened at all.
            PostMessage(UWM_GROUPS_UNREADABLE, opened == CGroupDatabase::OpenResult::SetAside ? 1 : 0, 0);
        }
    }
    CSkinMngr::GetInstance()->Load(m_hWnd, m_wndAccount.GetSafeHwnd(), m_wndBuddySearch.GetSafeHwnd());
    CUserSetting* settings = CUserSetting::GetInstance();
    settings->Load(m_hWnd);
    if (::IsRectEmpty(&settings->m_chatDlgRect))
        settings->LoadChatDlgPos();
    // Size for the chat windows of this session; its top left corner is where the first one goes,
    // and ShowChatWindow moves on from there.
    m_rcChatWnd = settings->m_chatDlgRect;
    m_ptCascade = CPoint(m_rcChatWnd.left, m_rcChatWnd.top);
    for (CConfig* document : {&GetBuddyGroupStateConfig(), &GetTooltipConfig()})
        document->Unbind();
    GetBuddyGroupStateConfig().Load(inFolder(L"BuddyGroup_State.xml"), true, true);
    GetTooltipConfig().Load(inFolder(L"tooltip.xml"), true, false);
    // Must be set after the documents above are loaded and before ReloadBuddyList, which returns
    // at once while it is false. Set earlier, a reload could store open states in a document that
    // is not this account's yet.
    m_bUserDataOpen = true;
    ReloadBuddyList();
    // The size of the whole desktop over several monitors, read once per login; FitCascade
    // compares against it.
    m_nScreenWidth = ::GetSystemMetrics(SM_CXVIRTUALSCREEN);
    m_nScreenHeight = ::GetSystemMetrics(SM_CYVIRTUALSCREEN);
    SelectTab(true);
    HideChatListTip();
    Invalidate(TRUE);
    // The profile-file server's address starts the photo fetches.
    CSocketMDataHandler::GetInstance().RequestServerInfo(&Photos(), L"", me->GetCountryCode().str(), 0);
}

LRESULT CVorbelMainView::OnGroupsUnreadable(WPARAM wParam, LPARAM) {
    // The account may have logged out before this came out of the queue.
    if (!m_bUserDataOpen)
        return 0;
    CString text;
    if (wParam)
        text.Format(L"친구 그룹 정보를 읽을 수 없어 %s 파일로 따로 보관했습니다.\r\n그룹은 새로 만들어 주세요.",
                    m_strGroupsAside.GetString());
    else
        text = L"친구 그룹 정보를 열 수 없습니다.\r\n이번 로그인 동안에는 그룹을 만들거나 바꿀 수 없습니다.";
    AskUser(this, text, INFOR_BTN_OK);
    return 0;
}

void CVorbelMainView::ShowChatListTip() {
    // Three conditions must hold: the user has not closed the tip before, the tip window exists,
    // and the chat list is on screen.
    if (!GetTooltipConfig().GetValue(kChatListTipKey, L"").IsEmpty() || !m_infoTip.GetSafeHwnd() ||
        !m_wndChatList.GetSafeHwnd() || !m_wndChatList.IsWindowVisible())
        return;
    CConfig& lang = GetLangConfig();
    CString text;
    text.Format(L"%s\r\n%s\r\n%s", lang.GetValue(L"lang.mainview.chatlistTooltip.msg1", L"").GetString(),
                lang.GetValue(L"lang.mainview.chatlistTooltip.msg2", L"").GetString(),
                lang.GetValue(L"lang.mainview.chatlistTooltip.msg3", L"").GetString());
    // The tab rectangle is in client coordinates and is turned into screen coordinates, as the tip
    // is a window of its own.
    CRect rect = m_rcTab2;
    ClientToScreen(&rect);
    const int placement = 10, closeBox = 0, rounded = 0;
    m_infoTip.ShowAboveRect(0, text, &rect, &placement, &closeBox, &rounded);
}

// Hides the tip without touching the stored key, so a tip that vanished through a tab change or a
// log-out may come back.
void CVorbelMainView::HideChatListTip() {
    if (m_infoTip.GetSafeHwnd() && m_infoTip.IsWindowVisible())
        m_infoTip.ShowWindow(SW_HIDE);
}

// Handles three tip messages alike: a click, a close and a right-click close each count as read.
// The key is written once, and ResetAtLogout saves the document.
LRESULT CVorbelMainView::OnInfoTipClosed(WPARAM, LPARAM) {
    CConfig& tips = GetTooltipConfig();
    if (tips.GetValue(kChatListTipKey, L"").IsEmpty())
        tips.SetValue(kChatListTipKey, L"1");
    return 0;
}

void CVorbelMainView::SaveOpenStates() {
    // Only the normal list of a logged-in account holds the user's open states; a search's groups are all open.
    if (m_bUserDataOpen && m_wndBuddyList.m_nListMode == 0)
        SaveGroupStates(m_wndBuddyList, GetBuddyGroupStateConfig());
}

void CVorbelMainView::ReloadBuddyList() {
    // Between a log-out and the next account's data (a friend notice during the next login) there is no list to
    // show, and the documents of the last account must learn nothing.
    if (!m_bUserDataOpen)
        return;
    // The open states are read from the old list before the rebuild, because BuildBuddyList gets
    // the same document. The other way round, groups opened since the last build would be lost.
    SaveOpenStates();
    BuildBuddyList(m_wndBuddyList, CBuddyMngr::GetInstance(), m_dbGroup, GetBuddyGroupStateConfig(),
                   *CUserSetting::GetInstance());
    // The group remembered from a pop-up menu may no longer exist in the new list.
    m_strPopupGroup.Empty();
}

// With no favourite friend nothing happens, not even to the setting. ShowNewBuddyGroup differs: it
// stores the choice in any case and leaves out just the rebuild.
void CVorbelMainView::ShowFavoriteGroup(int show) {
    if (!CBuddyMngr::GetInstance().HasFavoriteBuddy())
        return;
    CUserSetting::GetInstance()->m_showFavorite = show;
    // Any value other than 1 is written as "0", while m_showFavorite keeps the number as given.
    GetUserConfig().SetValue(L"ShowFavorite", show == 1 ? L"1" : L"0");
    ReloadBuddyList();
}

void CVorbelMainView::ShowNewBuddyGroup(int show) {
    CUserSetting::GetInstance()->m_showNewBuddy = show;
    GetUserConfig().SetValue(L"ShowNewBuddy", show == 1 ? L"1" : L"0");
    if (CBuddyMngr::GetInstance().HasNewBuddy())
        ReloadBuddyList();
}

// Does nothing while no user is known. Settings already open are brought to the front instead of
// being opened twice; otherwise the dimming lasts until RunSettings has returned.
int CVorbelMainView::OpenSettings() {
    if (CMyInfo::GetInstance()->GetUserId().IsEmpty())
        return 0;
    if (Dialogs().BringSettingsToFront())
        return 0;
    DimScope dim;
    Dialogs().RunSettings(this);
    return 0;
}

void CVorbelMainView::HideFindDialog() {
    Dialogs().HideBuddyFind();
}

LRESULT CVorbelMainView::OnOpenBuddyFind(WPARAM, LPARAM) {
    Dialogs().OpenBuddyFind(this);
    return 0;
}

void CVorbelMainView::ResetAtLogout(BOOL wasLoggedIn) {
    ++m_nResetCalls;
    m_bLastResetWasLoggedIn = wasLoggedIn;
    ::EndMenu();
    if (m_pPhotoCache)
        m_pPhotoCache->Stop();
    if (m_wndBuddySearch.GetSafeHwnd())
        m_wndBuddySearch.ResetSearch();
    CUserSetting::GetInstance()->SaveChatDlgPos();
    CSocketMDataHandler& handler = CSocketMDataHandler::GetInstance();
    handler.Disconnect();
    handler.Buddies().StopLoading();
    GetRoomRegistry().StopLoading();
    GetRoomRegistry().CloseAllChatWindows();
    CloseOpenDialogs();
    // With the rooms' bubble lists gone, what the bubbles shared (measures, shaped words, pictures) goes too.
    CChatDlg::ReleaseSharedTables();
    Dialogs().CloseBuddyFind();
    HideChatListTip();
    // Has to run while m_bUserDataOpen is still true and the list still has its groups: after the
    // next line it would skip the saving, and after DeleteAll there would be nothing to read.
    SaveOpenStates();
    m_bUserDataOpen = false;
    // Saved first and then unbound, so that the last changes still reach this account's files and
    // later ones cannot.
    for (CConfig* document : {&GetBuddyGroupStateConfig(), &GetTooltipConfig()}) {
        document->Save();
        document->Unbind();
    }
    GetAppConfig().Save();
    // The friend cache is written while the account's folder is still known; it empties the store.
    CBuddyMngr::GetInstance().SaveBuddyCache();
    try {
        m_dbGroup.Close();
    } catch (const CppSQLite3Exception&) {
    }
    // The lists are emptied only after the states and the friend cache have been written.
    m_wndBuddyList.DeleteAll();
    m_wndBuddyList.UpdateLayout();
    m_wndChatList.ClearRoomStates();
    m_strPopupGroup.Empty();
    m_hLastChatWnd = nullptr;
    m_pendingPhotos.clear();
    m_pPhotoBeforeEdit.reset();
    // The next account starts from the default look.
    CSkinMngr* skin = CSkinMngr::GetInstance();
    skin->m_bUseSkinColor = false;
    skin->m_bUseGIFImage = false;
    skin->Reset();
    auto* frame = dynamic_cast<CMainFrame*>(GetParent());
    if (frame)
        frame->RefreshSkinFrame();
    // Comes after the saves above, which still need the account's data.
    CMyInfo::GetInstance()->Reset();
    // A log-out before the login was completed leaves the login pane as it is; the choice between
    // the existing number and another one is offered only after a completed login.
    if (!wasLoggedIn || !frame)
        return;
    CVorbelLoginView& login = frame->GetLoginView();
    login.m_nMode = CVorbelLoginView::MODE_EXISTING_NUMBER;
    login.ShowPanel(login.m_nMode);
    login.Invalidate();
}

// ---- Opening rooms ----

void CVorbelMainView::OpenRoom(const CString& roomId, const CString& roomName, int minimised) {
    // The room is registered first, because OpenRoomWindow opens only what FindRoom knows. Callers
    // that have just an id, such as the chat list, go to OpenRoomWindow directly.
    GetRoomRegistry().OpenRoom(roomId.str(), roomName.str());
    OpenRoomWindow(minimised, roomId);
}

void CVorbelMainView::OpenRoomWindow(int minimised, const CString& roomId) {
    // Recorded before the lookup, so it names the last room asked for, even when that room turns
    // out to be unknown.
    m_strLastRoomOpened = roomId;
    // Ids also come from a second instance and the jump list: only a registered room opens.
    tagChatRoomInfo* room = GetRoomRegistry().FindRoom(roomId.str());
    if (!room)
        return;
    ShowChatWindow(room, minimised, roomId);
}

void CVorbelMainView::FitCascade() {
    // Starts again at the top left corner when the next window would stick out. A window 600 high
    // at y = 500 needs 1100 rows; on a desktop 1080 high the position goes back to (0, 0).
    if (m_rcChatWnd.Height() + m_ptCascade.y > m_nScreenHeight || m_rcChatWnd.Width() + m_ptCascade.x > m_nScreenWidth)
        m_ptCascade = CPoint(0, 0);
}

void CVorbelMainView::ShowChatWindow(tagChatRoomInfo* room, int minimised, const CString& roomId) {
    HWND window = GetRoomRegistry().GetChatWindow(roomId.str());
    // A visible window is just brought forward, even if minimised was asked for, and it neither
    // moves nor uses up a cascade step.
    if (window && ::IsWindow(window) && ::IsWindowVisible(window)) {
        ForceForegroundWindow(window);
        return;
    }
    // A window hidden for a capture comes back by itself where it was when the capture ends.
    if (const auto* open = dynamic_cast<const CChatDlg*>(CWnd::FromHandlePermanent(window));
        open && open->IsCapturing())
        return;
    // The window exists but is hidden: it is placed and shown again instead of making a second one
    // for the same room.
    if (window && ::IsWindow(window)) {
        FitCascade();
        ::SetWindowPos(window, nullptr, m_ptCascade.x, m_ptCascade.y, m_rcChatWnd.Width(), m_rcChatWnd.Height(),
                       SWP_NOZORDER | SWP_NOACTIVATE);
        m_ptCascade.Offset(kCascadeStep, kCascadeStep);
        if (!minimised) {
            ForceForegroundWindow(window);
            ::PostMessageW(window, UWM_CHAT_RELAYOUT, 1, 0);
        } else {
            ::ShowWindow(window, SW_SHOWMINNOACTIVE);
        }
        return;
    }
    // If Create fails the object is deleted here. After a success this method keeps only the
    // window handle, so nothing here may delete the dialog any more.
    auto* chat = new CChatDlg(room, this, roomId.str());
    if (!chat->Create(IDD_CHAT_DLG, &g_noOwner)) {
        delete chat;
        return;
    }
    m_hLastChatWnd = chat->GetSafeHwnd();
    FitCascade();
    chat->SetWindowPos(nullptr, m_ptCascade.x, m_ptCascade.y, m_rcChatWnd.Width(), m_rcChatWnd.Height(),
                       SWP_NOZORDER | SWP_NOACTIVATE);
    // A room opened minimised is shown without being activated, so an arriving message does not
    // take the focus from the window the user is working in.
    if (!minimised)
        ForceForegroundWindow(chat->GetSafeHwnd());
    else
        chat->ShowWindow(SW_SHOWMINNOACTIVE);
    m_ptCascade.Offset(kCascadeStep, kCascadeStep);
    ::SetLayeredWindowAttributes(chat->GetSafeHwnd(), 0, 255, LWA_ALPHA);
}

// Opens the room minimised, where OnRoomOpen opens it in front. Both only read the record in
// wParam and do not free it; a null is ignored.
LRESULT CVorbelMainView::OnRoomOpenForMessage(WPARAM wParam, LPARAM) {
    if (const auto* record = reinterpret_cast<const tagMessageHeader*>(wParam))
        OpenRoom(record->roomId.c_str(), record->senderName.c_str(), 1);
    return 0;
}

LRESULT CVorbelMainView::OnRoomOpen(WPARAM wParam, LPARAM) {
    if (const auto* record = reinterpret_cast<const tagMessageHeader*>(wParam))
        OpenRoom(record->roomId.c_str(), record->senderName.c_str(), 0);
    return 0;
}

LRESULT CVorbelMainView::OnChatListOpenRoom(WPARAM wParam, LPARAM) {
    if (const auto* item = reinterpret_cast<const GroupListEntry*>(wParam))
        OpenRoomWindow(0, item->strKey);
    return 0;
}

LRESULT CVorbelMainView::OnListMouseEvent(WPARAM wParam, LPARAM lParam) {
    if (wParam == WM_LBUTTONDBLCLK && lParam) {
        // Takes over the string at once, so it is freed on every way out, including the early
        // return for a friend who has gone.
        const std::unique_ptr<std::wstring> key(reinterpret_cast<std::wstring*>(lParam));
        // The list may have been rebuilt since the click: the friend is looked up again, and one who has gone
        // opens nothing.
        const std::vector<GroupListEntry*> entries = m_wndBuddyList.FindItemsByKey(key->c_str());
        const tagBuddyInfo* buddy = CBuddyMngr::GetInstance().FindBuddy(*key);
        if (entries.empty() && !buddy)
            return 0;
        // The name shown in the list goes first. With no entry in the list, buddy cannot be null,
        // because the check above has returned when both were missing.
        const std::wstring name = entries.empty() ? buddy->name : entries.front()->strText.str();
        GetRoomRegistry().OpenRoom(*key, name);
        OpenRoomWindow(0, key->c_str());
    } else if (wParam == WM_RBUTTONUP) {
        ShowListMenu(CPoint(LOWORD(lParam), HIWORD(lParam)));
    } else if (wParam == kListEventNewGroupClose) {
        ClearNewBuddyMarks();
    }
    return 0;
}

void CVorbelMainView::OnOpenSelectedRoom() {
    const GroupListEntry* first = m_wndChatList.GetFirstSelected();
    if (first)
        OpenRoomWindow(0, first->strKey);
}

void CVorbelMainView::OnChatWithSelection() {
    ++m_nChatCommands;
    // Copies the entry pointers of the visible tab's selection. One entry opens its own room,
    // several start a group chat, and an empty selection does nothing.
    std::vector<GroupListEntry*> selection =
        IsFriendsTab()
            ? m_wndBuddyList.SelectedByKey()
            : std::vector<GroupListEntry*>(m_wndChatList.m_selection.begin(), m_wndChatList.m_selection.end());
    if (selection.size() == 1)
        OpenRoom(selection.front()->strKey, selection.front()->strText, 0);
    else if (selection.size() > 1)
        StartGroupChat(selection);
}

LRESULT CVorbelMainView::OnOpenSelection(WPARAM, LPARAM) {
    OnChatWithSelection();
    return 0;
}
