#include "chat/EmoticonWnd.h"

#include "chat/ChatMessages.h"

IMPLEMENT_DYNAMIC(CEmoticonWnd, CWnd)

BEGIN_MESSAGE_MAP(CEmoticonWnd, CWnd)
ON_WM_PAINT()
ON_WM_KEYDOWN()
END_MESSAGE_MAP()

CEmoticonWnd::~CEmoticonWnd() {
    if (GetSafeHwnd())
        DestroyWindow();
}

BOOL CEmoticonWnd::Create(CWnd* owner) {
    LPCTSTR className =
        AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, nullptr, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    return CreateEx(WS_EX_TOOLWINDOW, className, L"EmoticonWnd", WS_POPUP | WS_BORDER, 5, 5, kWidth, kHeight,
                    owner ? owner->GetSafeHwnd() : nullptr, nullptr);
}

void CEmoticonWnd::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, RGB(255, 255, 255));
}

void CEmoticonWnd::OnKeyDown(UINT key, UINT repeat, UINT flags) {
    // Esc closes the picker through its owner, which destroys the window.
    if (key == VK_ESCAPE) {
        if (CWnd* owner = GetOwner())
            owner->PostMessage(UWM_EMOTICON_PICKER_CLOSED, 0, 0);
        return;
    }
    CWnd::OnKeyDown(key, repeat, flags);
}
