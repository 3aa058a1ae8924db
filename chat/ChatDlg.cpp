#include "chat/ChatDlg.h"

#include <memory>

#include "chat/ChatMessages.h"
#include "chat/LinkCommand.h"
#include "chat/LinkThumbnail.h"
#include "chat/ParticipantThread.h"
#include "core/Config.h"
#include "core/MyInfo.h"
#include "core/TextForms.h"
#include "core/UserSetting.h"
#include "core/VorbelApp.h"
#include "mainwnd/MainViewCommands.h"
#include "messaging/BuddyMngr.h"
#include "messaging/ChatRoomMngr.h"
#include "messaging/EngineMessages.h"
#include "messaging/IChatRoomList.h"
#include "messaging/MessageRecords.h"
#include "messaging/SocketMDataHandler.h"
#include "platform/system/HeapTrim.h"
#include "platform/windows/QueuedPayloads.h"
#include "platform/windows/WinUser.h"
#include "res/Resource.h"
#include "stickers/EmoticonMngr.h"
#include "ui/ResManager.h"
#include "ui/SkinMngr.h"
#include "ui/SkinScrollWnd.h"
#include "ui/UiMessages.h"

IMPLEMENT_DYNAMIC(CChatDlg, CBaseDlg)

BEGIN_MESSAGE_MAP(CChatDlg, CBaseDlg)
ON_MESSAGE(UWM_CHAT_INSERT_EMOTICON, OnInsertEmoticon)
ON_MESSAGE(UWM_CHAT_SELECT_STICKER, OnSelectSticker)
ON_MESSAGE(UWM_CHAT_PLAY_STICKER, OnPlaySticker)
ON_WM_RBUTTONUP()
ON_MESSAGE(UWM_LINE_J_RECEIVED, OnLineJReceived)
ON_MESSAGE(UWM_LINE_N_RECEIVED, OnLineNReceived)
ON_MESSAGE(UWM_ROOM_TEXT_RECEIVED, OnTextReceived)
ON_MESSAGE(UWM_ROOM_RSTICKER_RECEIVED, OnRichTextReceived)
ON_MESSAGE(UWM_ROOM_STICKER_RECEIVED, OnStickerReceived)
ON_MESSAGE(UWM_ROOM_AUDIO_RECEIVED, OnAudioReceived)
ON_MESSAGE(UWM_ROOM_VIDEO_RECEIVED, OnVideoReceived)
ON_MESSAGE(UWM_ROOM_MAP_RECEIVED, OnMapReceived)
ON_MESSAGE(UWM_ROOM_CONTACT_RECEIVED, OnContactReceived)
ON_MESSAGE(UWM_ROOM_IMAGE_RECEIVED, OnImageReceived)
ON_MESSAGE(UWM_ROOM_LINK_RECEIVED, OnLinkReceived)
ON_MESSAGE(UWM_ROOM_FILE_RECEIVED, OnFileReceived)
ON_MESSAGE(UWM_LINE_K_RECEIVED, OnLineKReceived)
ON_MESSAGE(UWM_ROOM_MEMBER_EXITED, OnMemberExited)
ON_MESSAGE(UWM_ROOM_MEMBER_JOINED, OnMemberJoined)
ON_MESSAGE(UWM_CAPTURE_DONE, OnCaptureDone)
ON_MESSAGE(UWM_CHAT_LEAVE, OnChatLeave)
ON_MESSAGE(UWM_SKIN_REFRESH, OnSkinRefresh)
ON_MESSAGE(UWM_ROOM_MEMBERS_UPDATED, OnMembersUpdated)
ON_MESSAGE(UWM_BLOCK_STATE, OnBlockState)
ON_MESSAGE(UWM_CHAT_INPUT_CHANGED, OnInputChanged)
ON_MESSAGE(UWM_CHAT_THUMBNAIL_MADE, OnThumbnailMade)
ON_WM_DESTROY()
ON_WM_SIZE()
ON_WM_ACTIVATE()
ON_BN_CLICKED(kChatSendButtonId, OnSend)
ON_NOTIFY(kBubbleNotifyRightUp, kBubbleListId, OnNotifyBubble)
ON_NOTIFY(kBubbleNotifyClick, kBubbleListId, OnNotifyBubble)
ON_COMMAND(ID_EDIT_COPY, OnEditCopy)
ON_COMMAND(ID_EDIT_SELECT_ALL, OnEditSelectAll)
ON_MESSAGE(UWM_PARTICIPANTS_TOGGLED, OnParticipantsToggled)
ON_MESSAGE(UWM_STICKER_INPUT_CANCEL, OnStickerInputCancel)
ON_MESSAGE(UWM_STICKER_READY, OnStickerReady)
ON_MESSAGE(UWM_BUBBLE_SCROLLED, OnBubbleScroll)
ON_MESSAGE(UWM_CHAT_RELAYOUT, OnChatRelayout)
ON_MESSAGE(UWM_CHAT_SETTINGS_CHANGED, OnChatSettingsChanged)
ON_MESSAGE(UWM_EMOTICON_PICKER_CLOSED, OnEmoticonPickerClosed)
ON_WM_DROPFILES()
ON_WM_GETMINMAXINFO()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_SHOWWINDOW()
ON_COMMAND(kChatQuickViewId, OnQuickViewClick)
ON_MESSAGE(UWM_INVITE_BUDDIES, OnInviteBuddies)
ON_MESSAGE(UWM_CLIPBOARD_SEND_ITEM, OnClipboardSendItem)
ON_MESSAGE(UWM_CLIPBOARD_CLOSED, OnClipboardClosed)
ON_WM_TIMER()
ON_WM_MOVING()
ON_WM_SIZING()
ON_WM_WINDOWPOSCHANGING()
ON_WM_ENTERSIZEMOVE()
ON_WM_EXITSIZEMOVE()
END_MESSAGE_MAP()

namespace {
// The input row and the tool strip below the list.
constexpr int kBottomBand = 65;
constexpr int kBelowList = 93;
constexpr int kToolStripHeight = 28;
constexpr int kQuickViewHeight = 30;
constexpr int kStickerSize = 58;
constexpr int kPanelCollapsed = 38;
constexpr int kPanelExpanded = 88;
constexpr int kPanelExpandedBit = 0x40;
constexpr int kSendButtonWidth = 56;
constexpr int kSendButtonHeight = 50;
constexpr int kMinTrackSize = 302;
constexpr int kInputHeight = 48;
constexpr UINT kLayoutFlags = SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER | SWP_SHOWWINDOW;
constexpr DWORD kInputStyle = WS_CHILD | WS_VSCROLL | ES_WANTRETURN | ES_MULTILINE;
// Korean is the language of the emoticon codes the bubbles recognise.
constexpr int kKoreanCodes = 1;

bool KeyHeld(int key) {
    return (::GetKeyState(key) & 0x8000) != 0;
}

bool IsLetterKey(WPARAM key, wchar_t letter) {
    return key == static_cast<WPARAM>(letter) || key == static_cast<WPARAM>(letter - L'A' + L'a');
}

bool HasWindow(const CWnd& wnd) {
    return wnd.GetSafeHwnd() != nullptr;
}
}  // namespace

void CChatDlg::ReleaseSharedTables() { CVorbelListCtrl::ReleaseSharedCaches(); }

CChatDlg::CChatDlg(tagChatRoomInfo* pRoomInfo, CWnd* pOwnerView, const std::wstring& roomId)
    : CBaseDlg(IDD_CHAT_DLG, pOwnerView, TRUE),
      m_bGroupRoom(pRoomInfo && pRoomInfo->isGroup != 0),
      m_strRoomId(roomId),
      m_pRoomInfo(pRoomInfo),
      m_pOwnerView(pOwnerView) {
    m_backgroundColor = Gdiplus::Color(0xFFFFFFFF);
    // The window's own transfers are link thumbnails: a burst of links fetches a few at a time.
    SetMaxRunning(kMaxThumbnailFetches);
}

CChatDlg::~CChatDlg() {
    // An answer to a server-list request must not reach a window that has gone.
    CSocketMDataHandler::GetInstance().CancelServerInfoRequests(this);
    // No session may outlive the window it reports to.
    StopTransfers();
}

void CChatDlg::DoDataExchange(CDataExchange*) {}

BOOL CChatDlg::OnInitDialog() {
    CBaseDlg::OnInitDialog();
    DragAcceptFiles(TRUE);
    ApplyTitleLook();
    GetRoomRegistry().SetChatWindow(m_strRoomId, m_hWnd);
    SetWindowText(BuildTitle());

    const CRect none(0, 0, 0, 0);
    if (!m_wndParticipant.Create(this, 0) || !m_wndQuickView.Create(this, kChatQuickViewId) ||
        !m_wndToolBox.Create(this, 0) || !m_wndInput.Create(kInputStyle, none, this, 0) ||
        !m_wndStickerInput.Create(nullptr, L"", WS_CHILD, none, this, 0))
        return -1;

    OnChatSettingsChanged(0, 0);

    m_btnSend.SetCaption(GetLangConfig().GetValue(L"lang.chatdialog.send", L""));
    m_btnSend.SetFontName(L"gulim");
    m_btnSend.SetFontSize(12);
    if (!m_btnSend.Create(m_btnSend.m_strCaption, WS_CHILD | WS_VISIBLE | BS_OWNERDRAW,
                          CRect(0, 0, kSendButtonWidth, kSendButtonHeight), this, kChatSendButtonId))
        return -1;
    // One picture for all four states; the button keeps copies.
    Gdiplus::Image* picture = CResManager::GetGlobalImage(L"chat.send.but");
    if (picture && picture->GetLastStatus() == Gdiplus::Ok && picture->GetWidth() > 0) {
        Gdiplus::Bitmap copy(static_cast<INT>(picture->GetWidth()), static_cast<INT>(picture->GetHeight()),
                             PixelFormat32bppARGB);
        {
            Gdiplus::Graphics g(&copy);
            g.DrawImage(picture, 0, 0, static_cast<INT>(picture->GetWidth()), static_cast<INT>(picture->GetHeight()));
        }
        m_btnSend.SetImages(&copy, &copy, &copy, &copy, 1, 0);
    }
    m_btnSend.SetBackColor(0xFFFFFFFF);
    m_btnSend.EnableWindow(FALSE);
    m_btnSend.ShowWindow(SW_HIDE);

    if (!m_wndBubbleList.Create(none, this))
        return -1;
    CVorbelListCtrl::s_margins = CRect(8, 0, 5, 5);
    m_wndBubbleList.SetAutoScroll(1);
    m_wndBubbleList.SetHoverTextSource(LinkHoverText);
    m_wndBubbleList.SetDefaultPicture(CBuddyMngr::GetInstance().LoadDefaultPhoto());

    CEmoticonMngr* emoticons = CEmoticonMngr::GetInstance();
    for (int i = 0; i < emoticons->GetCount(); ++i)
        CVorbelListCtrl::RegisterEmoticon(emoticons->GetEmoticonText(i, kKoreanCodes).c_str(),
                                          emoticons->GetEmoticonPath(i).c_str());

    if (m_pRoomInfo) {
        // A copy: showing a member may change the registry's list.
        const std::vector<NameNumberPair> members = m_pRoomInfo->members;
        for (const NameNumberPair& member : members)
            AddMember(member.number, member.name);
    }

    CMyInfo* me = CMyInfo::GetInstance();
    m_wndBubbleList.SetUserPicture(me->GetUserId(), me->GetPhoto(), me->GetName(), 0, 0, -1, -1);

    if (CWnd* main = AfxGetMainWnd())
        main->PostMessage(UWM_JUMPLIST_REFRESH, 0, 0);

    // The wrapper deletes itself with its window.
    auto* scroll = new CSkinScrollWnd;
    if (!scroll->WrapWindow(&m_wndBubbleList)) {
        delete scroll;
        return -1;
    }
    m_pSkinScroll = scroll;
    m_wndBubbleList.m_pSkinScroll = m_pSkinScroll;

    m_wndParticipant.SetRoomId(m_strRoomId);
    PostMessage(UWM_CHAT_RELAYOUT, 1, 0);
    return FALSE;
}

void CChatDlg::ApplyTitleLook() {
    if (CSkinMngr::GetInstance()->m_bUseSkinColor) {
        Gdiplus::Font main(L"Tahoma", 12, Gdiplus::FontStyleBold, Gdiplus::UnitPixel);
        Gdiplus::Font second(L"굴림", 9, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
        Gdiplus::Color mainColor(0xFF2C8BBF), secondColor(0xFF19FFFF);
        m_skinFrame.SetTitleText(L"Vorbel", &main, mainColor, &second, secondColor, L"");
    } else {
        m_skinFrame.SetTitleImage(CResManager::GetGlobalImage(L"title.img"));
    }
}

void CChatDlg::ApplyTitle(const CString& title) {
    SetWindowText(title);
    if (HasWindow(m_wndParticipant))
        m_wndParticipant.Invalidate(FALSE);
}

void CChatDlg::LayoutControls(int cx, int cy) {
    if (!HasWindow(m_wndParticipant) || !HasWindow(m_wndToolBox) || !HasWindow(m_wndInput) || !HasWindow(m_btnSend) ||
        !HasWindow(m_wndQuickView) || !HasWindow(m_wndStickerInput) || !m_pSkinScroll || !m_pSkinScroll->GetSafeHwnd())
        return;
    const int panel = (m_nParticipantState & kPanelExpandedBit) ? kPanelExpanded : kPanelCollapsed;
    const int quick = m_wndQuickView.GetText().IsEmpty() ? 0 : kQuickViewHeight;
    const int sticker = m_wndStickerInput.HasSticker() ? kStickerSize : 0;
    const int inputX = sticker ? 65 : 9;
    const int inputWidth = sticker ? cx - 132 : cx - 76;

    HDWP defer = ::BeginDeferWindowPos(7);
    defer = ::DeferWindowPos(defer, m_wndParticipant.m_hWnd, nullptr, 0, 0, cx, panel,
                             kLayoutFlags | SWP_NOMOVE | SWP_NOREDRAW);
    defer = ::DeferWindowPos(defer, m_pSkinScroll->m_hWnd, nullptr, 0, panel, cx, cy - quick - panel - kBelowList,
                             kLayoutFlags | SWP_NOREDRAW);
    defer =
        ::DeferWindowPos(defer, m_wndQuickView.m_hWnd, nullptr, 0, cy - quick - kBelowList, cx, quick, kLayoutFlags);
    defer =
        ::DeferWindowPos(defer, m_wndToolBox.m_hWnd, nullptr, 0, cy - kBelowList, cx, kToolStripHeight, kLayoutFlags);
    defer = ::DeferWindowPos(defer, m_wndStickerInput.m_hWnd, nullptr, 2, cy - 63, sticker, sticker, kLayoutFlags);
    defer =
        ::DeferWindowPos(defer, m_wndInput.m_hWnd, nullptr, inputX, cy - 57, inputWidth, kInputHeight, kLayoutFlags);
    defer = ::DeferWindowPos(defer, m_btnSend.m_hWnd, nullptr, cx - 62, cy - 58, kSendButtonWidth, kSendButtonHeight,
                             kLayoutFlags | SWP_NOSIZE);
    ::EndDeferWindowPos(defer);
    m_bLaidOut = 1;
}

void CChatDlg::Relayout() {
    CRect client;
    GetClientRect(&client);
    LayoutControls(client.Width(), client.Height());
    if (!client.IsRectEmpty()) {
        CRect band(client.left, client.bottom - kBottomBand, client.right, client.bottom);
        InvalidateRect(&band, FALSE);
    }
}

void CChatDlg::OnSize(UINT type, int cx, int cy) {
    CBaseDlg::OnSize(type, cx, cy);
    if (type != SIZE_MINIMIZED && m_bReadOnRestore && ::GetForegroundWindow() == m_hWnd)
        MarkRoomRead();
    LayoutControls(cx, cy);
    CRect client;
    GetClientRect(&client);
    if (!client.IsRectEmpty()) {
        CRect band(client.left, client.bottom - kBottomBand, client.right, client.bottom);
        InvalidateRect(&band, FALSE);
    }
}

void CChatDlg::OnGetMinMaxInfo(MINMAXINFO* pInfo) {
    pInfo->ptMaxPosition = CPoint(-1, -1);
    pInfo->ptMinTrackSize = CPoint(kMinTrackSize, kMinTrackSize);
    CRect work;
    m_skinFrame.GetMonitorWorkRect(&work);
    pInfo->ptMaxTrackSize = CPoint(work.Width() - 1, work.Height() - 1);
    CBaseDlg::OnGetMinMaxInfo(pInfo);
}

BOOL CChatDlg::OnEraseBkgnd(CDC* pDC) {
    // The children cover the client area; the window paints only what they leave.
    m_skinFrame.m_bPaintClient = FALSE;
    if (!m_bLaidOut) {
        CRect client;
        GetClientRect(&client);
        pDC->FillSolidRect(&client, RGB(255, 255, 255));
    }
    return TRUE;
}

void CChatDlg::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    if (client.IsRectEmpty())
        return;
    if (m_bLaidOut)
        client.top = client.bottom - kBottomBand;
    dc.FillSolidRect(&client, RGB(255, 255, 255));
}

void CChatDlg::OnActivate(UINT state, CWnd* pOther, BOOL minimized) {
    CBaseDlg::OnActivate(state, pOther, minimized);
    if (state == WA_INACTIVE) {
        m_bReadOnRestore = 0;
        if (!m_snapTargets.empty())
            m_snapTargets.clear();
        return;
    }
    m_hOwnerWnd = m_hWnd;
    RefreshSnapTargets();
    // A minimised window can become the active one when another window goes; nothing of it has been seen then,
    // until it is restored while still active (opening the room from the list does just that).
    if (minimized) {
        m_bReadOnRestore = 1;
        return;
    }
    MarkRoomRead();
}

void CChatDlg::MarkRoomRead() {
    m_bReadOnRestore = 0;
    KillTimer(kChatFlashTimer);
    FlashAlert(false);
    m_nUnread = 0;
    // The room keeps the time of its last message: seeing it is not a new message.
    if (IChatRoomList* list = GetRoomRegistry().GetChatList())
        list->SetRoomUnreadCount(m_strRoomId, 0);
    if (!m_bGroupRoom)
        CSocketMDataHandler::GetInstance().SendReadNotice(m_strRoomId);
    else if (!m_strPendingReadKey.empty())
        m_strPendingReadKey.clear();
}

void CChatDlg::OnWindowPosChanging(WINDOWPOS* pPos) {
    CBaseDlg::OnWindowPosChanging(pPos);
    if (HasWindow(m_dlgClipboard) && m_dlgClipboard.IsWindowVisible()) {
        // The docked clipboard dialog travels with the window; while it shows, nothing snaps.
        if (m_dlgClipboard.IsDocked() && pPos->cx > 0 && pPos->cy > 0) {
            CRect current;
            m_dlgClipboard.GetWindowRect(&current);
            UINT flags = SWP_NOACTIVATE;
            if (current.Height() == pPos->cy)
                flags |= SWP_NOSIZE;
            m_dlgClipboard.SetWindowPos(&CWnd::wndTop, pPos->x + pPos->cx, pPos->y, CClipboardDlg::kWidth, pPos->cy,
                                        flags);
        }
        return;
    }
    if (m_bSizing) {
        m_bSizing = 0;
        return;
    }
    // Only a move snaps. A resize by the window manager would otherwise become a move it does not know of, and the
    // window's picture would lie beside the frame it holds, leaving a strip at the edge unpainted.
    if (!(pPos->flags & SWP_NOSIZE)) {
        CRect current;
        GetWindowRect(&current);
        if (pPos->cx != current.Width() || pPos->cy != current.Height())
            return;
    }
    SnapWindowPos(pPos);
}

void CChatDlg::OnSizing(UINT side, LPRECT pRect) {
    CBaseDlg::OnSizing(side, pRect);
    m_bSizing = 1;
}

void CChatDlg::OnMoving(UINT side, LPRECT pRect) {
    CBaseDlg::OnMoving(side, pRect);
}

void CChatDlg::OnEnterSizeMove() {
    CBaseDlg::OnEnterSizeMove();
    if (HasWindow(m_dlgClipboard))
        m_dlgClipboard.HideClipboardTip();
}

void CChatDlg::OnExitSizeMove() {
    CBaseDlg::OnExitSizeMove();
    if (HasWindow(m_dlgClipboard) && m_dlgClipboard.IsWindowVisible())
        m_dlgClipboard.ShowClipboardTip();
}

void CChatDlg::OnShowWindow(BOOL show, UINT status) {
    CBaseDlg::OnShowWindow(show, status);
    m_bShown = show;
}

void CChatDlg::OnRButtonUp(UINT flags, CPoint point) {
    CBaseDlg::OnRButtonUp(flags, point);
}

void CChatDlg::GetMonitorRect(RECT* rect) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    HMONITOR monitor = ::MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST);
    if (monitor && ::GetMonitorInfoW(monitor, &info))
        *rect = info.rcMonitor;
    else
        ::GetWindowRect(::GetDesktopWindow(), rect);
    // A taskbar as wide as the monitor takes its height off the bottom, whichever edge it is on.
    if (HWND taskbar = ::FindWindowW(L"Shell_TrayWnd", nullptr)) {
        RECT bar{};
        ::GetWindowRect(taskbar, &bar);
        if (bar.left == rect->left && bar.right == rect->right)
            rect->bottom -= bar.bottom - bar.top;
    }
}

void CChatDlg::ToggleClipboardDialog() {
    if (!HasWindow(m_dlgClipboard)) {
        if (!m_dlgClipboard.Create(IDD_CLIPBOARD_DLG, this))
            return;
        m_dlgClipboard.ShowWindow(SW_HIDE);
    }
    const bool visible = m_dlgClipboard.IsWindowVisible() != FALSE;
    CRect window;
    GetWindowRect(&window);
    RECT monitor{};
    GetMonitorRect(&monitor);
    int x = window.right, y = window.top, height = window.Height();
    if (monitor.right < window.right + CClipboardDlg::kWidth) {
        m_dlgClipboard.m_bDocked = 0;
        x = monitor.right - 250;
        y = window.top + 100;
        height = kMinTrackSize;
    }
    m_dlgClipboard.SetWindowPos(nullptr, x, y, CClipboardDlg::kWidth, height,
                                SWP_NOZORDER | (visible ? SWP_HIDEWINDOW : SWP_SHOWWINDOW));
    if (visible)
        m_dlgClipboard.HideClipboardTip();
    else
        m_dlgClipboard.ShowClipboardTip();
}

void CChatDlg::ShowEmoticonPicker() {
    RECT monitor{};
    GetMonitorRect(&monitor);
    if (!HasWindow(m_wndEmoticon) && !m_wndEmoticon.Create(this))
        return;
    CRect window;
    GetWindowRect(&window);
    int x, y;
    if (monitor.right < window.right + CEmoticonWnd::kWidth && monitor.left > window.left - CEmoticonWnd::kWidth) {
        // No room on either side: over the window, above the tool strip.
        CRect strip;
        m_wndToolBox.GetWindowRect(&strip);
        y = strip.bottom - CEmoticonWnd::kHeight;
        x = 150;
    } else {
        y = window.bottom - CEmoticonWnd::kHeight;
        x = window.left - CEmoticonWnd::kHeight >= 0 ? window.left - CEmoticonWnd::kWidth : window.right;
    }
    m_wndEmoticon.SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
    m_wndEmoticon.SetFocus();
}

LRESULT CChatDlg::OnEmoticonPickerClosed(WPARAM, LPARAM) {
    if (HasWindow(m_wndEmoticon))
        m_wndEmoticon.DestroyWindow();
    return 0;
}

LRESULT CChatDlg::OnClipboardClosed(WPARAM, LPARAM) {
    return 0;
}

LRESULT CChatDlg::OnParticipantsToggled(WPARAM wParam, LPARAM) {
    m_nParticipantState = wParam ? 64 : 128;
    Relayout();
    return 0;
}

LRESULT CChatDlg::OnChatRelayout(WPARAM wParam, LPARAM) {
    Relayout();
    if (wParam && HasWindow(m_wndInput))
        m_wndInput.SetFocus();
    return 0;
}

LRESULT CChatDlg::OnChatSettingsChanged(WPARAM, LPARAM) {
    m_chatFormat = CUserSetting::GetInstance()->m_chatFormat;
    m_chatFont.DeleteObject();
    // The box shows the chat face and size; bold and slant stay with the bubbles.
    LOGFONTW font{};
    font.lfHeight = -(m_chatFormat.yHeight / 20);
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfOutPrecision = 0;
    font.lfQuality = CLEARTYPE_NATURAL_QUALITY;
    wcsncpy(font.lfFaceName, m_chatFormat.szFaceName, LF_FACESIZE - 1);
    m_chatFont.CreateFontIndirect(&font);
    if (HasWindow(m_wndInput))
        m_wndInput.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_chatFont.GetSafeHandle()), TRUE);
    return 0;
}

LRESULT CChatDlg::OnSkinRefresh(WPARAM, LPARAM) {
    ApplyTitleLook();
    m_skinFrame.ApplyWindowRegion();
    m_skinFrame.PaintFrame();
    if (HasWindow(m_wndParticipant)) {
        m_wndParticipant.RefreshButtons();
        m_wndParticipant.Invalidate(TRUE);
    }
    if (HasWindow(m_wndToolBox)) {
        m_wndToolBox.RefreshButtons();
        m_wndToolBox.Invalidate(TRUE);
    }
    if (HasWindow(m_wndBubbleList))
        m_wndBubbleList.Invalidate(TRUE);
    if (m_pSkinScroll && m_pSkinScroll->GetSafeHwnd())
        m_pSkinScroll->Invalidate(TRUE);
    return 0;
}

void CChatDlg::OnTimer(UINT_PTR id) {
    if (id == kChatFlashTimer) {
        FlashAlert(true);
    } else if (id == kChatUploadServerTimer || id == kChatDownloadServerTimer) {
        OnServerWaitOver(id);
    } else if (id == kChatCaptureTimer && !IsWindowVisible()) {
        KillTimer(kChatCaptureTimer);
        ShowCaptureOverlay();
    }
    CBaseDlg::OnTimer(id);
}

void CChatDlg::OnEditCopy() {
    if (HasWindow(m_wndBubbleList))
        m_wndBubbleList.CopySelection();
}

void CChatDlg::OnEditSelectAll() {
    if (HasWindow(m_wndBubbleList))
        m_wndBubbleList.SelectAll();
}

void CChatDlg::HideToOwner() {
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    GetWindowPlacement(&placement);
    ChatWindowRect = placement.rcNormalPosition;
    if (m_pOwnerView && m_pOwnerView->GetSafeHwnd())
        m_pOwnerView->PostMessage(UWM_CHAT_WINDOW_RECT, reinterpret_cast<WPARAM>(&ChatWindowRect), 0);
    if (HasWindow(m_dlgClipboard)) {
        m_dlgClipboard.ShowWindow(SW_HIDE);
        m_dlgClipboard.HideClipboardTip();
    }
    ShowWindow(SW_HIDE);
}

BOOL CChatDlg::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->message == WM_KEYDOWN) {
        const HWND focus = ::GetFocus();
        const bool ctrl = KeyHeld(VK_CONTROL);
        const WPARAM key = pMsg->wParam;
        if (HasWindow(m_wndInput) && focus == m_wndInput.m_hWnd) {
            if (ctrl) {
                if (IsLetterKey(key, L'C')) {
                    m_wndInput.Copy();
                    return TRUE;
                }
                if (IsLetterKey(key, L'X')) {
                    m_wndInput.Cut();
                    return TRUE;
                }
                if (IsLetterKey(key, L'A')) {
                    m_wndInput.SelectAll();
                    return TRUE;
                }
                if (IsLetterKey(key, L'V')) {
                    m_wndInput.Paste();
                    return TRUE;
                }
            } else if (key == VK_RETURN && !KeyHeld(VK_LSHIFT)) {
                // Only the left Shift key makes a line break; Enter with the right one sends.
                OnSend();
                return TRUE;
            }
        } else if (HasWindow(m_wndBubbleList) && focus == m_wndBubbleList.m_hWnd && ctrl) {
            if (IsLetterKey(key, L'C')) {
                m_wndBubbleList.CopySelection();
                return TRUE;
            }
            if (IsLetterKey(key, L'A')) {
                m_wndBubbleList.SelectAll();
                return TRUE;
            }
        }
        if (key == VK_ESCAPE) {
            HideToOwner();
            return TRUE;
        }
        if (key == VK_RETURN && !(HasWindow(m_wndInput) && pMsg->hwnd == m_wndInput.m_hWnd))
            return TRUE;
        if (ctrl && IsLetterKey(key, L'B')) {
            StartCapture();
            return TRUE;
        }
    } else if (pMsg->message == WM_CLOSE && pMsg->hwnd == m_hWnd) {
        HideToOwner();
    }
    return CBaseDlg::PreTranslateMessage(pMsg);
}

void CChatDlg::OnCancel() {
    // Closing only hides the window: the room keeps it for its next message.
    if (IsWindowVisible())
        HideToOwner();
}

void CChatDlg::OnOK() {}

void CChatDlg::OnDestroy() {
    CBaseDlg::OnDestroy();
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    GetWindowPlacement(&placement);
    ChatWindowRect = placement.rcNormalPosition;
    if (m_bShown && m_pOwnerView && m_pOwnerView->GetSafeHwnd())
        m_pOwnerView->SendMessage(UWM_CHAT_WINDOW_RECT, reinterpret_cast<WPARAM>(&ChatWindowRect), 1);
    if (m_pCaptureWnd) {
        if (m_pCaptureWnd->GetSafeHwnd())
            m_pCaptureWnd->DestroyWindow();
        delete m_pCaptureWnd;
        m_pCaptureWnd = nullptr;
    }
    // A capture this window started never ends now: the main window it hid comes back.
    if (m_bCapturing) {
        m_bCapturing = 0;
        CWnd* mainWnd = AfxGetMainWnd();
        if (m_bMainWasShown && mainWnd && ::IsWindow(mainWnd->GetSafeHwnd()))
            mainWnd->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
    }
    if (HasWindow(m_dlgClipboard))
        m_dlgClipboard.DestroyWindow();
    if (HasWindow(m_btnSend))
        m_btnSend.DestroyWindow();
    if (HasWindow(m_wndStickerInput))
        m_wndStickerInput.DestroyWindow();
    if (HasWindow(m_wndEmoticon))
        m_wndEmoticon.DestroyWindow();
    m_chatFont.DeleteObject();
    StopStickerPlayer();
    if (m_pSkinScroll) {
        m_wndBubbleList.m_pSkinScroll = nullptr;
        CSkinScrollWnd* scroll = m_pSkinScroll;
        m_pSkinScroll = nullptr;
        if (scroll->GetSafeHwnd())
            scroll->DestroyWindow();
    }
    CChatRoomMngr& rooms = GetRoomRegistry();
    if (rooms.GetChatWindow(m_strRoomId) == m_hWnd)
        rooms.SetChatWindow(m_strRoomId, nullptr);
    // Unregistered first, so no new notice comes after the queue has been emptied.
    DiscardQueuedNotices();
}

void CChatDlg::DiscardQueuedNotices() {
    m_thumbnailMaker.Close();
    platform::DiscardQueued(m_hWnd, UWM_CHAT_THUMBNAIL_MADE,
                            [](const MSG& msg) { delete reinterpret_cast<tagThumbnailMade*>(msg.wParam); });
    platform::DiscardQueued(m_hWnd, UWM_ROOM_MEMBERS_UPDATED,
                            [](const MSG& msg) { delete reinterpret_cast<tagBuddyChangeNotice*>(msg.lParam); });
    platform::DiscardQueued(m_hWnd, UWM_BLOCK_STATE,
                            [](const MSG& msg) { delete reinterpret_cast<std::wstring*>(msg.lParam); });
    platform::DiscardQueued(m_hWnd, UWM_CHAT_PLAY_STICKER,
                            [](const MSG& msg) { delete reinterpret_cast<std::wstring*>(msg.wParam); });
}

void CChatDlg::PostNcDestroy() {
    delete this;
    // A room's bubbles were most of what it held: their pages go back to the system.
    platform::ReturnFreedMemorySoon();
}

void CChatDlg::ShowContentNotice(const tagMessageHeader*) {
    // The room list shows that something arrived and counts what arrived while the window was not in front.
    const bool seen = IsWindowVisible() && !IsIconic() && ::GetForegroundWindow() == m_hWnd;
    m_nUnread = seen ? 0 : m_nUnread + 1;
    GetRoomRegistry().UpdateChatListEntry(m_strRoomId, L"…", m_nUnread);
}
