// The message-map macros. Each entry unpacks wParam/lParam the way the framework does for that message and calls
// the handler of the class being mapped, so handlers keep the framework's signatures.
#pragma once

#include "platform/windows/CmdTarget.h"

// The static function lets a derived class's map refer to its base's map without an object, while
// the virtual one finds the map of the object's real class. It leaves the access at protected, so
// members declared after it need their own access label.
#define DECLARE_MESSAGE_MAP()                     \
protected:                                        \
    static const AFX_MSGMAP* GetThisMessageMap(); \
    const AFX_MSGMAP* GetMessageMap() const override;

// Opens a function body and a static array that END_MESSAGE_MAP closes, so only entry macros may
// stand between the two. ThisClass and TheBaseClass are aliases that the entries and the closing
// macro rely on. The sizeof check requires the class to be fully defined here.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                           \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); }    \
    const AFX_MSGMAP* theClass::GetThisMessageMap() {                                    \
        using ThisClass = theClass;                                                      \
        using TheBaseClass = baseClass;                                                  \
        static_assert(sizeof(ThisClass) > 0);                                            \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {

// The all-zero entry with null pointers marks the end of the table, as the array's length is not
// stored. The base map is linked as a function pointer, not as the result of a call, so building
// this map does not build the base's.
#define END_MESSAGE_MAP()                                                                         \
    {0, 0, 0, 0, nullptr, nullptr}};                                                              \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
    return &messageMap;                                                                           \
    }

// One table row: the matching keys, then a lambda that unpacks the parameters. The lambda captures
// nothing, so it converts to a plain function pointer. The downcast to ThisClass is unchecked, so
// the row must only be run on objects of the mapped class. The body is variadic because it may
// contain commas, and it must return a bool on every path: true for handled, false to let the
// search go on.
#define VORBEL_MSG_ENTRY(msg, code, id, lastId, registered, ...)                                         \
    {msg, code, id, lastId, registered,                                                                 \
     [](CCmdTarget* vorbelTarget, WPARAM wParam, LPARAM lParam, LRESULT* pResult) -> bool {              \
         [[maybe_unused]] auto* self = static_cast<ThisClass*>(vorbelTarget);                            \
         (void)wParam;                                                                                   \
         (void)lParam;                                                                                   \
         (void)pResult;                                                                                  \
         __VA_ARGS__                                                                                     \
     }},

// Window messages are keyed by number alone, so the code, the id range and the registered variable
// stay empty.
#define VORBEL_WM(msg, ...) VORBEL_MSG_ENTRY(msg, 0, 0, 0, nullptr, __VA_ARGS__)
// Both halves are read as signed, so a point left of or above the origin survives: a low word of
// 0xFFFF gives x = -1. It uses lParam by name and works only inside an entry body.
#define VORBEL_POINT_LPARAM CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))

// ---- Window messages ----
#define ON_WM_CREATE() VORBEL_WM(WM_CREATE, *pResult = self->OnCreate(reinterpret_cast<LPCREATESTRUCT>(lParam)); return true;)
// The handler's result is passed back, because FALSE here stops the window from being created.
#define ON_WM_NCCREATE() VORBEL_WM(WM_NCCREATE, *pResult = self->OnNcCreate(reinterpret_cast<LPCREATESTRUCT>(lParam)); return true;)
// Handlers that return nothing report 0, the usual answer for a processed message.
#define ON_WM_DESTROY() VORBEL_WM(WM_DESTROY, self->OnDestroy(); *pResult = 0; return true;)
#define ON_WM_NCDESTROY() VORBEL_WM(WM_NCDESTROY, self->OnNcDestroy(); *pResult = 0; return true;)
#define ON_WM_CLOSE() VORBEL_WM(WM_CLOSE, self->OnClose(); *pResult = 0; return true;)
#define ON_WM_PAINT() VORBEL_WM(WM_PAINT, self->OnPaint(); *pResult = 0; return true;)
#define ON_WM_NCPAINT() VORBEL_WM(WM_NCPAINT, self->OnNcPaint(); *pResult = 0; return true;)
// wParam carries the device context. The handler's result is kept, since nonzero tells the sender
// that the background has been erased.
#define ON_WM_ERASEBKGND() \
    VORBEL_WM(WM_ERASEBKGND, *pResult = self->OnEraseBkgnd(CDC::FromHandle(reinterpret_cast<HDC>(wParam))); return true;)
// Sizes are taken as unsigned words, unlike the signed coordinates of WM_MOVE.
#define ON_WM_SIZE() \
    VORBEL_WM(WM_SIZE, self->OnSize(static_cast<UINT>(wParam), (int)LOWORD(lParam), (int)HIWORD(lParam)); *pResult = 0; return true;)
// The handler gets the drag rectangle itself and can change it in place; TRUE reports that the
// message was processed.
#define ON_WM_SIZING() \
    VORBEL_WM(WM_SIZING, self->OnSizing(static_cast<UINT>(wParam), reinterpret_cast<LPRECT>(lParam)); *pResult = TRUE; return true;)
// Going through short keeps the sign: 0xFFF6 becomes -10, not 65526.
#define ON_WM_MOVE() \
    VORBEL_WM(WM_MOVE, self->OnMove((int)(short)LOWORD(lParam), (int)(short)HIWORD(lParam)); *pResult = 0; return true;)
#define ON_WM_MOVING() \
    VORBEL_WM(WM_MOVING, self->OnMoving(static_cast<UINT>(wParam), reinterpret_cast<LPRECT>(lParam)); *pResult = TRUE; return true;)
// The id stays pointer-wide, so a timer id made from an address is not cut off.
#define ON_WM_TIMER() VORBEL_WM(WM_TIMER, self->OnTimer(static_cast<UINT_PTR>(wParam)); *pResult = 0; return true;)
// Shared by the client-area mouse messages: wParam holds the key and button flags, and the point
// is in client coordinates.
#define VORBEL_MOUSE_ENTRY(msg, fn) VORBEL_WM(msg, self->fn(static_cast<UINT>(wParam), VORBEL_POINT_LPARAM); *pResult = 0; return true;)
#define ON_WM_MOUSEMOVE() VORBEL_MOUSE_ENTRY(WM_MOUSEMOVE, OnMouseMove)
#define ON_WM_LBUTTONDOWN() VORBEL_MOUSE_ENTRY(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() VORBEL_MOUSE_ENTRY(WM_LBUTTONUP, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() VORBEL_MOUSE_ENTRY(WM_LBUTTONDBLCLK, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() VORBEL_MOUSE_ENTRY(WM_RBUTTONDOWN, OnRButtonDown)
#define ON_WM_RBUTTONUP() VORBEL_MOUSE_ENTRY(WM_RBUTTONUP, OnRButtonUp)
#define ON_WM_RBUTTONDBLCLK() VORBEL_MOUSE_ENTRY(WM_RBUTTONDBLCLK, OnRButtonDblClk)
#define ON_WM_MBUTTONDOWN() VORBEL_MOUSE_ENTRY(WM_MBUTTONDOWN, OnMButtonDown)
#define ON_WM_MBUTTONUP() VORBEL_MOUSE_ENTRY(WM_MBUTTONUP, OnMButtonUp)
#define ON_WM_MOUSEHOVER() VORBEL_MOUSE_ENTRY(WM_MOUSEHOVER, OnMouseHover)
// Leaving carries no flags or position, so it cannot use the shared mouse entry.
#define ON_WM_MOUSELEAVE() VORBEL_WM(WM_MOUSELEAVE, self->OnMouseLeave(); *pResult = 0; return true;)
// The low word of wParam holds the key flags and the high word the signed wheel delta: 120 for one
// notch forward, -120 for one back. The point is in screen coordinates, unlike in the other client
// mouse messages.
#define ON_WM_MOUSEWHEEL()                                                                                  \
    VORBEL_WM(WM_MOUSEWHEEL,                                                                                \
              *pResult = self->OnMouseWheel(GET_KEYSTATE_WPARAM(wParam), GET_WHEEL_DELTA_WPARAM(wParam), \
                                            VORBEL_POINT_LPARAM);                                        \
              return true;)
// Expands like the client version, but here wParam is a hit-test code such as HTCAPTION and the
// point is in screen coordinates.
#define VORBEL_NCMOUSE_ENTRY(msg, fn) VORBEL_WM(msg, self->fn(static_cast<UINT>(wParam), VORBEL_POINT_LPARAM); *pResult = 0; return true;)
#define ON_WM_NCMOUSEMOVE() VORBEL_NCMOUSE_ENTRY(WM_NCMOUSEMOVE, OnNcMouseMove)
#define ON_WM_NCLBUTTONDOWN() VORBEL_NCMOUSE_ENTRY(WM_NCLBUTTONDOWN, OnNcLButtonDown)
#define ON_WM_NCLBUTTONUP() VORBEL_NCMOUSE_ENTRY(WM_NCLBUTTONUP, OnNcLButtonUp)
#define ON_WM_NCLBUTTONDBLCLK() VORBEL_NCMOUSE_ENTRY(WM_NCLBUTTONDBLCLK, OnNcLButtonDblClk)
#define ON_WM_NCRBUTTONDOWN() VORBEL_NCMOUSE_ENTRY(WM_NCRBUTTONDOWN, OnNcRButtonDown)
#define ON_WM_NCRBUTTONUP() VORBEL_NCMOUSE_ENTRY(WM_NCRBUTTONUP, OnNcRButtonUp)
#define ON_WM_NCMOUSEHOVER() VORBEL_NCMOUSE_ENTRY(WM_NCMOUSEHOVER, OnNcMouseHover)
#define ON_WM_NCMOUSELEAVE() VORBEL_WM(WM_NCMOUSELEAVE, self->OnNcMouseLeave(); *pResult = 0; return true;)
// The point is in screen coordinates, and the returned hit-test code decides which part of the
// window the mouse is over.
#define ON_WM_NCHITTEST() VORBEL_WM(WM_NCHITTEST, *pResult = self->OnNcHitTest(VORBEL_POINT_LPARAM); return true;)
// When wParam is FALSE, lParam points to a single RECT. NCCALCSIZE_PARAMS begins with its
// rectangles, so the first one can be used in both cases, but the rest of the record only when
// wParam is TRUE.
#define ON_WM_NCCALCSIZE()                                                                                        \
    VORBEL_WM(WM_NCCALCSIZE,                                                                                      \
              self->OnNcCalcSize(static_cast<BOOL>(wParam), reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam));        \
              *pResult = 0; return true;)
// The result matters: when the window is being deactivated, FALSE prevents the change.
#define ON_WM_NCACTIVATE() VORBEL_WM(WM_NCACTIVATE, *pResult = self->OnNcActivate(static_cast<BOOL>(wParam)); return true;)
// The low word of wParam is the activation state and the high word the minimized flag; lParam is
// the other window involved.
#define ON_WM_ACTIVATE()                                                                                  \
    VORBEL_WM(WM_ACTIVATE,                                                                                \
              self->OnActivate(LOWORD(wParam), CWnd::FromHandle(reinterpret_cast<HWND>(lParam)),          \
                               static_cast<BOOL>(HIWORD(wParam)));                                        \
              *pResult = 0; return true;)
// lParam is a thread id, not a window.
#define ON_WM_ACTIVATEAPP() \
    VORBEL_WM(WM_ACTIVATEAPP, self->OnActivateApp(static_cast<BOOL>(wParam), static_cast<DWORD>(lParam)); *pResult = 0; return true;)
// The window passed is the one losing the focus; for WM_KILLFOCUS it is the one receiving it.
#define ON_WM_SETFOCUS() \
    VORBEL_WM(WM_SETFOCUS, self->OnSetFocus(CWnd::FromHandle(reinterpret_cast<HWND>(wParam))); *pResult = 0; return true;)
#define ON_WM_KILLFOCUS() \
    VORBEL_WM(WM_KILLFOCUS, self->OnKillFocus(CWnd::FromHandle(reinterpret_cast<HWND>(wParam))); *pResult = 0; return true;)
// The hit-test code is widened as a signed value, so that negative codes compare correctly:
// HTERROR arrives as 0xFFFE and becomes 0xFFFFFFFE, which is (UINT)-2. The high word is the mouse
// message that caused the request.
#define ON_WM_SETCURSOR()                                                                                       \
    VORBEL_WM(WM_SETCURSOR,                                                                                     \
              *pResult = self->OnSetCursor(CWnd::FromHandle(reinterpret_cast<HWND>(wParam)),                    \
                                           static_cast<UINT>(static_cast<short>(LOWORD(lParam))), HIWORD(lParam)); \
              return true;)
// Splits lParam into the repeat count (low word) and the scan code with its flag bits (high word).
// wParam is a virtual key for the key messages but a character for the two char messages.
#define VORBEL_KEY_ENTRY(msg, fn) \
    VORBEL_WM(msg, self->fn(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam)); *pResult = 0; return true;)
#define ON_WM_KEYDOWN() VORBEL_KEY_ENTRY(WM_KEYDOWN, OnKeyDown)
#define ON_WM_KEYUP() VORBEL_KEY_ENTRY(WM_KEYUP, OnKeyUp)
#define ON_WM_SYSKEYDOWN() VORBEL_KEY_ENTRY(WM_SYSKEYDOWN, OnSysKeyDown)
#define ON_WM_SYSKEYUP() VORBEL_KEY_ENTRY(WM_SYSKEYUP, OnSysKeyUp)
#define ON_WM_CHAR() VORBEL_KEY_ENTRY(WM_CHAR, OnChar)
#define ON_WM_SYSCHAR() VORBEL_KEY_ENTRY(WM_SYSCHAR, OnSysChar)
// The result is a set of DLGC_ bits telling the dialog which keys the control wants for itself.
#define ON_WM_GETDLGCODE() VORBEL_WM(WM_GETDLGCODE, *pResult = self->OnGetDlgCode(); return true;)
// The limits are changed in place through the pointer, so there is nothing to return.
#define ON_WM_GETMINMAXINFO() \
    VORBEL_WM(WM_GETMINMAXINFO, self->OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam)); *pResult = 0; return true;)
// The command is passed unmasked. The system uses its low four bits, so a handler should compare
// (nID & 0xFFF0) with the SC_ values.
#define ON_WM_SYSCOMMAND() \
    VORBEL_WM(WM_SYSCOMMAND, self->OnSysCommand(static_cast<UINT>(wParam), lParam); *pResult = 0; return true;)
// The status is 0 when the message comes from a ShowWindow call, and otherwise gives the reason.
#define ON_WM_SHOWWINDOW() \
    VORBEL_WM(WM_SHOWWINDOW, self->OnShowWindow(static_cast<BOOL>(wParam), static_cast<UINT>(lParam)); *pResult = 0; return true;)
// Sent before the change, so a handler may still edit the position, size or flags in the record.
#define ON_WM_WINDOWPOSCHANGING() \
    VORBEL_WM(WM_WINDOWPOSCHANGING, self->OnWindowPosChanging(reinterpret_cast<WINDOWPOS*>(lParam)); *pResult = 0; return true;)
// Sent after the change, when editing the record no longer moves the window.
#define ON_WM_WINDOWPOSCHANGED() \
    VORBEL_WM(WM_WINDOWPOSCHANGED, self->OnWindowPosChanged(reinterpret_cast<WINDOWPOS*>(lParam)); *pResult = 0; return true;)
// Comes once when the user's move or size loop begins, with WM_EXITSIZEMOVE as its counterpart at
// the end.
#define ON_WM_ENTERSIZEMOVE() VORBEL_WM(WM_ENTERSIZEMOVE, self->OnEnterSizeMove(); *pResult = 0; return true;)
#define ON_WM_EXITSIZEMOVE() VORBEL_WM(WM_EXITSIZEMOVE, self->OnExitSizeMove(); *pResult = 0; return true;)
// The thumb position is sign-extended before it becomes a UINT, so a handler that casts it back to
// int gets the negative value: 0xFFFF turns into 4294967295 and then -1. lParam is null when the
// window's own scroll bar is the sender.
#define VORBEL_SCROLL_ENTRY(msg, fn)                                                                          \
    VORBEL_WM(msg,                                                                                           \
              self->fn(LOWORD(wParam), static_cast<UINT>(static_cast<short>(HIWORD(wParam))),                \
                       reinterpret_cast<CScrollBar*>(CWnd::FromHandle(reinterpret_cast<HWND>(lParam))));     \
              *pResult = 0; return true;)
#define ON_WM_HSCROLL() VORBEL_SCROLL_ENTRY(WM_HSCROLL, OnHScroll)
#define ON_WM_VSCROLL() VORBEL_SCROLL_ENTRY(WM_VSCROLL, OnVScroll)
// The parameters come packed in an AFX_CTLCOLOR record, because the message has to carry three
// values. The returned brush handle becomes the result.
#define ON_WM_CTLCOLOR()                                                                                         \
    VORBEL_WM(WM_CTLCOLOR, {                                                                                     \
        auto* ctl = reinterpret_cast<AFX_CTLCOLOR*>(lParam);                                                     \
        *pResult = reinterpret_cast<LRESULT>(                                                                    \
            self->OnCtlColor(CDC::FromHandle(ctl->hDC), CWnd::FromHandle(ctl->hWnd), ctl->nCtlType));            \
        return true;                                                                                             \
    })
// Handled only when the control supplies a brush; a null one returns false, so the parent's
// handler can still choose the colours. No window is passed, since the control is handling its own
// message.
#define ON_WM_CTLCOLOR_REFLECT()                                                                                 \
    VORBEL_WM(WM_REFLECT_BASE + WM_CTLCOLOR, {                                                                   \
        auto* ctl = reinterpret_cast<AFX_CTLCOLOR*>(lParam);                                                     \
        *pResult = reinterpret_cast<LRESULT>(self->CtlColor(CDC::FromHandle(ctl->hDC), ctl->nCtlType));          \
        return *pResult != 0;                                                                                    \
    })
// wParam is the control's id, or 0 when the item belongs to a menu.
#define ON_WM_DRAWITEM()                                                                                          \
    VORBEL_WM(WM_DRAWITEM, self->OnDrawItem(static_cast<int>(wParam), reinterpret_cast<LPDRAWITEMSTRUCT>(lParam)); \
              *pResult = TRUE; return true;)
// The handler answers by filling in the item's size in the record; TRUE only says that the message
// was processed.
#define ON_WM_MEASUREITEM()                                                                                   \
    VORBEL_WM(WM_MEASUREITEM,                                                                                 \
              self->OnMeasureItem(static_cast<int>(wParam), reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));   \
              *pResult = TRUE; return true;)
// Adding WM_REFLECT_BASE keeps a control's own reflected message apart from the same message sent
// by its children. It calls the control's DrawItem directly, with no On-handler in between.
#define ON_WM_DRAWITEM_REFLECT() \
    VORBEL_WM(WM_REFLECT_BASE + WM_DRAWITEM, self->DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam)); *pResult = TRUE; return true;)
#define ON_WM_MEASUREITEM_REFLECT() \
    VORBEL_WM(WM_REFLECT_BASE + WM_MEASUREITEM, self->MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam)); *pResult = TRUE; return true;)
// The point is in screen coordinates. A menu asked for from the keyboard arrives as (-1, -1),
// which the signed unpacking preserves.
#define ON_WM_CONTEXTMENU() \
    VORBEL_WM(WM_CONTEXTMENU, self->OnContextMenu(CWnd::FromHandle(reinterpret_cast<HWND>(wParam)), VORBEL_POINT_LPARAM); *pResult = 0; return true;)
#define ON_WM_DROPFILES() VORBEL_WM(WM_DROPFILES, self->OnDropFiles(reinterpret_cast<HDROP>(wParam)); *pResult = 0; return true;)
// wParam is the sending window. The data belongs to the sender and is valid only during the call,
// so a handler must copy what it wants to keep.
#define ON_WM_COPYDATA()                                                                                      \
    VORBEL_WM(WM_COPYDATA,                                                                                    \
              *pResult = self->OnCopyData(CWnd::FromHandle(reinterpret_cast<HWND>(wParam)),                   \
                                          reinterpret_cast<COPYDATASTRUCT*>(lParam));                         \
              return true;)
// The low word of lParam is the hit-test code and the high word the mouse message. The MA_ result
// decides whether the click activates the window and whether it is then discarded.
#define ON_WM_MOUSEACTIVATE()                                                                                  \
    VORBEL_WM(WM_MOUSEACTIVATE,                                                                                \
              *pResult = self->OnMouseActivate(CWnd::FromHandle(reinterpret_cast<HWND>(wParam)), LOWORD(lParam), \
                                               HIWORD(lParam));                                               \
              return true;)
// lParam, not wParam, holds the window that is gaining the capture.
#define ON_WM_CAPTURECHANGED() \
    VORBEL_WM(WM_CAPTURECHANGED, self->OnCaptureChanged(CWnd::FromHandle(reinterpret_cast<HWND>(lParam))); *pResult = 0; return true;)
#define ON_WM_ENABLE() VORBEL_WM(WM_ENABLE, self->OnEnable(static_cast<BOOL>(wParam)); *pResult = 0; return true;)
// The string names the changed section and may be null, so a handler must check it before
// comparing.
#define ON_WM_SETTINGCHANGE() \
    VORBEL_WM(WM_SETTINGCHANGE, self->OnSettingChange(static_cast<UINT>(wParam), reinterpret_cast<LPCTSTR>(lParam)); *pResult = 0; return true;)
// The handler's answer is passed back, because FALSE objects to ending the session.
#define ON_WM_QUERYENDSESSION() VORBEL_WM(WM_QUERYENDSESSION, *pResult = self->OnQueryEndSession(); return true;)
// wParam tells whether the session really ends; FALSE means the end was called off.
#define ON_WM_ENDSESSION() VORBEL_WM(WM_ENDSESSION, self->OnEndSession(static_cast<BOOL>(wParam)); *pResult = 0; return true;)
// Passes plain window handles, with no CWnd wrappers made for them.
#define ON_WM_CHANGECBCHAIN() \
    VORBEL_WM(WM_CHANGECBCHAIN, self->OnChangeCbChain(reinterpret_cast<HWND>(wParam), reinterpret_cast<HWND>(lParam)); *pResult = 0; return true;)
#define ON_WM_DRAWCLIPBOARD() VORBEL_WM(WM_DRAWCLIPBOARD, self->OnDrawClipboard(); *pResult = 0; return true;)
#define ON_WM_CLIPBOARDUPDATE() VORBEL_WM(WM_CLIPBOARDUPDATE, self->OnClipboardUpdate(); *pResult = 0; return true;)
// FromHandle returns a temporary wrapper if the menu has no CMenu attached, so the handler must
// not keep the pointer. The low word is the position of the item that opens the menu, the high
// word tells whether it is the window menu.
#define ON_WM_INITMENUPOPUP()                                                                                     \
    VORBEL_WM(WM_INITMENUPOPUP,                                                                                   \
              self->OnInitMenuPopup(CMenu::FromHandle(reinterpret_cast<HMENU>(wParam)), LOWORD(lParam),           \
                                    static_cast<BOOL>(HIWORD(lParam)));                                           \
              *pResult = 0; return true;)
// wParam tells which style changed; the cast to int restores the negative constants, -16 for
// GWL_STYLE and -20 for GWL_EXSTYLE.
#define ON_WM_STYLECHANGED() \
    VORBEL_WM(WM_STYLECHANGED, self->OnStyleChanged(static_cast<int>(wParam), reinterpret_cast<LPSTYLESTRUCT>(lParam)); *pResult = 0; return true;)
// wParam is handed over whole: its low word is the event and, for creation and destruction, its
// high word is the child's id.
#define ON_WM_PARENTNOTIFY() \
    VORBEL_WM(WM_PARENTNOTIFY, self->OnParentNotify(static_cast<UINT>(wParam), lParam); *pResult = 0; return true;)

// ---- Private, registered and thread messages ----
#define ON_MESSAGE(message, memberFxn) VORBEL_WM(message, *pResult = self->memberFxn(wParam, lParam); return true;)
// A registered message gets its number at run time, so the row stores the variable's address, and
// 0xC000, the start of the registered range, stands in the message field. The variable must live
// as long as the static table.
#define ON_REGISTERED_MESSAGE(nMessageVariable, memberFxn) \
    VORBEL_MSG_ENTRY(0xC000, 0, 0, 0, &nMessageVariable, *pResult = self->memberFxn(wParam, lParam); return true;)
// Thread messages have no sender waiting for an answer, so the handler returns nothing and the
// result is 0.
#define ON_THREAD_MESSAGE(message, memberFxn) VORBEL_WM(message, self->memberFxn(wParam, lParam); *pResult = 0; return true;)
#define ON_REGISTERED_THREAD_MESSAGE(nMessageVariable, memberFxn) \
    VORBEL_MSG_ENTRY(0xC000, 0, 0, 0, &nMessageVariable, self->memberFxn(wParam, lParam); *pResult = 0; return true;)

// ---- Commands, control notifications and their reflections ----
#define ON_COMMAND(id, memberFxn) VORBEL_MSG_ENTRY(WM_COMMAND, CN_COMMAND, (UINT)(id), (UINT)(id), nullptr, self->memberFxn(); return true;)
// The handler receives the command id, and by returning FALSE it passes the command on to the next
// candidate.
#define ON_COMMAND_EX(id, memberFxn) \
    VORBEL_MSG_ENTRY(WM_COMMAND, CN_COMMAND, (UINT)(id), (UINT)(id), nullptr, return self->memberFxn(static_cast<UINT>(wParam)) != FALSE;)
// One handler serves the ids from id to idLast, both included, and gets the actual one: for 100 to
// 105, choosing 103 passes 103.
#define ON_COMMAND_RANGE(id, idLast, memberFxn) \
    VORBEL_MSG_ENTRY(WM_COMMAND, CN_COMMAND, (UINT)(id), (UINT)(idLast), nullptr, self->memberFxn(static_cast<UINT>(wParam)); return true;)
// Shares WM_COMMAND with the real commands and is told apart by its code alone. wParam then
// carries a CCmdUI pointer instead of an id.
#define ON_UPDATE_COMMAND_UI(id, memberFxn)                                                       \
    VORBEL_MSG_ENTRY(WM_COMMAND, CN_UPDATE_COMMAND_UI, (UINT)(id), (UINT)(id), nullptr,           \
                     self->memberFxn(reinterpret_cast<CCmdUI*>(wParam)); return true;)
// The handler is not given the id separately; it has to read it from the CCmdUI object.
#define ON_UPDATE_COMMAND_UI_RANGE(id, idLast, memberFxn)                                         \
    VORBEL_MSG_ENTRY(WM_COMMAND, CN_UPDATE_COMMAND_UI, (UINT)(id), (UINT)(idLast), nullptr,       \
                     self->memberFxn(reinterpret_cast<CCmdUI*>(wParam)); return true;)
// The code field holds the notification, so the same control can have separate rows for different
// notifications.
#define ON_CONTROL(code, id, memberFxn) VORBEL_MSG_ENTRY(WM_COMMAND, (UINT)(code), (UINT)(id), (UINT)(id), nullptr, self->memberFxn(); return true;)
#define ON_CONTROL_RANGE(code, id, idLast, memberFxn) \
    VORBEL_MSG_ENTRY(WM_COMMAND, (UINT)(code), (UINT)(id), (UINT)(idLast), nullptr, self->memberFxn(static_cast<UINT>(wParam)); return true;)
// The control handles its own notification, so no id is needed. It reports handled, which keeps
// the parent from seeing it.
#define ON_CONTROL_REFLECT(code, memberFxn) \
    VORBEL_MSG_ENTRY(WM_REFLECT_BASE + WM_COMMAND, (UINT)(code), 0, 0, nullptr, self->memberFxn(); return true;)
// Here the control decides: FALSE leaves the notification to the parent.
#define ON_CONTROL_REFLECT_EX(code, memberFxn) \
    VORBEL_MSG_ENTRY(WM_REFLECT_BASE + WM_COMMAND, (UINT)(code), 0, 0, nullptr, return self->memberFxn() != FALSE;)
// The parameters are not those of the raw WM_NOTIFY: wParam carries the NMHDR pointer and lParam
// the address for the result. The handler writes its answer through that address, not through the
// entry's pResult.
#define ON_NOTIFY(code, id, memberFxn)                                                             \
    VORBEL_MSG_ENTRY(WM_NOTIFY, (UINT)(code), (UINT)(id), (UINT)(id), nullptr,                     \
                     self->memberFxn(reinterpret_cast<NMHDR*>(wParam), reinterpret_cast<LRESULT*>(lParam)); return true;)
// Takes the id from the notification header, because wParam is already used for the header itself.
#define ON_NOTIFY_RANGE(code, id, idLast, memberFxn)                                                   \
    VORBEL_MSG_ENTRY(WM_NOTIFY, (UINT)(code), (UINT)(id), (UINT)(idLast), nullptr,                     \
                     self->memberFxn(static_cast<UINT>(reinterpret_cast<NMHDR*>(wParam)->idFrom),      \
                                     reinterpret_cast<NMHDR*>(wParam), reinterpret_cast<LRESULT*>(lParam)); \
                     return true;)
#define ON_NOTIFY_REFLECT(code, memberFxn)                                                          \
    VORBEL_MSG_ENTRY(WM_REFLECT_BASE + WM_NOTIFY, (UINT)(code), 0, 0, nullptr,                      \
                     self->memberFxn(reinterpret_cast<NMHDR*>(wParam), reinterpret_cast<LRESULT*>(lParam)); return true;)
// As with the other reflected notifications the id is 0, but the handler's FALSE lets the parent
// handle it as well.
#define ON_NOTIFY_REFLECT_EX(code, memberFxn)                                                              \
    VORBEL_MSG_ENTRY(WM_REFLECT_BASE + WM_NOTIFY, (UINT)(code), 0, 0, nullptr,                             \
                     return self->memberFxn(reinterpret_cast<NMHDR*>(wParam), reinterpret_cast<LRESULT*>(lParam)) != FALSE;)

// Shorthands that fix the notification code; their handlers take no arguments, so a handler shared
// by several ids cannot tell which control sent it.
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)
#define ON_BN_SETFOCUS(id, memberFxn) ON_CONTROL(BN_SETFOCUS, id, memberFxn)
#define ON_BN_KILLFOCUS(id, memberFxn) ON_CONTROL(BN_KILLFOCUS, id, memberFxn)
// Sent after the changed text has been drawn, whereas EN_UPDATE comes just before.
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_EN_UPDATE(id, memberFxn) ON_CONTROL(EN_UPDATE, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) ON_CONTROL(EN_SETFOCUS, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
#define ON_EN_MAXTEXT(id, memberFxn) ON_CONTROL(EN_MAXTEXT, id, memberFxn)
#define ON_EN_VSCROLL(id, memberFxn) ON_CONTROL(EN_VSCROLL, id, memberFxn)
// A static control sends its click notifications only if it has the SS_NOTIFY style.
#define ON_STN_CLICKED(id, memberFxn) ON_CONTROL(STN_CLICKED, id, memberFxn)
#define ON_STN_DBLCLK(id, memberFxn) ON_CONTROL(STN_DBLCLK, id, memberFxn)
// A list box sends its selection notifications only if it has the LBS_NOTIFY style.
#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(LBN_SELCHANGE, id, memberFxn)
#define ON_LBN_DBLCLK(id, memberFxn) ON_CONTROL(LBN_DBLCLK, id, memberFxn)
// At this point the edit part still shows the old text, so a handler should read the new choice
// from the list.
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
// Sent for typing in the edit part, not for picking an entry from the list.
#define ON_CBN_EDITCHANGE(id, memberFxn) ON_CONTROL(CBN_EDITCHANGE, id, memberFxn)
#define ON_CBN_DROPDOWN(id, memberFxn) ON_CONTROL(CBN_DROPDOWN, id, memberFxn)
#define ON_CBN_CLOSEUP(id, memberFxn) ON_CONTROL(CBN_CLOSEUP, id, memberFxn)
// Tells that the user's choice is accepted, as opposed to a list closed without choosing.
#define ON_CBN_SELENDOK(id, memberFxn) ON_CONTROL(CBN_SELENDOK, id, memberFxn)

// Reflected WM_CTLCOLOR messages carry this record.
struct AFX_CTLCOLOR {
    HWND hWnd;
    HDC hDC;
    // One of the CTLCOLOR_ values below, telling what kind of control is asking.
    UINT nCtlType;
};
// Keeps a notification header together with the place where its result is to be written.
struct AFX_NOTIFY {
    LRESULT* pResult;
    NMHDR* pNMHDR;
};

// These follow the order of the separate Win32 colour messages, so each value is an offset from
// WM_CTLCOLORMSGBOX (0x0132): CTLCOLOR_STATIC, 6, corresponds to 0x0138.
#define CTLCOLOR_MSGBOX 0
#define CTLCOLOR_EDIT 1
#define CTLCOLOR_LISTBOX 2
#define CTLCOLOR_BTN 3
#define CTLCOLOR_DLG 4
#define CTLCOLOR_SCROLLBAR 5
#define CTLCOLOR_STATIC 6

// List box and combo box codes overlap, as both selection changes are 1, so a row depends on the
// control id to tell them apart.
#define LBN_SELCHANGE 1
#define LBN_DBLCLK 2
#define CBN_SELCHANGE 1
#define CBN_DBLCLK 2
#define CBN_SETFOCUS 3
#define CBN_KILLFOCUS 4
#define CBN_EDITCHANGE 5
#define CBN_EDITUPDATE 6
#define CBN_DROPDOWN 7
#define CBN_CLOSEUP 8
// Of these two, exactly one ends a list selection: this one when the choice is accepted,
// CBN_SELENDCANCEL when it is to be ignored.
#define CBN_SELENDOK 9
#define CBN_SELENDCANCEL 10
