// Inside the platform layer only: the record behind each HWND and the Qt widgets that show it.
// A window with a screen presence has two widgets: the frame widget covers the whole window rectangle (the
// non-client area is painted there) and the client widget covers the client rectangle; child windows are Qt
// children of their parent's client widget, so Qt clips them to it as the platform clips children to the client.
// Both widgets present one surface image of the window's size, into which every DC of the window draws.
#pragma once

#include <QImage>
#include <QRegion>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Win32Constants.h"
#include "platform/base/Win32Types.h"

class CWinThread;
class QTimer;
class QInputMethodEvent;

namespace platform::detail {

class FrameWidget;
class ClientWidget;

struct WindowClass {
    std::wstring name;
    UINT style = 0;
    WNDPROC proc = nullptr;
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    int wndExtra = 0;
    int clsExtra = 0;
    bool system = false;  // built-in control classes
};

struct ScrollBarState {
    SCROLLINFO info{sizeof(SCROLLINFO), 0, 0, 100, 0, 0, 0};
    bool shown = false;
    bool enabled = true;
};

struct TimerRecord {
    QTimer* timer = nullptr;
    TIMERPROC proc = nullptr;
};

struct WindowRecord {
    HWND handle = nullptr;
    const WindowClass* cls = nullptr;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    HWND parent = nullptr;  // child windows: the parent; top-level windows: none
    HWND owner = nullptr;   // top-level windows: the owner
    UINT_PTR id = 0;        // control id of a child window
    HMENU menu = nullptr;   // menu of a top-level window
    HINSTANCE instance = nullptr;
    LONG_PTR userData = 0;
    std::map<int, LONG_PTR> extraLongs;  // window extra bytes by offset (DWLP_MSGRESULT and friends)
    std::wstring text;
    HFONT font = nullptr;
    HICON bigIcon = nullptr;
    HICON smallIcon = nullptr;
    bool messageOnly = false;

    // Geometry: top-level windows in screen coordinates, child windows in the parent's client coordinates.
    RECT window{0, 0, 0, 0};
    RECT client{0, 0, 0, 0};  // relative to the window's top-left corner
    RECT restore{0, 0, 0, 0};  // the normal rectangle while minimised or maximised
    bool visible = false;
    bool enabled = true;
    bool minimized = false;
    bool maximized = false;
    bool destroying = false;
    bool going = false;    // DestroyWindow has begun: the windows it owns go first, then it
    bool created = false;  // WM_CREATE has been answered

    // Painting.
    QImage surface;
    QRegion invalid;  // window coordinates
    bool eraseNeeded = false;
    bool ncInvalid = true;
    bool inPaint = false;
    int redrawLocks = 0;  // WM_SETREDRAW FALSE
    std::optional<QRegion> region;  // window region, window coordinates
    bool layeredAlphaSet = false;
    BYTE layeredAlpha = 255;
    bool colorKeySet = false;
    COLORREF colorKey = 0;
    bool perPixelAlpha = false;  // UpdateLayeredWindow content
    bool layeredContent = false;  // the surface holds what UpdateLayeredWindow gave; the window paints nothing
    // The shape last given to the desktop for the colour key (none while the window has no key), and whether a
    // check of it after the next paint is already waiting.
    std::optional<QRegion> keyShape;
    bool keyShapeQueued = false;

    // Input.
    DWORD trackFlags = 0;
    DWORD hoverTime = 0;
    QTimer* hoverTimer = nullptr;
    POINT hoverOrigin{0, 0};
    HCURSOR cursor = nullptr;  // last cursor set while over this window

    // Input context of the input method.
    bool imeComposing = false;
    std::wstring imeComposition;  // being composed, not yet committed
    std::wstring imeResult;       // committed by the last composition message

    // Scroll bars of the window itself (WS_HSCROLL/WS_VSCROLL).
    ScrollBarState hscroll;
    ScrollBarState vscroll;

    std::map<UINT_PTR, TimerRecord> timers;
    std::vector<HWND> children;  // z-order, topmost first
    HWND lastActivePopup = nullptr;
    HWND focusChild = nullptr;  // the focus to restore when the top-level is activated again

    // Flashing for attention: on, and until when (milliseconds of the tick count; 0 until stopped or activated).
    bool flashing = false;
    unsigned long long flashUntil = 0;

    // The native window whose window manager was told not to give it the keyboard (it was shown without activation);
    // 0 while the window manager may give it.
    std::uintptr_t keyboardRefused = 0;
    // Shown without activation and not activated since: as into a minimised window, the program's own focus moves into
    // it only choose the control that gets the keyboard when it is next activated (see SetFocus).
    bool shownUnactivated = false;
    // The program activated the window before it was mapped, where the toolkit would keep the request even after the
    // window was hidden: it is made when the window is mapped (see RequestDesktopActivation).
    bool activationAwaitsMap = false;

    FrameWidget* frame = nullptr;
    ClientWidget* clientWidget = nullptr;
    QWidget* control = nullptr;  // a Qt control filling the client widget (built-in control classes)
};

// ---- Registry of windows (GUI thread) ----
// The window tables are function statics, which exit() destroys in the reverse order of their first use, among the
// program's own statics. A program ended by exit() from inside the event loop (the toolkit does so when the display
// connection is lost) skips the orderly teardown, so a process-wide service can destroy its hidden window after a
// table went. Once any table is gone the registry answers as if no window existed, and such calls do nothing.
bool WindowTablesGone();
void MarkWindowTablesGone();
template <typename T>
struct WindowTable {
    T table;
    ~WindowTable() { MarkWindowTablesGone(); }
};

WindowRecord* Find(HWND hwnd);
WindowRecord* FindLive(HWND hwnd);  // not being destroyed
std::vector<HWND> TopLevelWindows();  // in z-order, topmost first
std::vector<HWND> AllWindows();       // every window that exists, message-only ones included
void ReorderTopLevel(HWND hwnd, HWND insertAfter);
bool IsTopLevel(const WindowRecord* rec);
// A layered window that is also transparent never takes the mouse: its input goes to what lies below.
bool PassesInputThrough(const WindowRecord* rec);
HWND TopLevelOf(HWND hwnd);
const WindowClass* FindClass(const std::wstring& name);
void EnsureBuiltInClasses();
// Puts a built-in control's Qt widget into the window's client widget and routes its input through the window.
void AttachControl(HWND hwnd, QWidget* control);
void RegisterRichEditClass();
void RegisterListViewClass();
void RegisterComboBoxClass();
void RegisterProgressClass();
void RegisterBuiltInClass(const wchar_t* name, WNDPROC proc, UINT style, HCURSOR cursor, HBRUSH background,
                          int wndExtra);
// Whether the window is a rich edit control, and how many more positions typing may add to it.
bool IsRichEditControl(HWND hwnd);
int RichEditRoomLeft(HWND hwnd);
// Asks a built-in control's parent for its colours (WM_CTLCOLOR*) before the Qt control paints.
void PrepareControlPaint(HWND hwnd);
// Lets a built-in control adjust composed input before Qt takes it; true swallows the event.
bool FilterControlInputMethod(HWND hwnd, QInputMethodEvent* e);
// Whether the window is a built-in edit control (single- or multi-line, or rich edit).
bool IsEditControl(HWND hwnd);
// What an edit control does with one of its standard editing keys, named by the key's place whatever the layout
// types on it: the message it sends itself (WM_COPY for Ctrl+C and Ctrl+Ins, WM_CUT for Ctrl+X and Shift+Del,
// WM_PASTE for Ctrl+V and Shift+Ins, WM_UNDO for Ctrl+Z and Alt+Backspace, EM_SETSEL(0, -1) for Ctrl+A, and EM_REDO
// for Ctrl+Y and Ctrl+Shift+Z).
struct EditKeyCommand {
    bool taken = false;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};
EditKeyCommand EditCommandOfKey(UINT vk, bool shift, bool control, bool alt);
// The same for a WM_KEYDOWN or WM_SYSKEYDOWN with the modifier keys as they are held now.
EditKeyCommand EditCommandOfKeyDown(UINT message, WPARAM wParam);
// Does what the command says to the control; false when the key is none of its editing keys.
bool RunEditKeyCommand(HWND hwnd, const EditKeyCommand& command);

// ---- UI threads (CWinThread::CreateThread): own id and queue, handlers on the GUI thread ----
// Registers the thread and queues its start (InitInstance); its id, 0 when no message loop can run it.
DWORD StartUiThread(CWinThread* thread);
bool IsUiThreadId(DWORD id);
// Queues a thread message (any thread); false when the thread has ended.
bool PostToUiThread(DWORD id, UINT message, WPARAM wParam, LPARAM lParam);
// The UI thread of that id while it runs (GUI thread only).
CWinThread* FindUiThread(DWORD id);
// Ends every UI thread still running (the GUI thread shuts down).
void EndUiThreads();

// ---- Queue (any thread) ----
void RegisterLiveWindow(HWND hwnd);
void UnregisterLiveWindow(HWND hwnd);  // purges its queued messages and releases pending sends with 0
bool IsLiveWindow(HWND hwnd);
void WakeGuiThread();

// ---- Message pipeline (GUI thread) ----
// Runs a retrieved message the way a message loop does: pre-translation, key translation, dispatch. False when the
// pre-translation took the message, so that it was neither translated nor dispatched.
bool RunQueuedMessage(MSG& msg);
// Hook through which the framework layer pre-translates messages (the thread's PreTranslateMessage).
using PreTranslateHook = bool (*)(MSG* msg);
void SetPreTranslateHook(PreTranslateHook hook);
// Hook through which the framework layer handles thread messages (hwnd null) of the GUI thread.
using ThreadMessageHook = void (*)(MSG* msg);
void SetThreadMessageHook(ThreadMessageHook hook);
// Hook called when a window record exists but before its first message (the framework attaches its object).
using CreationHook = void (*)(HWND hwnd, const CREATESTRUCTW* cs);
void SetCreationHook(CreationHook hook);
// Hook called when a window is gone for good (after WM_NCDESTROY).
using DestroyedHook = void (*)(HWND hwnd);
void SetDestroyedHook(DestroyedHook hook);
// Tells the message pipeline that an input message's default processing belongs to the Qt control.
void MarkPassToControl();
// Runs a message as retrieved from the queue; returns whether its default processing belongs to the Qt control.
bool RunMessageForControl(MSG& msg);

LRESULT SendDirect(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
MSG MakeMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// ---- Geometry helpers ----
QPoint ClientOriginOnScreen(const WindowRecord* rec);
QPoint WindowOriginOnScreen(const WindowRecord* rec);
void ApplyWidgetGeometry(WindowRecord* rec);
// Gives a top-level window's widget the icon the desktop shows for it (task bar, title bar, window switcher): its own
// big and small icons (WM_SETICON), else its class's icon, else the program's.
void ApplyWindowIcon(WindowRecord* rec);
// Shows or hides the window's widgets as the record says. A top-level window shown to be activated (by the program's
// request or a person's) says so to the desktop as it is mapped.
void SyncWidgetVisibility(WindowRecord* rec, bool activating = false);
// Tells the desktop the states of the top-level window that its styles give, without making a new native window:
// whether it stays on top (WS_EX_TOPMOST), and whether it stays out of the taskbar and the pager (a tool window, and
// an owned window that asks for no entry of its own).
void SyncDesktopStates(WindowRecord* rec);
// Tells the desktop, before the top-level window is mapped, what it is and whether it may take the keyboard: a window
// shown without activation (or that never takes it) may not, however the window manager chooses whom to give the
// focus to as it takes the window in (see FollowDesktopTakenIn for afterwards), and says what it is by its type (a
// menu, a tip); a window shown to be activated may.
void TellDesktopRole(WindowRecord* rec, bool activating);
// Lets the window manager give the top-level window the keyboard again, before the program asks it to activate the
// window (a person clicked it, or the program activates it): a window that never takes activation stays as it is.
void AllowDesktopFocus(WindowRecord* rec);
// The window manager has taken in a native top-level window it was told to give no keyboard (it set the window's
// state after reading that): a window a person may bring up through the desktop (its taskbar entry, the window
// switching, a restore) may take the keyboard from now on, so that such an activation gives it the keyboard; tool
// windows (tips, balloons, drop lists, pickers) and windows that never take activation (menus) stay refused, and take
// it only when a person clicks them.
void FollowDesktopTakenIn(std::uintptr_t native);
// A control of a dialog that gets the keyboard when the dialog is next activated; nothing for other windows.
void RememberDialogFocus(HWND dialog, HWND control);
// The desktop (its window manager or taskbar) minimised or restored a top-level window: the record follows.
void FollowDesktopMinimized(WindowRecord* rec, bool minimized);
// The desktop (a window manager, another program, or the X server with no window manager) placed or sized a
// top-level window that it shows at `shown`: the window hears of it as of a change of its own and lays itself out.
void FollowDesktopGeometry(WindowRecord* rec, const QRect& shown);
// The deepest window of that top-level window under the point, also while the record still calls it minimised;
// null when the point lies outside it or it takes no input.
HWND WindowFromPointIn(HWND top, POINT point);
// Without a compositing desktop, see-through pixels show black: a top-level window with a colour key is cut to the
// pixels of its surface that are not the key colour (and to its window region). Sets the shape only when it changed;
// clears it once the key is gone. QueueKeyShape does it after the current paint, never from inside it.
void SyncKeyShape(WindowRecord* rec);
void QueueKeyShape(WindowRecord* rec);
// Makes the surface as large as the window. With the client rectangle before the change, only the old client's
// pixels are kept (moved to the new client origin); the frame is painted anew.
void ResizeSurface(WindowRecord* rec, const RECT* oldClient = nullptr);
// Raises or lowers a window's widget (a no-op for top-level windows where the desktop has no stacking).
void RaiseWidget(QWidget* widget);
void LowerWidget(QWidget* widget);

// ---- Painting ----
// Sends WM_NCPAINT, WM_ERASEBKGND and WM_PAINT as needed, drawing into the surface.
void DispatchPaint(WindowRecord* rec);
void PresentWindow(WindowRecord* rec, const QRect& windowRect);
void InvalidateWindowRegion(WindowRecord* rec, const QRegion& windowRegion, bool erase);
void InvalidateNonClient(WindowRecord* rec);

// ---- Input ----
// Both return whether the Qt control of the window should now process the event itself.
enum class MouseKind { Move, Press, Release, DoubleClick, Wheel };
bool RouteMouseEvent(WindowRecord* rec, MouseKind kind, const QPoint& globalPos, int button, int buttons,
                     int modifiers, int wheelDelta);
// The native codes tell the left Shift key from the right one and the place of a key on the keyboard; text is what
// the key types, on its release too (it decides the key's code; only a press sends characters).
bool RouteKeyEvent(WindowRecord* rec, bool press, int qtKey, int modifiers, const std::wstring& text,
                   bool autoRepeat, unsigned nativeScanCode, unsigned nativeVirtualKey);
void StartSizeMove(HWND hwnd, int edge);  // edge 0 moves; WMSZ_* sizes
void NotifyLeftAllWindows();
// What of one input-method event the window's procedure left to the default processing: a Qt control takes only
// that. gone when the window went while handling it.
struct InputMethodRoute {
    bool gone = false;
    bool commitPassed = true;
    bool preeditPassed = true;
};
// Turns composed input into WM_IME_STARTCOMPOSITION / WM_IME_COMPOSITION / WM_IME_ENDCOMPOSITION for the focused
// window (hwnd when none has the focus).
InputMethodRoute RouteInputMethodEvent(HWND hwnd, const std::wstring& preedit, const std::wstring& commit);
void NotifyQtActivation(WindowRecord* rec, bool active);
// The window that an activation of the window gives the keyboard to, by every path (an activation the program asks
// for, the desktop's own, the request to the window manager): its top-level window, or, when a modal dialog disabled
// that one, the enabled end of the chain of its last active pop-ups, where the person types; none when the window is
// disabled and no enabled window of its chain is shown. A disabled window is never the one activated.
HWND ActivationTargetOf(HWND hwnd);
// Asks the desktop to give the shown top-level window the activation the record gives it (to the window its modal
// chain gives the keyboard to, when it is disabled).
void RequestDesktopActivation(WindowRecord* rec);
// The native window of a top-level window that is shown and staying; 0 for a window that is hidden, going (being
// destroyed), or owned by a window that is going. Nothing is asked of the window manager about any other window: as
// the target, the owner, or the window to activate.
std::uintptr_t StayingNativeWindow(HWND hwnd);
// A new dropped-files record for WM_DROPFILES (the receiver frees it with DragFinish).
HDROP MakeDrop(std::vector<std::wstring> files, POINT clientPoint);
void ForgetWindowInInput(HWND hwnd);
void KillAllTimers(WindowRecord* rec);
DWORD CurrentKeyStateFlags();
POINT LastCursorPos();
// Where the program last saw the pointer, without asking the display.
POINT KnownCursorPos();

// ---- Default window procedure pieces ----
LRESULT DefaultNcHitTest(WindowRecord* rec, POINT screen);
void DefaultNcCalcSize(WindowRecord* rec, RECT* proposed);
void DefaultNcPaint(WindowRecord* rec);

// Fills a rectangle of a DC (device coordinates) with a brush, or a system colour given as COLOR_* + 1.
void FillDcRect(HDC dc, const RECT& rect, HBRUSH brush);
// The shared font of dialogs made from templates with that face and point size.
HFONT DialogFont(const std::wstring& face, int points);

// ---- Monitors ----
RECT VirtualScreenRect();
RECT PrimaryWorkArea();
RECT WorkAreaNear(const RECT& r);
RECT MonitorRectNear(const RECT& r);
// The sizes a top-level window may take: the defaults for the work area near the rectangle, then whatever the
// window's WM_GETMINMAXINFO makes of them (the window may be gone afterwards).
MINMAXINFO QueryMinMaxInfo(HWND hwnd, const RECT& near);

}  // namespace platform::detail
