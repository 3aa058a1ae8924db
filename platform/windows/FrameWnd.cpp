/*
 * Builds frame windows from a single resource id and carries the main frame's place over to its
 * next creation. LoadFrame gathers title, menu and icon under that id and passes through Create to
 * CreateEx, while PreCreateWindow adjusts the creation data. On the way down, OnDestroy saves the
 * placement and releases the menu, and PostNcDestroy then deletes the object, so no pointer to a
 * frame may be used once its window is gone.
 */
#include "platform/windows/FrameWnd.h"

#include "platform/windows/Menu.h"
#include "platform/system/Profile.h"
#include "platform/windows/Resources.h"
#include "platform/windows/WinThread.h"

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)
IMPLEMENT_DYNCREATE(CFrameWndEx, CFrameWnd)

const CRect CFrameWnd::rectDefault(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0);

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_CLOSE()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CFrameWndEx, CFrameWnd)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

BOOL CFrameWndEx::PreCreateWindow(CREATESTRUCT& cs) {
    if (!CFrameWnd::PreCreateWindow(cs)) return FALSE;
    // The main frame comes back where the user left it.
    RECT stored;
    int flags = 0, show = 0;
    // An empty or inverted stored rectangle is ignored, which leaves the caller's position and
    // size in force. A stored 100, 50, 900, 650 gives a frame at 100, 50 that is 800 wide and 600
    // high.
    if (!(cs.style & WS_CHILD) && platform::LoadWindowPlacement(stored, flags, show) && stored.right > stored.left &&
        stored.bottom > stored.top) {
        cs.x = stored.left;
        cs.y = stored.top;
        cs.cx = stored.right - stored.left;
        cs.cy = stored.bottom - stored.top;
    }
    return TRUE;
}

void CFrameWndEx::OnDestroy() {
    // Other frames must not overwrite the main frame's stored place.
    if (AfxGetMainWnd() == this) {
        WINDOWPLACEMENT placement{};
        if (GetWindowPlacement(&placement)) {
            // rcNormalPosition is the restored rectangle, so a frame closed while maximised still
            // keeps its normal size. A hidden frame is recorded as shown normally.
            platform::StoreWindowPlacement(placement.rcNormalPosition, static_cast<int>(placement.flags),
                                           static_cast<int>(placement.showCmd == SW_HIDE ? SW_SHOWNORMAL
                                                                                        : placement.showCmd));
        }
    }
    CFrameWnd::OnDestroy();
}

CFrameWnd::CFrameWnd() = default;
CFrameWnd::~CFrameWnd() = default;
CFrameWndEx::CFrameWndEx() = default;
CFrameWndEx::~CFrameWndEx() = default;

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs) {
    if (!cs.lpszClass) {
        // A class brush given as a system colour is its index plus one, so that index 0 differs
        // from a null brush.
        cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW),
                                           reinterpret_cast<HBRUSH>(static_cast<ULONG_PTR>(COLOR_WINDOW + 1)));
    }
    // The framework's title bits are not window styles.
    cs.style &= ~(FWS_ADDTOTITLE | FWS_PREFIXTITLE | FWS_SNAPTOBARS);
    cs.dwExStyle |= WS_EX_CLIENTEDGE;
    return TRUE;
}

BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD style, CWnd* parent, CCreateContext* context) {
    m_nIDHelp = nIDResource;
    std::wstring title;
    platform::LoadResourceString(nIDResource, title);
    // A resource title may carry the document parts after a newline; the frame shows the first part.
    if (auto newline = title.find(L'\n'); newline != std::wstring::npos) title.resize(newline);
    m_strTitle = title.c_str();
    LPCTSTR menuName = platform::FindMenuTemplate(nIDResource) ? MAKEINTRESOURCEW(nIDResource) : nullptr;
    if (!Create(nullptr, m_strTitle, style, rectDefault, parent, menuName, 0, context)) return FALSE;
    if (HICON icon = platform::LoadResourceIcon(nIDResource)) {
        SetIcon(icon, TRUE);
        SetIcon(icon, FALSE);
    }
    // Tests the caller's own style value, since PreCreateWindow strips this bit from the creation
    // data.
    if (style & FWS_ADDTOTITLE) OnUpdateFrameTitle(TRUE);
    return TRUE;
}

BOOL CFrameWnd::Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                       LPCTSTR menuName, DWORD exStyle, CCreateContext*) {
    HMENU menu = nullptr;
    if (menuName) {
        menu = ::LoadMenuW(nullptr, menuName);
        // Kept so that OnDestroy can destroy the menu.
        m_hMenuDefault = menu;
    }
    // The left edge alone decides. For rectDefault, right - left would subtract CW_USEDEFAULT from
    // 0 and overflow, so all four values become CW_USEDEFAULT instead.
    bool defaultPlace = rect.left == CW_USEDEFAULT;
    int x = defaultPlace ? CW_USEDEFAULT : rect.left;
    int y = defaultPlace ? CW_USEDEFAULT : rect.top;
    int w = defaultPlace ? CW_USEDEFAULT : rect.right - rect.left;
    int h = defaultPlace ? CW_USEDEFAULT : rect.bottom - rect.top;
    return CreateEx(exStyle, className, windowName, style, x, y, w, h, parent ? parent->m_hWnd : nullptr, menu,
                    nullptr);
}

void CFrameWnd::OnUpdateFrameTitle(BOOL) { SetWindowText(m_strTitle); }

int CFrameWnd::OnCreate(LPCREATESTRUCT cs) { return CWnd::OnCreate(cs); }

void CFrameWnd::OnClose() {
    // Closing the main frame ends the program; any other frame just goes.
    DestroyWindow();
}

void CFrameWnd::OnDestroy() {
    // The resource menu loaded for the frame goes with it.
    if (m_hMenuDefault) {
        ::DestroyMenu(m_hMenuDefault);
        m_hMenuDefault = nullptr;
    }
    CWnd::OnDestroy();
}

// Frame windows are created with new and go with their window.
void CFrameWnd::PostNcDestroy() { delete this; }

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) {
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    // Commands the frame does not take go to the application object.
    if (CWinApp* app = AfxGetApp(); app && app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    return FALSE;
}

void CFrameWnd::RecalcLayout(BOOL) {}

void CFrameWnd::ActivateFrame(int cmdShow) {
    // -1 leaves the choice to the frame: a minimised one is restored, while SW_SHOW keeps a
    // maximised one maximised.
    if (cmdShow == -1) cmdShow = IsIconic() ? SW_RESTORE : SW_SHOW;
    ShowWindow(cmdShow);
    BringWindowToTop();
}
