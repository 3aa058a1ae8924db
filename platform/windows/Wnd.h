// CWnd: the framework's window object. It owns (or wraps) one HWND, routes the window's messages through its
// message map, and offers the window functions as members.
#pragma once

#include "platform/base/Geometry.h"
#include "platform/windows/MessageMap.h"
#include "platform/base/String.h"
#include "platform/windows/WinUser.h"

// Wraps a native window handle in an object, so that window calls become members and window
// messages become virtual calls and handler methods. A message enters at AfxWndProc and goes to
// WindowProc, which offers it to OnWndMsg for the message map; what no handler takes falls to
// DefWindowProc and the procedure kept in m_pfnSuper. The shared state is m_hWnd: creation, Attach
// or subclassing must fill it before the members have a window to act on, and Detach or
// destruction empties it. The hook set by AfxHookWindowCreate ties handle to object early enough
// for messages sent during creation to reach the object.
class CDC;
class CFont;
class CMenu;
class CScrollBar;
class CRgn;
class CDataExchange;
struct CCreateContext;

class CWnd : public CCmdTarget {
    DECLARE_DYNCREATE(CWnd)
public:
    CWnd();
    explicit CWnd(HWND hwnd);
    ~CWnd() override;

    // Null while the object has no window. It is public, but assigning it directly bypasses the
    // handle map, so FromHandle would not find this object; use Attach and Detach instead.
    HWND m_hWnd = nullptr;
    // These constants stand for the special z-order positions of SetWindowPos, which takes a CWnd
    // pointer where the system call takes a handle. They are not real windows, so other members
    // should not be called on them.
    static const CWnd wndTop;
    static const CWnd wndBottom;
    static const CWnd wndTopMost;
    static const CWnd wndNoTopMost;

    // Reads the member directly, so the object itself must exist; an object without a window gives
    // null.
    HWND GetSafeHwnd() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }  // NOLINT
    // Compares handles, not object addresses: two objects wrapping the same window are equal, and
    // so are two objects that have no window.
    bool operator==(const CWnd& other) const { return m_hWnd == other.m_hWnd; }
    bool operator!=(const CWnd& other) const { return m_hWnd != other.m_hWnd; }

    // ---- Handle map ----
    static CWnd* FromHandle(HWND hwnd);
    // Finds just objects that were explicitly attached to the handle and gives null for others,
    // whereas FromHandle makes a temporary wrapper. Pointers to temporary wrappers must not be
    // stored, as they are discarded at idle time.
    static CWnd* FromHandlePermanent(HWND hwnd);
    BOOL Attach(HWND hwnd);
    HWND Detach();
    // Takes over a window that already exists by replacing its window procedure; the earlier one
    // goes into m_pfnSuper so that unhandled messages still get the control's own behaviour.
    // UnsubclassWindow puts it back.
    BOOL SubclassWindow(HWND hwnd);
    BOOL SubclassDlgItem(UINT id, CWnd* parent);
    HWND UnsubclassWindow();

    // ---- Creation and destruction ----
    virtual BOOL Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                        UINT id, CCreateContext* context = nullptr);
    // The idOrMenu argument has two meanings, as in the system call: a menu handle for a top-level
    // window, or the control id cast to a handle for a child window.
    virtual BOOL CreateEx(DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style, int x, int y,
                          int width, int height, HWND parent, HMENU idOrMenu, LPVOID param = nullptr);
    // Takes edges instead of a size: a rectangle of 10, 20, 110, 70 means position 10, 20 with
    // width 100 and height 50.
    virtual BOOL CreateEx(DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect,
                          CWnd* parent, UINT id, LPVOID param = nullptr);
    virtual BOOL DestroyWindow();
    // Runs before the window exists. The structure is passed by reference, so an override can
    // change style, size or class name; returning FALSE stops the creation.
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
    virtual void PreSubclassWindow();
    // Called after the window's last message, when the handle is gone. An override may delete a
    // heap-allocated object here, after which no member may be touched.
    virtual void PostNcDestroy();
    virtual void CalcWindowRect(LPRECT clientRect, UINT adjustType = 0);

    // ---- Message handling ----
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // The return value says whether the message was handled; the message's own result travels
    // through the result pointer. Keep the two apart, since a handled message can well have a
    // result of 0.
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    // Sees a message before it is translated and dispatched. Nonzero means it was consumed, so the
    // window procedure does not receive it.
    virtual BOOL PreTranslateMessage(MSG* msg);
    // The low word of wParam is the id and the high word the notification code, with the control's
    // handle in lParam, null for menus and accelerators. For example, wParam 0x030003E8 is code
    // 0x0300 from id 1000.
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
    // Gives a control the chance to handle a notification it sent to its parent;
    // ReflectChildNotify and ReflectLastMsg are the route back to the child.
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override;
    // One override serves both directions: UpdateData builds the CDataExchange object and calls
    // this, and its direction flag decides whether values go from controls to members or back.
    // Call UpdateData rather than this method.
    virtual void DoDataExchange(CDataExchange* pDX);
    virtual CScrollBar* GetScrollBarCtrl(int bar) const;
    virtual BOOL ContinueModal();
    virtual void EndModalLoop(int result);
    virtual int RunModalLoop(DWORD flags = 0);
    // Passes the message now being handled to DefWindowProc with its original parameters, so
    // changes a handler made to its own arguments have no effect on it.
    LRESULT Default();
    BOOL ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    static BOOL ReflectLastMsg(HWND child, LRESULT* result = nullptr);
    static BOOL WalkPreTranslateTree(HWND stop, MSG* msg);
    const MSG* GetCurrentMessage();
    BOOL UpdateData(BOOL saveAndValidate = TRUE);

    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    // Queues the message and returns at once, unlike SendMessage, which waits for the result.
    // Pointers to local variables must therefore not be posted.
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    BOOL SendNotifyMessage(UINT message, WPARAM wParam, LPARAM lParam) const;
    void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0, BOOL deep = TRUE,
                                  BOOL permanentOnly = FALSE);

    // ---- Styles ----
    DWORD GetStyle() const;
    DWORD GetExStyle() const;
    // Bits are removed first and then added, so a bit named in both ends up set: style 0x50000000
    // with remove 0x10000000 and add 0x00800000 becomes 0x40800000. Nonzero flags also trigger a
    // SetWindowPos call, which frame style changes need to become visible.
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
    BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT flags = 0);
    static BOOL ModifyStyle(HWND hwnd, DWORD remove, DWORD add, UINT flags);
    static BOOL ModifyStyleEx(HWND hwnd, DWORD remove, DWORD add, UINT flags);

    // ---- Relations ----
    CWnd* GetParent() const;
    CWnd* SetParent(CWnd* newParent);
    CWnd* GetOwner() const;
    void SetOwner(CWnd* owner);
    CWnd* GetTopLevelParent() const;
    CWnd* GetTopLevelOwner() const;
    CWnd* GetParentOwner() const;
    CWnd* GetDlgItem(int id) const;
    void GetDlgItem(int id, HWND* out) const;
    int GetDlgCtrlID() const;
    int SetDlgCtrlID(int id);
    CWnd* GetWindow(UINT relation) const;
    CWnd* GetNextWindow(UINT relation = GW_HWNDNEXT) const;
    CWnd* GetTopWindow() const;
    CWnd* GetLastActivePopup() const;
    BOOL IsChild(const CWnd* wnd) const;
    // Takes client coordinates of this window, while WindowFromPoint takes screen coordinates.
    CWnd* ChildWindowFromPoint(POINT point) const;
    static CWnd* WindowFromPoint(POINT point);
    static CWnd* GetDesktopWindow();
    static CWnd* FindWindow(LPCTSTR className, LPCTSTR windowName);

    // ---- Geometry and show state ----
    void GetWindowRect(LPRECT rect) const;
    // The left and top edges come back as 0, so right and bottom are the client width and height.
    void GetClientRect(LPRECT rect) const;
    void ClientToScreen(LPPOINT point) const;
    void ClientToScreen(LPRECT rect) const;
    void ScreenToClient(LPPOINT point) const;
    void ScreenToClient(LPRECT rect) const;
    void MapWindowPoints(CWnd* to, LPPOINT points, UINT count) const;
    void MapWindowPoints(CWnd* to, LPRECT rect) const;
    void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
    void MoveWindow(LPCRECT rect, BOOL repaint = TRUE);
    BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags);
    BOOL ShowWindow(int command);
    BOOL IsWindowVisible() const;
    BOOL IsIconic() const;
    BOOL IsZoomed() const;
    BOOL IsWindowEnabled() const;
    // Returns the earlier state, not success: nonzero means the window was disabled before the
    // call.
    BOOL EnableWindow(BOOL enable = TRUE);
    void CenterWindow(CWnd* alternateOwner = nullptr);
    BOOL GetWindowPlacement(WINDOWPLACEMENT* placement) const;
    BOOL SetWindowPlacement(const WINDOWPLACEMENT* placement);
    void BringWindowToTop();
    // After success the system owns the region, so the caller must not use or delete the handle
    // again.
    int SetWindowRgn(HRGN region, BOOL redraw);
    int GetWindowRgn(HRGN region) const;
    BOOL SetLayeredWindowAttributes(COLORREF key, BYTE alpha, DWORD flags);
    BOOL ShowOwnedPopups(BOOL show = TRUE);

    // ---- Focus, activation, capture ----
    CWnd* SetFocus();
    static CWnd* GetFocus();
    CWnd* SetActiveWindow();
    static CWnd* GetActiveWindow();
    static CWnd* GetForegroundWindow();
    BOOL SetForegroundWindow();
    CWnd* SetCapture();
    static CWnd* GetCapture();
    BOOL FlashWindow(BOOL invert);

    // ---- Painting ----
    void Invalidate(BOOL erase = TRUE);
    void InvalidateRect(LPCRECT rect, BOOL erase = TRUE);
    void InvalidateRgn(CRgn* region, BOOL erase = TRUE);
    void ValidateRect(LPCRECT rect);
    void UpdateWindow();
    BOOL RedrawWindow(LPCRECT rect = nullptr, CRgn* region = nullptr,
                      UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    // Must be called before BeginPaint, which validates the update region and leaves nothing to
    // report.
    BOOL GetUpdateRect(LPRECT rect, BOOL erase = FALSE);
    CDC* GetDC();
    CDC* GetWindowDC();
    // Each GetDC or GetWindowDC needs a matching call here; a context from BeginPaint is ended
    // with EndPaint instead.
    int ReleaseDC(CDC* dc);
    CDC* BeginPaint(LPPAINTSTRUCT paint);
    void EndPaint(LPPAINTSTRUCT paint);
    void SetRedraw(BOOL redraw = TRUE);

    // ---- Timers ----
    UINT_PTR SetTimer(UINT_PTR id, UINT elapseMs, void (*proc)(HWND, UINT, UINT_PTR, DWORD));
    BOOL KillTimer(UINT_PTR id);

    // ---- Text and font ----
    void SetWindowText(LPCTSTR text);
    // The max count includes the terminating null, so a buffer of 16 characters holds at most 15
    // of text.
    int GetWindowText(LPTSTR buffer, int max) const;
    void GetWindowText(CString& text) const;
    int GetWindowTextLength() const;
    // The control uses the font without owning it, so the font must outlive its use there.
    void SetFont(CFont* font, BOOL redraw = TRUE);
    CFont* GetFont() const;
    void SetDlgItemText(int id, LPCTSTR text);
    int GetDlgItemText(int id, LPTSTR buffer, int max) const;
    int GetDlgItemText(int id, CString& text) const;
    void SetDlgItemInt(int id, UINT value, BOOL isSigned = TRUE);
    // A result of 0 is ambiguous: it can be the number 0 or text that is not a number. Pass
    // translated to tell them apart.
    UINT GetDlgItemInt(int id, BOOL* translated = nullptr, BOOL isSigned = TRUE) const;
    void CheckDlgButton(int id, UINT check);
    UINT IsDlgButtonChecked(int id) const;
    HICON SetIcon(HICON icon, BOOL bigIcon);
    HICON GetIcon(BOOL bigIcon) const;
    void DragAcceptFiles(BOOL accept = TRUE);
    int MessageBox(LPCTSTR text, LPCTSTR caption = nullptr, UINT type = MB_OK);

    // ---- Scroll bars ----
    BOOL SetScrollInfo(int bar, LPSCROLLINFO info, BOOL redraw = TRUE);
    BOOL GetScrollInfo(int bar, LPSCROLLINFO info, UINT mask = SIF_ALL);
    int SetScrollPos(int bar, int pos, BOOL redraw = TRUE);
    int GetScrollPos(int bar) const;
    void SetScrollRange(int bar, int minPos, int maxPos, BOOL redraw = TRUE);
    void GetScrollRange(int bar, LPINT minPos, LPINT maxPos) const;
    void ShowScrollBar(UINT bar, BOOL show = TRUE);
    // The highest reachable position is lower than the range maximum when a page size is set: with
    // maximum 99 and page 10 it is 99 - (10 - 1) = 90.
    int GetScrollLimit(int bar);

    // ---- Menus ----
    CMenu* GetMenu() const;
    BOOL SetMenu(CMenu* menu);
    void DrawMenuBar();
    CMenu* GetSystemMenu(BOOL revert) const;

protected:
    // Default message handlers: each passes the message on to the default window procedure.
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg BOOL OnNcCreate(LPCREATESTRUCT cs);
    afx_msg void OnDestroy();
    // The last message a window receives; its handling clears the handle and leads to
    // PostNcDestroy, so an override must call the base version.
    afx_msg void OnNcDestroy();
    afx_msg void OnClose();
    afx_msg void OnPaint();
    afx_msg void OnNcPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnSizing(UINT side, LPRECT rect);
    afx_msg void OnMove(int x, int y);
    afx_msg void OnMoving(UINT side, LPRECT rect);
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    afx_msg void OnRButtonDown(UINT flags, CPoint point);
    afx_msg void OnRButtonUp(UINT flags, CPoint point);
    afx_msg void OnRButtonDblClk(UINT flags, CPoint point);
    afx_msg void OnMButtonDown(UINT flags, CPoint point);
    afx_msg void OnMButtonUp(UINT flags, CPoint point);
    afx_msg void OnMouseHover(UINT flags, CPoint point);
    afx_msg void OnMouseLeave();
    // The point is in screen coordinates, unlike the button and move handlers, which get client
    // coordinates.
    afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    afx_msg void OnNcMouseMove(UINT hitTest, CPoint point);
    afx_msg void OnNcLButtonDown(UINT hitTest, CPoint point);
    afx_msg void OnNcLButtonUp(UINT hitTest, CPoint point);
    afx_msg void OnNcLButtonDblClk(UINT hitTest, CPoint point);
    afx_msg void OnNcRButtonDown(UINT hitTest, CPoint point);
    afx_msg void OnNcRButtonUp(UINT hitTest, CPoint point);
    afx_msg void OnNcMouseHover(UINT hitTest, CPoint point);
    afx_msg void OnNcMouseLeave();
    afx_msg LRESULT OnNcHitTest(CPoint point);
    afx_msg void OnNcCalcSize(BOOL calcValidRects, NCCALCSIZE_PARAMS* params);
    afx_msg BOOL OnNcActivate(BOOL active);
    afx_msg void OnActivate(UINT state, CWnd* other, BOOL minimized);
    afx_msg void OnActivateApp(BOOL active, DWORD threadId);
    afx_msg void OnSetFocus(CWnd* oldWnd);
    afx_msg void OnKillFocus(CWnd* newWnd);
    afx_msg BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    afx_msg void OnKeyDown(UINT ch, UINT repeat, UINT flags);
    afx_msg void OnKeyUp(UINT ch, UINT repeat, UINT flags);
    afx_msg void OnSysKeyDown(UINT ch, UINT repeat, UINT flags);
    afx_msg void OnSysKeyUp(UINT ch, UINT repeat, UINT flags);
    afx_msg void OnChar(UINT ch, UINT repeat, UINT flags);
    afx_msg void OnSysChar(UINT ch, UINT repeat, UINT flags);
    afx_msg UINT OnGetDlgCode();
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* info);
    afx_msg void OnSysCommand(UINT id, LPARAM lParam);
    afx_msg void OnShowWindow(BOOL show, UINT status);
    afx_msg void OnWindowPosChanging(WINDOWPOS* pos);
    afx_msg void OnWindowPosChanged(WINDOWPOS* pos);
    afx_msg void OnEnterSizeMove();
    afx_msg void OnExitSizeMove();
    afx_msg void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    afx_msg void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
    // The returned brush is not deleted by the system, so it has to stay valid after the handler
    // returns; a brush local to the handler would not.
    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
    afx_msg void OnDrawItem(int idCtl, LPDRAWITEMSTRUCT dis);
    afx_msg void OnMeasureItem(int idCtl, LPMEASUREITEMSTRUCT mis);
    afx_msg void OnContextMenu(CWnd* wnd, CPoint point);
    afx_msg void OnDropFiles(HDROP drop);
    // The data belongs to the sender and is valid just during the call; copy whatever is needed
    // later.
    afx_msg BOOL OnCopyData(CWnd* wnd, COPYDATASTRUCT* data);
    afx_msg int OnMouseActivate(CWnd* desktop, UINT hitTest, UINT message);
    afx_msg void OnCaptureChanged(CWnd* wnd);
    afx_msg void OnEnable(BOOL enable);
    afx_msg void OnSettingChange(UINT flags, LPCTSTR section);
    afx_msg BOOL OnQueryEndSession();
    afx_msg void OnEndSession(BOOL ending);
    afx_msg void OnChangeCbChain(HWND removed, HWND after);
    afx_msg void OnDrawClipboard();
    afx_msg void OnClipboardUpdate();
    afx_msg void OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu);
    afx_msg void OnStyleChanged(int styleType, LPSTYLESTRUCT styles);
    afx_msg void OnParentNotify(UINT message, LPARAM lParam);

    // The static version names this class's own map, which a derived class uses as its base link;
    // the virtual GetMessageMap gives the map of the object's actual class, where the handler
    // search starts.
    static const AFX_MSGMAP* GetThisMessageMap();
    const AFX_MSGMAP* GetMessageMap() const override;

    WNDPROC m_pfnSuper = nullptr;  // the window procedure under ours (the class's or a previous subclass)
    // Carries the value given to EndModalLoop out to the caller of RunModalLoop.
    int m_nModalResult = -1;
    UINT m_nFlags = 0;
    void* m_modalLoop = nullptr;  // the running modal loop, if any

    friend LRESULT AfxWndProc(HWND, UINT, WPARAM, LPARAM);
    friend class CDialog;
    friend struct CWndAccess;
};

// The window procedure of every framework window.
LRESULT AfxWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Registers (once) a window class with the given look and returns its name, as the framework does.
LPCTSTR AfxRegisterWndClass(UINT classStyle, HCURSOR cursor = nullptr, HBRUSH background = nullptr,
                            HICON icon = nullptr);
BOOL AfxRegisterClass(WNDCLASSW* wc);
// Makes the window-creation hook attach the next created window to this object.
void AfxHookWindowCreate(CWnd* wnd);
// Pairs with AfxHookWindowCreate and must follow the creation attempt, even a failed one, or a
// later unrelated window could be attached to the object.
BOOL AfxUnhookWindowCreate();

// State bits for m_nFlags, separate so that one can be cleared alone: 0x0006 without
// WF_CONTINUEMODAL leaves 0x0002.
#define WF_MODALLOOP 0x0002
#define WF_CONTINUEMODAL 0x0004
// Options for the flags argument of RunModalLoop, combined with OR. Their values overlap the WF_
// bits, 0x0002 and 0x0004 occurring in both sets, so the two must not be mixed in one variable.
#define MLF_NOIDLEMSG 0x0001
#define MLF_NOKICKIDLE 0x0002
#define MLF_SHOWONIDLE 0x0004
