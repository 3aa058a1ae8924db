#include "chat/ClipboardDlg.h"

#include <cstdlib>

#include "chat/ChatMessages.h"
#include "chat/ClipboardHistory.h"
#include "core/Config.h"
#include "res/Resource.h"
#include "ui/MemDC.h"
#include "ui/ResManager.h"
#include "ui/SkinScrollWnd.h"
#include "ui/UiMessages.h"

IMPLEMENT_DYNAMIC(CClipboardDlg, CBaseDlg)

BEGIN_MESSAGE_MAP(CClipboardDlg, CBaseDlg)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_CLOSE()
ON_WM_DESTROY()
ON_WM_SIZE()
ON_WM_GETMINMAXINFO()
ON_WM_MOUSEWHEEL()
ON_WM_MOVING()
ON_MESSAGE(UWM_CLIPBOARD_CHANGED, OnClipboardChanged)
ON_MESSAGE(UWM_CLIPBOARD_SEND_ITEM, OnClipboardSendItem)
ON_MESSAGE(UWM_INFOTIP_CLICKED, OnInfoTipDone)
ON_MESSAGE(UWM_INFOTIP_CLOSED, OnInfoTipDone)
ON_MESSAGE(UWM_INFOTIP_RIGHT_CLOSED, OnInfoTipDone)
END_MESSAGE_MAP()

namespace {
const wchar_t kTipKey[] = L"chat.clipboard";
constexpr int kInset = 2;
constexpr int kDockSnap = 5;
}  // namespace

CClipboardDlg::CClipboardDlg() : CBaseDlg(IDD_CLIPBOARD_DLG, nullptr, TRUE) {
    m_backgroundColor = Gdiplus::Color(0xFFFFFFFF);
}

CClipboardDlg::~CClipboardDlg() {
    if (GetSafeHwnd())
        DestroyWindow();
}

BOOL CClipboardDlg::OnInitDialog() {
    CBaseDlg::OnInitDialog();
    m_skinFrame.HideSlider();
    m_skinFrame.m_bResizable = false;
    Gdiplus::Color main(0xFF2F2F31), second(0xFF19FFFF);
    {
        Gdiplus::Font secondFont(L"굴림", 9, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
        m_skinFrame.SetTitleText(L"클립보드", CResManager::GetGlobalGdipFont(L"dotum.11"), main, &secondFont, second,
                                 L"");
    }
    if (!m_wndList.Create(this))
        return FALSE;
    m_wndList.m_pOwnerDlg = this;
    // The wrapper deletes itself with the list's window.
    auto* scroll = new CSkinScrollWnd;
    if (scroll->WrapWindow(&m_wndList)) {
        m_pScrollHost = scroll;
        m_wndList.m_pScrollHost = scroll;
        CRect window;
        GetWindowRect(&window);
        scroll->SetWindowPos(nullptr, kInset, kInset, window.Width() - 2 * kInset, window.Height() - 2 * kInset,
                             SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
        delete scroll;
    }
    m_wndList.RecalcLayout();
    CClipboardHistory::GetInstance()->RegisterDialog(this);
    m_tip.m_bkColor = 0xFFFFFF;
    m_tip.m_textColor = 0x292929;
    m_tip.m_frameColor = 0xEEEDEB;
    m_tip.m_borderColor = 0x969696;
    m_tip.m_bSideTail = 0;
    m_tip.CreateTip(this);
    m_bInitialized = 1;
    return TRUE;
}

void CClipboardDlg::OnDestroy() {
    CBaseDlg::OnDestroy();
    if (m_tip.GetSafeHwnd())
        m_tip.DestroyWindow();
    CClipboardHistory::GetInstance()->UnregisterDialog(this);
    m_pScrollHost = nullptr;
    m_wndList.m_pScrollHost = nullptr;
    m_bInitialized = 0;
}

bool CClipboardDlg::IsDocked() {
    if (m_bDocked)
        return true;
    CWnd* parent = GetParent();
    if (!GetSafeHwnd() || !parent || !parent->GetSafeHwnd())
        return false;
    CRect mine, chat;
    GetWindowRect(&mine);
    parent->GetWindowRect(&chat);
    m_bDocked = std::abs(mine.left - chat.right) <= 4 && std::abs(mine.top - chat.top) <= 4;
    return false;
}

void CClipboardDlg::ShowClipboardTip() {
    if (!GetTooltipConfig().GetValue(kTipKey, L"").IsEmpty() || !m_tip.GetSafeHwnd())
        return;
    CRect anchor;
    GetWindowRect(&anchor);
    anchor.top += ::GetSystemMetrics(SM_CYCAPTION);
    anchor.bottom = anchor.top;
    CConfig& lang = GetLangConfig();
    CString text;
    text.Format(L"%s\r\n%s\r\n%s\r\n%s", lang.GetValue(L"lang.chatdialog.clipboardTooltip.msg1", L"").GetString(),
                lang.GetValue(L"lang.chatdialog.clipboardTooltip.msg2", L"").GetString(),
                lang.GetValue(L"lang.chatdialog.clipboardTooltip.msg3", L"").GetString(),
                lang.GetValue(L"lang.chatdialog.clipboardTooltip.msg4", L"").GetString());
    const int placement = 9, closeBox = 0, rounded = 0;
    m_tip.ShowAboveRect(0, text, &anchor, &placement, &closeBox, &rounded);
}

void CClipboardDlg::HideClipboardTip() {
    if (m_tip.GetSafeHwnd() && m_tip.IsWindowVisible())
        m_tip.ShowWindow(SW_HIDE);
}

LRESULT CClipboardDlg::OnInfoTipDone(WPARAM, LPARAM) {
    CConfig& tips = GetTooltipConfig();
    if (tips.GetValue(kTipKey, L"").IsEmpty())
        tips.SetValue(kTipKey, L"1");
    return 0;
}

void CClipboardDlg::OnCancel() {
    ShowWindow(SW_HIDE);
}

void CClipboardDlg::OnOK() {}

void CClipboardDlg::OnClose() {
    HideClipboardTip();
    OnCancel();
    if (CWnd* parent = GetParent())
        parent->PostMessage(UWM_CLIPBOARD_CLOSED, 0, 0);
}

BOOL CClipboardDlg::OnEraseBkgnd(CDC*) {
    return TRUE;
}

void CClipboardDlg::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    if (client.IsRectEmpty())
        return;
    VORBEL::CMemDC mem(&dc, &client);
    Gdiplus::Graphics g(mem.GetSafeHdc());
    DrawBackground(&g);
}

void CClipboardDlg::OnSize(UINT type, int cx, int cy) {
    CBaseDlg::OnSize(type, cx, cy);
    if (m_pScrollHost && m_pScrollHost->GetSafeHwnd())
        m_pScrollHost->SetWindowPos(nullptr, kInset, kInset, cx - 2 * kInset, cy - 2 * kInset,
                                    SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER | SWP_SHOWWINDOW);
}

void CClipboardDlg::OnGetMinMaxInfo(MINMAXINFO* pInfo) {
    CBaseDlg::OnGetMinMaxInfo(pInfo);
    // Only the width is fixed here. The frame has no sizing border, so the user cannot change the height; fixing
    // it to the chat window's would stop the chat window from carrying the dialog along at its new height, since
    // the chat window places it before its own size has changed.
    pInfo->ptMinTrackSize.x = pInfo->ptMaxTrackSize.x = kWidth;
}

BOOL CClipboardDlg::OnMouseWheel(UINT flags, short delta, CPoint point) {
    if (m_wndList.GetSafeHwnd())
        m_wndList.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(flags, static_cast<WORD>(delta)), MAKELPARAM(point.x, point.y));
    return CBaseDlg::OnMouseWheel(flags, delta, point);
}

void CClipboardDlg::OnMoving(UINT side, LPRECT pRect) {
    CBaseDlg::OnMoving(side, pRect);
    CWnd* parent = GetParent();
    if (!parent || !parent->GetSafeHwnd())
        return;
    CRect chat;
    parent->GetWindowRect(&chat);
    if (std::abs(pRect->left - chat.right) < kDockSnap && std::abs(pRect->top - chat.top) < kDockSnap) {
        const int width = pRect->right - pRect->left, height = pRect->bottom - pRect->top;
        pRect->left = chat.right;
        pRect->top = chat.top;
        pRect->right = pRect->left + width;
        pRect->bottom = pRect->top + height;
        m_bDocked = 1;
    } else {
        m_bDocked = 0;
    }
}

LRESULT CClipboardDlg::OnClipboardChanged(WPARAM, LPARAM) {
    m_wndList.RecalcLayout();
    return 0;
}

LRESULT CClipboardDlg::OnClipboardSendItem(WPARAM wParam, LPARAM) {
    if (CWnd* parent = GetParent())
        parent->PostMessage(UWM_CLIPBOARD_SEND_ITEM, wParam, 0);
    return 0;
}
