#include "chat/ClipboardDlg.h"

#include <cstdlib>

#include "chat/ChatMessages.h"
#include "res/Resource.h"
#include "ui/MemDC.h"

IMPLEMENT_DYNAMIC(CClipboardDlg, CBaseDlg)

BEGIN_MESSAGE_MAP(CClipboardDlg, CBaseDlg)
ON_WM_PAINT()
ON_WM_CLOSE()
END_MESSAGE_MAP()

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
    return TRUE;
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

void CClipboardDlg::ShowClipboardTip() {}

void CClipboardDlg::HideClipboardTip() {}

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
