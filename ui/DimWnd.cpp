#include "ui/DimWnd.h"

#include "core/WindowUtils.h"
#include "platform/windows/Dwm.h"
#include "ui/SkinMngr.h"

CDimWnd* CDimWnd::s_pCurrent = nullptr;
HWND CDimWnd::s_hCovered = nullptr;
WNDPROC CDimWnd::s_pfnCoveredProc = nullptr;

IMPLEMENT_DYNCREATE(CDimWnd, CFrameWnd)

BEGIN_MESSAGE_MAP(CDimWnd, CFrameWnd)
ON_WM_ERASEBKGND()
ON_WM_PAINT()
END_MESSAGE_MAP()

CDimWnd* CDimWnd::ShowDim() {
    if (s_pCurrent)
        return nullptr;
    CWnd* main = AfxGetMainWnd();
    if (!main || !::IsWindow(main->m_hWnd))
        return nullptr;
    ForceForegroundWindow(main->m_hWnd);
    // Without composition the overlay's alpha has no effect: it would black the main window out instead of
    // dimming it, so the main window is left as it is.
    BOOL composed = TRUE;
    if (::DwmIsCompositionEnabled(&composed) == S_OK && !composed)
        return nullptr;

    CRect rect;
    main->GetWindowRect(&rect);
    rect.left -= 2;
    rect.top -= 2;
    rect.right += 7;
    rect.bottom += 7;
    auto* dim = new CDimWnd();
    dim->m_rcCreated = rect;
    if (!dim->Create(nullptr, L"", WS_POPUP, rect, main, nullptr, WS_EX_LAYERED | WS_EX_TOOLWINDOW)) {
        // A frame that failed to be created has no window that would delete it.
        if (!dim->m_hWnd)
            delete dim;
        return nullptr;
    }
    dim->SetLayeredWindowAttributes(0, 150, LWA_ALPHA);
    dim->ShowWindow(SW_SHOWNOACTIVATE);

    s_pCurrent = dim;
    s_hCovered = main->m_hWnd;
    s_pfnCoveredProc = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(s_hCovered, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CDimWnd::CoveredWindowProc)));
    return dim;
}

// The overlay deletes itself with its window; the covered window gets its own procedure back.
CDimWnd::~CDimWnd() {
    if (s_pCurrent != this)
        return;
    s_pCurrent = nullptr;
    if (s_hCovered && ::IsWindow(s_hCovered) && s_pfnCoveredProc) {
        ::SetWindowLongPtrW(s_hCovered, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(s_pfnCoveredProc));
    }
    s_hCovered = nullptr;
    s_pfnCoveredProc = nullptr;
}

LRESULT CDimWnd::CoveredWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    const WNDPROC previous = s_pfnCoveredProc;
    if ((message == WM_MOVE || message == WM_SIZE || message == WM_EXITSIZEMOVE) && s_pCurrent && s_pCurrent->m_hWnd) {
        CRect rect;
        ::GetWindowRect(hwnd, &rect);
        rect.right += 1;
        rect.bottom += 1;
        s_pCurrent->MoveWindow(&rect, TRUE);
    }
    if (!previous)
        return ::DefWindowProcW(hwnd, message, wParam, lParam);
    return ::CallWindowProcW(previous, hwnd, message, wParam, lParam);
}

BOOL CDimWnd::OnEraseBkgnd(CDC*) {
    return TRUE;
}

void CDimWnd::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    const int corner = CSkinMngr::GetInstance()->m_bUseSkinColor ? 3 : 11;
    // Set without a redraw: this is the paint, and a redraw would ask for another one.
    HRGN region = ::CreateRoundRectRgn(2, 2, client.Width() - 2, client.Height() - 2, corner, corner);
    SetWindowRgn(region, FALSE);
    CRect clip;
    dc.GetClipBox(&clip);
    CGdiObject* previous = dc.SelectStockObject(BLACK_BRUSH);
    dc.PatBlt(clip.left, clip.top, clip.Width(), clip.Height(), PATCOPY);
    if (previous)
        dc.SelectObject(previous);
}
