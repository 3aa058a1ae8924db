#include "chat/CaptureWnd.h"

#include "chat/ChatMessages.h"

IMPLEMENT_DYNAMIC(CCaptureWnd, CWnd)

BEGIN_MESSAGE_MAP(CCaptureWnd, CWnd)
ON_WM_PAINT()
ON_WM_KEYDOWN()
END_MESSAGE_MAP()

CCaptureWnd::~CCaptureWnd() {
    if (GetSafeHwnd())
        DestroyWindow();
}

BOOL CCaptureWnd::Create(CWnd* parent) {
    m_pNotify = parent;
    if (!CreateEx(WS_EX_TOPMOST, AfxRegisterWndClass(0), L"Vorbel Capture Window", WS_POPUP | WS_VISIBLE,
                  CRect(0, 0, 0, 0), parent, 0))
        return FALSE;
    const int cx = ::GetSystemMetrics(SM_CXSCREEN), cy = ::GetSystemMetrics(SM_CYSCREEN);
    SetWindowPos(&CWnd::wndTopMost, 0, 0, cx, cy, SWP_SHOWWINDOW);
    SetFocus();
    return TRUE;
}

void CCaptureWnd::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, RGB(0, 0, 0));
}

void CCaptureWnd::OnKeyDown(UINT key, UINT repeat, UINT flags) {
    // Esc cancels the capture.
    if (key == VK_ESCAPE) {
        ShowWindow(SW_HIDE);
        if (m_pNotify && m_pNotify->GetSafeHwnd())
            m_pNotify->PostMessage(UWM_CAPTURE_DONE, 2, 0);
        return;
    }
    CWnd::OnKeyDown(key, repeat, flags);
}
