/*
 * Ties CWnd objects to window handles and runs window messages through them. Creation parks the
 * object in a per-thread slot, from which the creation hook attaches it and installs AfxWndProc as
 * the window procedure. AfxWndProc finds the object in the permanent map, pushes the message on a
 * per-thread stack and calls WindowProc, which tries the message map and then DefWindowProc.
 * Default and ReflectLastMsg read the top of that stack, so they work only while a message is
 * being handled. WM_NCDESTROY undoes the link, and the remaining methods mostly pass the handle on
 * to the matching window function.
 */
#include "platform/windows/Wnd.h"

#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/gdi/Font.h"
#include "platform/gdi/Rgn.h"
#include "platform/windows/WinThread.h"
#include "platform/windows/WindowGuard.h"
#include "platform/windows/WindowInternal.h"

// The framework's own hooks reach the protected parts of a window object through this.
struct CWndAccess {
    static void SetSuper(CWnd* wnd, WNDPROC proc) { wnd->m_pfnSuper = proc; }
    // The qualified call runs the base clean-up even when a derived class overrides OnNcDestroy,
    // so AfxWndProc can finish what such an override left undone.
    static void FinishNcDestroy(CWnd* wnd) { wnd->CWnd::OnNcDestroy(); }
};

namespace {

// Holds plain pointers and owns none of the objects. An entry is what makes an object the window's
// own: the destructor destroys a window only when the entry names that very object.
std::unordered_map<HWND, CWnd*>& PermanentMap() {
    static platform::detail::WindowTable<std::unordered_map<HWND, CWnd*>> map;
    return map.table;
}

// Objects FromHandle made for windows the framework does not own; they go when their window goes.
std::unordered_map<HWND, std::unique_ptr<CWnd>>& TemporaryMap() {
    // This map owns its wrappers, so erasing an entry deletes the object. The window itself
    // survives that, because the destructor finds no permanent entry naming the wrapper.
    static platform::detail::WindowTable<std::unordered_map<HWND, std::unique_ptr<CWnd>>> map;
    return map.table;
}

// The object waiting for the window now being created on this thread. The creation hook empties
// it, so a value still here after the creation call means that no window was attached.
thread_local CWnd* t_windowInit = nullptr;
// The messages being handled on this thread, outermost first. A handler that sends another message
// adds an entry, so back() is the message of the innermost handler still running.
thread_local std::vector<MSG> t_sentMessages;
// What GetCurrentMessage points to when no message is being handled, so its callers never get a
// null pointer.
MSG g_emptyMessage{};

// Does nothing for windows created without a waiting object. Otherwise it performs the same steps
// as SubclassWindow: attach, PreSubclassWindow, then the change of procedure.
void OnWindowCreated(HWND hwnd, const CREATESTRUCTW*) {
    CWnd* wnd = t_windowInit;
    if (!wnd) return;
    // Emptied before any further call, so that a window created from within PreSubclassWindow is
    // not attached to this same object.
    t_windowInit = nullptr;
    wnd->Attach(hwnd);
    wnd->PreSubclassWindow();
    auto old = reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
    // AfxWndProc must not be saved as the previous procedure: DefWindowProc would call it, and it
    // would lead straight back to DefWindowProc without end.
    if (old != &AfxWndProc) CWndAccess::SetSuper(wnd, old);
}

// Deletes the temporary wrapper with its window, so a pointer from FromHandle must not be kept
// beyond the window's life.
void OnWindowDestroyed(HWND hwnd) { TemporaryMap().erase(hwnd); }

// With no thread object, the walk has no stop window and climbs through all the parents. A message
// without a window has no one to ask and is then left untranslated.
bool PreTranslateThroughThread(MSG* msg) {
    CWinThread* thread = AfxGetThread();
    if (thread) return thread->PreTranslateMessage(msg) != FALSE;
    if (msg->hwnd) return CWnd::WalkPreTranslateTree(nullptr, msg) != FALSE;
    return false;
}

void DispatchThreadMessage(MSG* msg) {
    if (CWinThread* thread = AfxGetThread()) thread->DispatchThreadMessageEx(msg);
}

// The constructor of the global object below does the work, so the hooks are set while this file's
// statics are initialised and need no call from the program.
struct HookInstaller {
    HookInstaller() {
        platform::detail::SetCreationHook(&OnWindowCreated);
        platform::detail::SetDestroyedHook(&OnWindowDestroyed);
        platform::detail::SetPreTranslateHook(&PreTranslateThroughThread);
        platform::detail::SetThreadMessageHook(&DispatchThreadMessage);
    }
} g_hookInstaller;

// The destructor removes the entry even when a handler leaves by an exception, so the stack stays
// matched to the handlers really running.
struct SentMessageScope {
    explicit SentMessageScope(const MSG& msg) { t_sentMessages.push_back(msg); }
    ~SentMessageScope() { t_sentMessages.pop_back(); }
};

}  // namespace

// These four wrap special insert-after values for SetWindowPos, not real windows. They never enter
// the permanent map, so their destructors destroy nothing, and FromHandle gives null for such
// values.
const CWnd CWnd::wndTop(HWND_TOP);
const CWnd CWnd::wndBottom(HWND_BOTTOM);
const CWnd CWnd::wndTopMost(HWND_TOPMOST);
const CWnd CWnd::wndNoTopMost(HWND_NOTOPMOST);

// The base map names the messages this class acts on itself: WM_NCDESTROY, and the requests a
// parent offers back to its control. The other default handlers below are reached through the map
// of a derived class that names them.
IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
    ON_WM_NCDESTROY()
    // The base handler only reflects the request to the control, so it needs no DC object.
    VORBEL_WM(WM_CTLCOLOR, {
        auto* ctl = reinterpret_cast<AFX_CTLCOLOR*>(lParam);
        *pResult = reinterpret_cast<LRESULT>(self->OnCtlColor(nullptr, CWnd::FromHandle(ctl->hWnd), ctl->nCtlType));
        return true;
    })
    ON_WM_DRAWITEM()
    ON_WM_MEASUREITEM()
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
    ON_WM_PARENTNOTIFY()
END_MESSAGE_MAP()

void AfxHookWindowCreate(CWnd* wnd) { t_windowInit = wnd; }

// TRUE means the creation hook took the object, FALSE that it was still waiting. The slot is
// emptied in both cases, so the next window created on this thread cannot pick up a stale object.
BOOL AfxUnhookWindowCreate() {
    bool pending = t_windowInit != nullptr;
    t_windowInit = nullptr;
    return pending ? FALSE : TRUE;
}

// Takes each message of an attached window. The object is looked up again for every message, so
// one that was detached in the meantime is no longer called and the default procedure answers
// instead.
LRESULT AfxWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    CWnd* wnd = CWnd::FromHandlePermanent(hwnd);
    if (!wnd) return ::DefWindowProcW(hwnd, message, wParam, lParam);
    MSG msg{hwnd, message, wParam, lParam, 0, {0, 0}};
    LRESULT result;
    {
        // The entry must be on the stack before WindowProc runs, since the handlers call Default
        // and ReflectLastMsg, which resend whatever is on top.
        SentMessageScope scope(msg);
        result = wnd->WindowProc(message, wParam, lParam);
    }
    if (message == WM_NCDESTROY) {
        // A class that answered WM_NCDESTROY itself still lets go of its window.
        auto& map = PermanentMap();
        // The handler may have deleted the object by now, so wnd is compared only as an address.
        // The base OnNcDestroy removes the entry, so finding it still here means that the clean-up
        // has not run.
        auto it = map.find(hwnd);
        if (it != map.end() && it->second == wnd) {
            // The scope above has already taken the message off. It goes back on because the base
            // OnNcDestroy calls Default, which would otherwise resend an outer message or none at
            // all.
            t_sentMessages.push_back(msg);
            CWndAccess::FinishNcDestroy(wnd);
            t_sentMessages.pop_back();
        }
    }
    return result;
}

// Registers one window class for each combination of style, cursor, background and icon, and gives
// the same name again for a repeated combination. The name is built from those values: style 8
// begins it with "Afx:8:".
LPCTSTR AfxRegisterWndClass(UINT classStyle, HCURSOR cursor, HBRUSH background, HICON icon) {
    static std::map<std::tuple<UINT, HCURSOR, HBRUSH, HICON>, std::wstring> names;
    auto key = std::make_tuple(classStyle, cursor, background, icon);
    auto it = names.find(key);
    if (it != names.end()) return it->second.c_str();
    std::wstring name = platform::FormatWide(L"Afx:%x:%p:%p:%p", classStyle, static_cast<void*>(cursor),
                                             static_cast<void*>(background), static_cast<void*>(icon));
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.style = classStyle;
    // The class starts with the plain default procedure. For a framework window the creation hook
    // replaces it with AfxWndProc and keeps this one as the procedure that DefWindowProc calls.
    wc.lpfnWndProc = &::DefWindowProcW;
    wc.hCursor = cursor;
    wc.hbrBackground = background;
    wc.hIcon = icon;
    wc.lpszClassName = name.c_str();
    ::RegisterClassExW(&wc);
    // The pointer stays valid for later calls, because a std::map never moves its elements and
    // nothing here removes one.
    return names.emplace(key, name).first->second.c_str();
}

BOOL AfxRegisterClass(WNDCLASSW* wc) {
    if (!wc) return FALSE;
    WNDCLASSW existing;
    // A name already registered counts as success, so repeated calls do no harm, but the class
    // keeps its first settings and the ones passed now are not applied.
    if (::GetClassInfoW(nullptr, wc->lpszClassName, &existing)) return TRUE;
    return ::RegisterClassW(wc) != 0;
}

// ---- Construction and the handle map ----

CWnd::CWnd() = default;
// Only stores the handle, without entering the permanent map. Such an object receives no messages,
// and its destruction leaves the window alone.
CWnd::CWnd(HWND hwnd) : m_hWnd(hwnd) {}

CWnd::~CWnd() {
    platform::detail::ForgetWindowObject(this);
    if (platform::detail::WindowTablesGone()) return;  // at exit, after the tables went
    // True only for the object that the map names as the window's own. Temporary wrappers, stack
    // wrappers and detached objects skip this branch, so their windows live on.
    if (m_hWnd && PermanentMap().count(m_hWnd) && PermanentMap()[m_hWnd] == this) {
        // An object that goes before its window takes the window with it, as the framework does.
        HWND hwnd = m_hWnd;
        // The derived parts of the object are already destroyed here, so messages sent during the
        // destruction reach the CWnd versions of the virtual methods. A class whose own handlers
        // must see them has to destroy its window earlier.
        if (::IsWindow(hwnd)) ::DestroyWindow(hwnd);
        // The map is searched afresh because OnNcDestroy normally removed the entry during the
        // call above. The local copy of the handle is needed because Detach clears m_hWnd.
        auto it = PermanentMap().find(hwnd);
        if (it != PermanentMap().end() && it->second == this) PermanentMap().erase(it);
        m_hWnd = nullptr;
    }
}

CWnd* CWnd::FromHandlePermanent(HWND hwnd) {
    // Once the tables are gone at exit, every handle counts as unknown, so AfxWndProc passes late
    // messages to the default procedure instead of reading a destroyed map.
    if (!hwnd || platform::detail::WindowTablesGone()) return nullptr;
    auto it = PermanentMap().find(hwnd);
    return it == PermanentMap().end() ? nullptr : it->second;
}

// Prefers the window's own object, then an existing wrapper, and makes a wrapper only as a last
// step. Repeated calls give the same wrapper until the window is destroyed or an object is
// attached to it.
CWnd* CWnd::FromHandle(HWND hwnd) {
    if (!hwnd) return nullptr;
    if (CWnd* wnd = FromHandlePermanent(hwnd)) return wnd;
    if (hwnd == HWND_TOP || hwnd == HWND_BOTTOM || hwnd == HWND_TOPMOST || hwnd == HWND_NOTOPMOST) return nullptr;
    auto& temps = TemporaryMap();
    auto it = temps.find(hwnd);
    if (it != temps.end()) return it->second.get();
    // A dead handle gets no wrapper, since no later destruction of that window would take the
    // entry out again. The desktop window is let through by name.
    if (!::IsWindow(hwnd) && hwnd != ::GetDesktopWindow()) return nullptr;
    auto wnd = std::make_unique<CWnd>(hwnd);
    // Taken before the move, which leaves the unique_ptr empty.
    CWnd* raw = wnd.get();
    temps[hwnd] = std::move(wnd);
    return raw;
}

BOOL CWnd::Attach(HWND hwnd) {
    // An object holds one window at a time, so a second Attach fails until Detach has run. A null
    // handle fails as well.
    if (!hwnd || m_hWnd) return FALSE;
    m_hWnd = hwnd;
    PermanentMap()[hwnd] = this;
    // From here on FromHandle gives the permanent object. The wrapper is deleted, so pointers to
    // it obtained earlier must no longer be used.
    TemporaryMap().erase(hwnd);
    return TRUE;
}

// Separates the object from the window and returns the handle; the window lives on. The window
// procedure is not touched, so a subclassed window should be released with UnsubclassWindow.
HWND CWnd::Detach() {
    HWND hwnd = m_hWnd;
    if (hwnd && !platform::detail::WindowTablesGone()) {
        auto it = PermanentMap().find(hwnd);
        // The entry goes only if it names this object, so detaching a wrapper does not cut the
        // window off from its permanent object.
        if (it != PermanentMap().end() && it->second == this) PermanentMap().erase(it);
    }
    m_hWnd = nullptr;
    return hwnd;
}

BOOL CWnd::SubclassWindow(HWND hwnd) {
    // Attaching comes before the change of procedure: AfxWndProc would find no object for a
    // message arriving in between and would send it to DefWindowProcW, past the window's previous
    // procedure.
    if (!Attach(hwnd)) return FALSE;
    PreSubclassWindow();
    auto old = reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
    // Saved so that messages without a handler still reach the control's own code. AfxWndProc
    // itself is left out, as in the creation hook, to avoid an endless loop.
    if (old != &AfxWndProc) m_pfnSuper = old;
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
    HWND item = parent ? ::GetDlgItem(parent->m_hWnd, static_cast<int>(id)) : nullptr;
    return item ? SubclassWindow(item) : FALSE;
}

HWND CWnd::UnsubclassWindow() {
    // Must run before Detach, which clears the handle this call needs. Without a saved procedure
    // there is nothing to put back and only the link is removed.
    if (m_pfnSuper) ::SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    m_pfnSuper = nullptr;
    return Detach();
}

// ---- Creation ----

BOOL CWnd::PreCreateWindow(CREATESTRUCT& cs) {
    // An override may change any field of the structure, because CreateEx passes every value on
    // from it. Only a missing class name is filled in here, with a class that reports double
    // clicks and shows the arrow.
    if (!cs.lpszClass) cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW));
    return TRUE;
}

void CWnd::PreSubclassWindow() {}
// Empty here; a derived class may delete itself in it. Code that can reach it must therefore not
// touch the object afterwards, as CreateEx takes care not to.
void CWnd::PostNcDestroy() {}
void CWnd::CalcWindowRect(LPRECT, UINT) {}

BOOL CWnd::Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                  CCreateContext*) {
    // WS_CHILD is added whatever style was asked for. The creation context is not used, and the
    // window gets a null creation parameter.
    return CreateEx(0, className, windowName, style | WS_CHILD, rect, parent, id, nullptr);
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect,
                    CWnd* parent, UINT id, LPVOID param) {
    // Turns the corners into a position and a size: {10, 20, 110, 70} becomes x 10, y 20, width
    // 100, height 50. The id travels in the menu argument, which holds the control id for a child
    // window.
    return CreateEx(exStyle, className, windowName, style, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr,
                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), param);
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU idOrMenu, LPVOID param) {
    CREATESTRUCT cs{};
    cs.dwExStyle = exStyle;
    cs.lpszClass = className;
    cs.lpszName = windowName;
    cs.style = static_cast<LONG>(style);
    cs.x = x;
    cs.y = y;
    cs.cx = width;
    cs.cy = height;
    cs.hwndParent = parent;
    cs.hMenu = idOrMenu;
    cs.lpCreateParams = param;
    if (!PreCreateWindow(cs)) {
        // No window was made, so no WM_NCDESTROY will come and the clean-up runs here. The object
        // may be deleted by it, so only the return follows.
        PostNcDestroy();
        return FALSE;
    }
    // Must come directly before the creation call: the hook gives the waiting object to the next
    // window created on this thread.
    AfxHookWindowCreate(this);
    HWND hwnd = ::CreateWindowExW(cs.dwExStyle, cs.lpszClass, cs.lpszName, static_cast<DWORD>(cs.style), cs.x, cs.y,
                                  cs.cx, cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
    // When the window never reached this object, its clean-up has not run: do it now. (A window that was
    // attached and then failed went through WM_NCDESTROY, which already did, and may have deleted this.)
    if (!AfxUnhookWindowCreate()) PostNcDestroy();
    // Tests the local handle, not m_hWnd, because the object may already have been deleted by its
    // clean-up.
    if (!hwnd) return FALSE;
    return TRUE;
}

BOOL CWnd::DestroyWindow() {
    if (!m_hWnd) return FALSE;
    return ::DestroyWindow(m_hWnd);
}

// ---- Message handling ----

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    // A FALSE from OnWndMsg means that no handler took the message and its result was not set, so
    // the default processing supplies the result.
    if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
    return result;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // A window that had its own procedure, such as a built-in control, keeps its behaviour this
    // way: whatever the object does not handle still goes there.
    if (m_pfnSuper) return ::CallWindowProcW(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProcW(m_hWnd, message, wParam, lParam);
}

// Sorts a message by kind. Commands and notifications go through OnCommand and OnNotify, colour
// requests are merged into one message, and the rest go to the message map as they are. FALSE
// leaves the message to DefWindowProc, and result is written only on TRUE.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    LRESULT r = 0;
    if (message == WM_COMMAND) {
        if (OnCommand(wParam, lParam)) {
            if (result) *result = 1;
            return TRUE;
        }
        return FALSE;
    }
    if (message == WM_NOTIFY) {
        auto* nmhdr = reinterpret_cast<NMHDR*>(lParam);
        // A notification without a header or a sending window is not dispatched, so OnNotify may
        // use both without testing them.
        if (nmhdr && nmhdr->hwndFrom && OnNotify(wParam, lParam, &r)) {
            if (result) *result = r;
            return TRUE;
        }
        return FALSE;
    }
    if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
        // The colour messages have consecutive numbers, so the distance from the first one gives
        // the control type: WM_CTLCOLOREDIT gives 1 and WM_CTLCOLORSTATIC gives 6. One map entry
        // can thus serve them all. The structure lives on the stack, so a handler must not keep
        // its address.
        AFX_CTLCOLOR ctl{reinterpret_cast<HWND>(lParam), reinterpret_cast<HDC>(wParam), message - WM_CTLCOLORMSGBOX};
        if (DispatchToMessageMap(WM_CTLCOLOR, 0, reinterpret_cast<LPARAM>(&ctl), &r)) {
            if (result) *result = r;
            return TRUE;
        }
        return FALSE;
    }
    if (DispatchToMessageMap(message, wParam, lParam, &r)) {
        if (result) *result = r;
        return TRUE;
    }
    return FALSE;
}

// FALSE lets WalkPreTranslateTree go on to the parent; an override returns TRUE when it has used
// up the message.
BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    // The low word is the command or control id and the high word the notification code:
    // 0x03000064 is control 100 with code 0x0300.
    UINT id = LOWORD(wParam);
    auto control = reinterpret_cast<HWND>(lParam);
    int code = HIWORD(wParam);
    if (!control) {
        CCmdUI state;
        state.m_nID = id;
        // With no control the command comes from a menu or an accelerator. The update handler is
        // asked first, so a shortcut cannot run a command that the menu would show as disabled.
        OnCmdMsg(id, static_cast<int>(CN_UPDATE_COMMAND_UI), &state, nullptr);
        // A disabled command is reported as handled, so it ends here. The test of m_bEnableChanged
        // lets commands through whose state no handler has set.
        if (state.m_bEnableChanged && !state.m_bEnabled) return TRUE;
        // Replaces the high word, which is 1 for an accelerator and 0 for a menu, so that one
        // handler entry serves both.
        code = CN_COMMAND;
    } else {
        // The control's own object may answer first; the parent's handlers see the notification
        // only if it does not. A control with id 0 is offered to its own object but not routed
        // further.
        if (ReflectLastMsg(control)) return TRUE;
        if (id == 0) return FALSE;
    }
    return OnCmdMsg(id, code, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* result) {
    auto* nmhdr = reinterpret_cast<NMHDR*>(lParam);
    HWND control = nmhdr->hwndFrom;
    // The id is read from the sending window, and wParam is ignored.
    UINT id = static_cast<UINT>(::GetDlgCtrlID(control));
    if (ReflectLastMsg(control, result)) return TRUE;
    AFX_NOTIFY notify{result, nmhdr};
    // Packs the low 16 bits of the code with WM_NOTIFY in the high word, which keeps these codes
    // apart from WM_COMMAND ones. Code -2 becomes 0x004EFFFE.
    return OnCmdMsg(id, static_cast<int>(MAKELONG(nmhdr->code, WM_NOTIFY)), &notify, nullptr);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    return ReflectChildNotify(message, wParam, lParam, result);
}

// Runs on the control's object with the message its parent received, and offers it to the
// control's own handlers under a shifted number. FALSE hands the message back to the parent.
BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (message) {
        case WM_HSCROLL:
        case WM_VSCROLL:
        case WM_PARENTNOTIFY:
        case WM_DRAWITEM:
        case WM_MEASUREITEM:
            return OnWndMsg(WM_REFLECT_BASE + message, wParam, lParam, result);
        case WM_COMMAND: {
            int code = HIWORD(wParam);
            // The qualified call asks only the message map of the control, passing by an OnCmdMsg
            // override that might route the command to other objects. The id is 0 because the
            // control is already known.
            if (CCmdTarget::OnCmdMsg(0, static_cast<int>(MAKELONG(code, WM_REFLECT_BASE + WM_COMMAND)), nullptr,
                                     nullptr)) {
                if (result) *result = 1;
                return TRUE;
            }
            return FALSE;
        }
        case WM_NOTIFY: {
            auto* nmhdr = reinterpret_cast<NMHDR*>(lParam);
            // Gives the handler somewhere to write when the caller wants no result, as OnCommand
            // and the scroll handlers do by default.
            LRESULT dummy = 0;
            AFX_NOTIFY notify{result ? result : &dummy, nmhdr};
            return CCmdTarget::OnCmdMsg(0, static_cast<int>(MAKELONG(nmhdr->code, WM_REFLECT_BASE + WM_NOTIFY)),
                                        &notify, nullptr);
        }
        default:
            if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
                AFX_CTLCOLOR ctl{m_hWnd, reinterpret_cast<HDC>(wParam), message - WM_CTLCOLORMSGBOX};
                LRESULT r = 0;
                // Zero is no brush, so it counts as no answer and the parent may still choose the
                // colours.
                if (DispatchToMessageMap(WM_REFLECT_BASE + WM_CTLCOLOR, 0, reinterpret_cast<LPARAM>(&ctl), &r) &&
                    r != 0) {
                    if (result) *result = r;
                    return TRUE;
                }
            }
            return FALSE;
    }
}

// Offers the message being handled to the control it concerns. It works only for a control with a
// permanent object, since a temporary wrapper has no handlers of a derived class, and it must be
// called from within the handling of the parent's message.
BOOL CWnd::ReflectLastMsg(HWND child, LRESULT* result) {
    CWnd* wnd = FromHandlePermanent(child);
    if (!wnd || t_sentMessages.empty()) return FALSE;
    // The reference is read only to fill the arguments. It must not be used after the call,
    // because nested messages can grow the vector and move its elements.
    const MSG& msg = t_sentMessages.back();
    return wnd->OnChildNotify(msg.message, msg.wParam, msg.lParam, result);
}

// Asks the objects from the message's window upwards, and the first to return TRUE ends the walk.
// Windows without a permanent object are passed over, but their parents are still asked.
BOOL CWnd::WalkPreTranslateTree(HWND stop, MSG* msg) {
    for (HWND h = msg->hwnd; h; h = ::GetParent(h)) {
        CWnd* wnd = FromHandlePermanent(h);
        if (wnd && wnd->PreTranslateMessage(msg)) return TRUE;
        // Tested after the call, so the stop window itself is asked too. A null stop never
        // matches, and the walk then ends at the topmost parent.
        if (h == stop) break;
    }
    return FALSE;
}

BOOL CWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) {
    return CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CWnd::DoDataExchange(CDataExchange*) {}
// Null makes the scroll methods below act on the window's own bars. An override that returns a
// control redirects them to it.
CScrollBar* CWnd::GetScrollBarCtrl(int) const { return nullptr; }

// Resends the message with its original parameters, so a handler that changes its own arguments
// does not change what the default processing sees. Outside message handling it does nothing and
// gives 0.
LRESULT CWnd::Default() {
    if (t_sentMessages.empty()) return 0;
    const MSG msg = t_sentMessages.back();
    return DefWindowProc(msg.message, msg.wParam, msg.lParam);
}

// The pointer leads into the per-thread stack, so it holds only until another message is sent or
// the current one ends. Copy the message to keep it.
const MSG* CWnd::GetCurrentMessage() { return t_sentMessages.empty() ? &g_emptyMessage : &t_sentMessages.back(); }

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::SendMessageW(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::PostMessageW(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::SendNotifyMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::SendNotifyMessageW(m_hWnd, message, wParam, lParam);
}

// A child gets the message before its own descendants do. With permanentOnly, a child without an
// object is left out, yet its descendants are still searched.
void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL deep, BOOL permanentOnly) {
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (!permanentOnly || FromHandlePermanent(child)) ::SendMessageW(child, message, wParam, lParam);
        if (deep && ::GetWindow(child, GW_CHILD)) {
            // Lends this method to a bare handle for the recursion. The wrapper is not entered in
            // the map, so the child's own object stays in place.
            CWnd wrapper(child);
            wrapper.SendMessageToDescendants(message, wParam, lParam, deep, permanentOnly);
            wrapper.m_hWnd = nullptr;
        }
    }
}

// ---- Modal loop ----

BOOL CWnd::ContinueModal() { return (m_nFlags & WF_CONTINUEMODAL) != 0; }

void CWnd::EndModalLoop(int result) {
    // The result is stored even when no loop is running. Clearing the flag below makes a second
    // call change only the result, without asking to leave a loop again.
    m_nModalResult = result;
    if (m_nFlags & WF_CONTINUEMODAL) {
        m_nFlags &= ~WF_CONTINUEMODAL;
        platform::detail::ExitModalLoop(m_modalLoop);
    }
}

int CWnd::RunModalLoop(DWORD flags) {
    m_nFlags |= (WF_MODALLOOP | WF_CONTINUEMODAL);
    // The flag shows a hidden window here, before the first message is waited for.
    if ((flags & MLF_SHOWONIDLE) && m_hWnd && !(GetStyle() & WS_VISIBLE)) {
        ShowWindow(SW_SHOWNORMAL);
        UpdateWindow();
    }
    // Kept because m_hWnd becomes null when the window is destroyed. The flags are still read
    // after that, so the object itself has to outlive the loop.
    HWND hwnd = m_hWnd;
    while ((m_nFlags & WF_CONTINUEMODAL) && ::IsWindow(hwnd)) {
        if (!platform::detail::RunModalLoopOnce(&m_modalLoop)) {
            // WM_QUIT ends the modal loop; the outer loop sees it too.
            m_nFlags &= ~WF_CONTINUEMODAL;
            break;
        }
    }
    m_nFlags &= ~(WF_MODALLOOP | WF_CONTINUEMODAL);
    // The value last given to EndModalLoop, which is -1 when the window was destroyed while the
    // loop ran. After WM_QUIT it is whatever was stored before.
    return m_nModalResult;
}

BOOL CWnd::UpdateData(BOOL saveAndValidate) {
    extern BOOL AfxRunDataExchange(CWnd * wnd, BOOL saveAndValidate);
    return AfxRunDataExchange(this, saveAndValidate);
}

// ---- Styles ----

DWORD CWnd::GetStyle() const { return static_cast<DWORD>(::GetWindowLongPtrW(m_hWnd, GWL_STYLE)); }
DWORD CWnd::GetExStyle() const { return static_cast<DWORD>(::GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE)); }

BOOL CWnd::ModifyStyle(HWND hwnd, DWORD remove, DWORD add, UINT flags) {
    DWORD style = static_cast<DWORD>(::GetWindowLongPtrW(hwnd, GWL_STYLE));
    // Bits are removed first, so one named in both arguments ends up set: style 5 with remove 1
    // and add 2 gives 6.
    DWORD newStyle = (style & ~remove) | add;
    // FALSE means that nothing changed, not that the call failed. The SetWindowPos call is then
    // skipped, even when flags were given.
    if (style == newStyle) return FALSE;
    ::SetWindowLongPtrW(hwnd, GWL_STYLE, static_cast<LONG_PTR>(static_cast<LONG>(newStyle)));
    // Style changes that affect the border need a call with SWP_FRAMECHANGED to show. Size,
    // position, order and activation are held fixed whatever flags are passed.
    if (flags) {
        ::SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
    }
    return TRUE;
}

// The counterpart of ModifyStyle for the extended style, with the same order of removing and
// adding and the same meaning of FALSE.
BOOL CWnd::ModifyStyleEx(HWND hwnd, DWORD remove, DWORD add, UINT flags) {
    DWORD style = static_cast<DWORD>(::GetWindowLongPtrW(hwnd, GWL_EXSTYLE));
    DWORD newStyle = (style & ~remove) | add;
    if (style == newStyle) return FALSE;
    ::SetWindowLongPtrW(hwnd, GWL_EXSTYLE, static_cast<LONG_PTR>(static_cast<LONG>(newStyle)));
    if (flags) {
        ::SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
    }
    return TRUE;
}

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT flags) { return ModifyStyle(m_hWnd, remove, add, flags); }
BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT flags) { return ModifyStyleEx(m_hWnd, remove, add, flags); }

// ---- Relations ----

CWnd* CWnd::GetParent() const { return FromHandle(::GetParent(m_hWnd)); }

CWnd* CWnd::SetParent(CWnd* newParent) { return FromHandle(::SetParent(m_hWnd, newParent ? newParent->m_hWnd : nullptr)); }

CWnd* CWnd::GetOwner() const {
    HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
    // A window without an owner, such as a child, gives its parent instead; the result is null
    // when there is neither.
    return FromHandle(owner ? owner : ::GetParent(m_hWnd));
}

void CWnd::SetOwner(CWnd* owner) {
    ::SetWindowLongPtrW(m_hWnd, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner ? owner->m_hWnd : nullptr));
}

CWnd* CWnd::GetTopLevelParent() const { return FromHandle(::GetAncestor(m_hWnd, GA_ROOT)); }
CWnd* CWnd::GetTopLevelOwner() const { return FromHandle(::GetAncestor(m_hWnd, GA_ROOTOWNER)); }

CWnd* CWnd::GetParentOwner() const {
    // Starts at the window itself, so one without WS_CHILD is its own answer. A child climbs to
    // the first ancestor that is not a child.
    HWND h = m_hWnd;
    while (h && (::GetWindowLongPtrW(h, GWL_STYLE) & WS_CHILD)) h = ::GetParent(h);
    return FromHandle(h);
}

CWnd* CWnd::GetDlgItem(int id) const { return FromHandle(::GetDlgItem(m_hWnd, id)); }
void CWnd::GetDlgItem(int id, HWND* out) const {
    if (out) *out = ::GetDlgItem(m_hWnd, id);
}
int CWnd::GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
// Gives back the previous id, as SetWindowLongPtrW does.
int CWnd::SetDlgCtrlID(int id) { return static_cast<int>(::SetWindowLongPtrW(m_hWnd, GWLP_ID, id)); }
CWnd* CWnd::GetWindow(UINT relation) const { return FromHandle(::GetWindow(m_hWnd, relation)); }
CWnd* CWnd::GetNextWindow(UINT relation) const { return FromHandle(::GetWindow(m_hWnd, relation)); }
CWnd* CWnd::GetTopWindow() const { return FromHandle(::GetTopWindow(m_hWnd)); }

CWnd* CWnd::GetLastActivePopup() const {
    platform::detail::WindowRecord* rec = platform::detail::FindLive(m_hWnd);
    // A popup that is hidden no longer counts. In that case, and when none was recorded, the
    // window itself is the answer.
    if (rec && rec->lastActivePopup && ::IsWindowVisible(rec->lastActivePopup)) return FromHandle(rec->lastActivePopup);
    return const_cast<CWnd*>(this);
}

BOOL CWnd::IsChild(const CWnd* wnd) const { return wnd ? ::IsChild(m_hWnd, wnd->m_hWnd) : FALSE; }
CWnd* CWnd::ChildWindowFromPoint(POINT point) const { return FromHandle(::ChildWindowFromPoint(m_hWnd, point)); }
CWnd* CWnd::WindowFromPoint(POINT point) { return FromHandle(::WindowFromPoint(point)); }
CWnd* CWnd::GetDesktopWindow() { return FromHandle(::GetDesktopWindow()); }
CWnd* CWnd::FindWindow(LPCTSTR className, LPCTSTR windowName) {
    return FromHandle(::FindWindowW(className, windowName));
}

// ---- Geometry and show state ----

void CWnd::GetWindowRect(LPRECT rect) const { ::GetWindowRect(m_hWnd, rect); }
void CWnd::GetClientRect(LPRECT rect) const { ::GetClientRect(m_hWnd, rect); }
void CWnd::ClientToScreen(LPPOINT point) const { ::ClientToScreen(m_hWnd, point); }
// Converts the two corners separately. The casts rely on left and top, and right and bottom, lying
// next to each other like the x and y of a POINT.
void CWnd::ClientToScreen(LPRECT rect) const {
    ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(&rect->left));
    ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(&rect->right));
}
void CWnd::ScreenToClient(LPPOINT point) const { ::ScreenToClient(m_hWnd, point); }
void CWnd::ScreenToClient(LPRECT rect) const {
    ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(&rect->left));
    ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(&rect->right));
}
void CWnd::MapWindowPoints(CWnd* to, LPPOINT points, UINT count) const {
    ::MapWindowPoints(m_hWnd, to ? to->m_hWnd : nullptr, points, count);
}
// The rectangle is passed as an array of two points. A null target stands for the screen.
void CWnd::MapWindowPoints(CWnd* to, LPRECT rect) const {
    ::MapWindowPoints(m_hWnd, to ? to->m_hWnd : nullptr, reinterpret_cast<LPPOINT>(rect), 2);
}
void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint) {
    ::MoveWindow(m_hWnd, x, y, width, height, repaint);
}
void CWnd::MoveWindow(LPCRECT rect, BOOL repaint) {
    ::MoveWindow(m_hWnd, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, repaint);
}
BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags) {
    // A null insertAfter passes the same value as wndTop, so the window is raised unless the flags
    // hold SWP_NOZORDER.
    return ::SetWindowPos(m_hWnd, insertAfter ? insertAfter->m_hWnd : nullptr, x, y, cx, cy, flags);
}
BOOL CWnd::ShowWindow(int command) { return ::ShowWindow(m_hWnd, command); }
BOOL CWnd::IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
BOOL CWnd::IsIconic() const { return ::IsIconic(m_hWnd); }
BOOL CWnd::IsZoomed() const { return ::IsZoomed(m_hWnd); }
BOOL CWnd::IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
BOOL CWnd::EnableWindow(BOOL enable) { return ::EnableWindow(m_hWnd, enable); }

// Centres a child inside its parent's client area, and another window over its owner or on the
// monitor's work area. Only the position changes, never size, order or activation.
void CWnd::CenterWindow(CWnd* alternateOwner) {
    RECT wr;
    ::GetWindowRect(m_hWnd, &wr);
    int w = wr.right - wr.left;
    int h = wr.bottom - wr.top;
    RECT area;
    HWND center = alternateOwner ? alternateOwner->m_hWnd : nullptr;
    // Without an alternate, a child is centred on its parent and another window on its owner,
    // which may be null.
    if (!center) center = (GetStyle() & WS_CHILD) ? ::GetParent(m_hWnd) : ::GetWindow(m_hWnd, GW_OWNER);
    if (GetStyle() & WS_CHILD) {
        HWND parent = ::GetParent(m_hWnd);
        RECT pc;
        ::GetClientRect(parent, &pc);
        area = pc;
        // A child's position is given in the parent's client coordinates, so the screen rectangle
        // of another window has to be mapped there first. In a parent of 400 by 300, a child of
        // 100 by 50 goes to (150, 125).
        if (center && center != parent) {
            ::GetWindowRect(center, &area);
            ::MapWindowPoints(nullptr, parent, reinterpret_cast<LPPOINT>(&area), 2);
        }
        ::SetWindowPos(m_hWnd, nullptr, (area.left + area.right - w) / 2, (area.top + area.bottom - h) / 2, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return;
    }
    MONITORINFO mi{sizeof(MONITORINFO), {}, {}, 0};
    ::GetMonitorInfoW(::MonitorFromWindow(center ? center : m_hWnd, MONITOR_DEFAULTTONEAREST), &mi);
    RECT work = mi.rcWork;
    // A hidden or minimised window has no useful place on the screen, so the work area of its
    // monitor is used instead.
    if (center && ::IsWindowVisible(center) && !::IsIconic(center)) {
        ::GetWindowRect(center, &area);
    } else {
        area = work;
    }
    int x = (area.left + area.right - w) / 2;
    int y = (area.top + area.bottom - h) / 2;
    // Keep the window on the work area.
    x = std::max<int>(work.left, std::min<int>(x, work.right - w));
    // The upper limit is applied first and the lower one last, so a window too large for the work
    // area keeps its top in view. With a work area from 0 to 1080 and a height of 1200, the limit
    // is -120 and the result 0.
    y = std::max<int>(work.top, std::min<int>(y, work.bottom - h));
    ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CWnd::GetWindowPlacement(WINDOWPLACEMENT* placement) const { return ::GetWindowPlacement(m_hWnd, placement); }
BOOL CWnd::SetWindowPlacement(const WINDOWPLACEMENT* placement) { return ::SetWindowPlacement(m_hWnd, placement); }
void CWnd::BringWindowToTop() { ::BringWindowToTop(m_hWnd); }
int CWnd::SetWindowRgn(HRGN region, BOOL redraw) { return ::SetWindowRgn(m_hWnd, region, redraw); }
int CWnd::GetWindowRgn(HRGN region) const { return ::GetWindowRgn(m_hWnd, region); }
BOOL CWnd::SetLayeredWindowAttributes(COLORREF key, BYTE alpha, DWORD flags) {
    return ::SetLayeredWindowAttributes(m_hWnd, key, alpha, flags);
}

BOOL CWnd::ShowOwnedPopups(BOOL show) {
    for (HWND h : platform::detail::TopLevelWindows()) {
        // Only windows owned directly by this one are touched, not those owned by its popups.
        // SW_SHOWNA shows them without moving the activation.
        if (::GetWindow(h, GW_OWNER) == m_hWnd) ::ShowWindow(h, show ? SW_SHOWNA : SW_HIDE);
    }
    return TRUE;
}

// ---- Focus, activation, capture ----

CWnd* CWnd::SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
CWnd* CWnd::GetFocus() { return FromHandle(::GetFocus()); }
CWnd* CWnd::SetActiveWindow() { return FromHandle(::SetActiveWindow(m_hWnd)); }
CWnd* CWnd::GetActiveWindow() { return FromHandle(::GetActiveWindow()); }
CWnd* CWnd::GetForegroundWindow() { return FromHandle(::GetForegroundWindow()); }
BOOL CWnd::SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }
CWnd* CWnd::SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }
CWnd* CWnd::GetCapture() { return FromHandle(::GetCapture()); }
BOOL CWnd::FlashWindow(BOOL invert) { return ::FlashWindow(m_hWnd, invert); }

// ---- Painting ----

void CWnd::Invalidate(BOOL erase) { ::InvalidateRect(m_hWnd, nullptr, erase); }
void CWnd::InvalidateRect(LPCRECT rect, BOOL erase) { ::InvalidateRect(m_hWnd, rect, erase); }
void CWnd::ValidateRect(LPCRECT rect) { ::ValidateRect(m_hWnd, rect); }
void CWnd::UpdateWindow() { ::UpdateWindow(m_hWnd); }
BOOL CWnd::RedrawWindow(LPCRECT rect, CRgn* region, UINT flags) {
    return ::RedrawWindow(m_hWnd, rect, region ? static_cast<HRGN>(region->GetSafeHandle()) : nullptr, flags);
}
BOOL CWnd::GetUpdateRect(LPRECT rect, BOOL erase) { return ::GetUpdateRect(m_hWnd, rect, erase); }
void CWnd::SetRedraw(BOOL redraw) { ::SendMessageW(m_hWnd, WM_SETREDRAW, redraw, 0); }

// ---- Timers ----

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapseMs, void (*proc)(HWND, UINT, UINT_PTR, DWORD)) {
    return ::SetTimer(m_hWnd, id, elapseMs, proc);
}
BOOL CWnd::KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }

// ---- Text ----

void CWnd::SetWindowText(LPCTSTR text) { ::SetWindowTextW(m_hWnd, text); }
int CWnd::GetWindowText(LPTSTR buffer, int max) const { return ::GetWindowTextW(m_hWnd, buffer, max); }
void CWnd::GetWindowText(CString& text) const {
    int length = ::GetWindowTextLengthW(m_hWnd);
    // One element more than the length, for the terminating null that GetWindowTextW writes.
    std::wstring buffer(static_cast<std::size_t>(length) + 1, L'\0');
    int n = ::GetWindowTextW(m_hWnd, buffer.data(), length + 1);
    // Cuts the buffer to the characters really copied, which also drops the terminating null. For
    // "abc" it shrinks from 4 to 3.
    buffer.resize(static_cast<std::size_t>(n));
    text = CString(buffer);
}
int CWnd::GetWindowTextLength() const { return ::GetWindowTextLengthW(m_hWnd); }
void CWnd::SetDlgItemText(int id, LPCTSTR text) { ::SetDlgItemTextW(m_hWnd, id, text); }
int CWnd::GetDlgItemText(int id, LPTSTR buffer, int max) const {
    return static_cast<int>(::GetDlgItemTextW(m_hWnd, id, buffer, max));
}
int CWnd::GetDlgItemText(int id, CString& text) const {
    HWND item = ::GetDlgItem(m_hWnd, id);
    // Emptied before the item is looked up, so a missing item gives an empty text and length 0
    // instead of the caller's old text.
    text.Empty();
    if (!item) return 0;
    CWnd wrapper(item);
    wrapper.GetWindowText(text);
    wrapper.m_hWnd = nullptr;
    return text.GetLength();
}
void CWnd::SetDlgItemInt(int id, UINT value, BOOL isSigned) {
    CString text;
    if (isSigned) {
        // The same bits read as a signed number: 0xFFFFFFFF is written as "-1" here and as
        // "4294967295" in the other branch.
        text.Format(L"%d", static_cast<int>(value));
    } else {
        text.Format(L"%u", value);
    }
    SetDlgItemText(id, text);
}
UINT CWnd::GetDlgItemInt(int id, BOOL* translated, BOOL isSigned) const {
    CString text;
    GetDlgItemText(id, text);
    text.Trim();
    wchar_t* end = nullptr;
    long long v = std::wcstoll(text.GetString(), &end, 10);
    // The whole trimmed text must be a number, so "12a" fails at the "a" and an empty text fails
    // too. A negative value is accepted only when isSigned is set; "-5" then returns as
    // 4294967291, which the caller casts back to int.
    bool ok = !text.IsEmpty() && end && *end == 0 && (isSigned || v >= 0);
    // Since 0 is also the result on failure, only this flag tells a typed 0 from unreadable text.
    if (translated) *translated = ok ? TRUE : FALSE;
    return ok ? static_cast<UINT>(v) : 0;
}
void CWnd::CheckDlgButton(int id, UINT check) { ::SendDlgItemMessageW(m_hWnd, id, BM_SETCHECK, check, 0); }
UINT CWnd::IsDlgButtonChecked(int id) const {
    return static_cast<UINT>(::SendDlgItemMessageW(m_hWnd, id, BM_GETCHECK, 0, 0));
}
HICON CWnd::SetIcon(HICON icon, BOOL bigIcon) {
    return reinterpret_cast<HICON>(::SendMessageW(m_hWnd, WM_SETICON, bigIcon ? 1 : 0, reinterpret_cast<LPARAM>(icon)));
}
HICON CWnd::GetIcon(BOOL bigIcon) const {
    return reinterpret_cast<HICON>(::SendMessageW(m_hWnd, WM_GETICON, bigIcon ? 1 : 0, 0));
}
void CWnd::DragAcceptFiles(BOOL accept) { ::DragAcceptFiles(m_hWnd, accept); }
int CWnd::MessageBox(LPCTSTR text, LPCTSTR caption, UINT type) { return ::MessageBoxW(m_hWnd, text, caption, type); }

// ---- Scroll bars ----

BOOL CWnd::SetScrollInfo(int bar, LPSCROLLINFO info, BOOL redraw) {
    // A control supplied by GetScrollBarCtrl is addressed by message in place of the window's own
    // bar. The cast keeps the address as it is, so it relies on the CWnd part lying at the start
    // of a CScrollBar.
    if (CScrollBar* control = GetScrollBarCtrl(bar)) {
        return static_cast<BOOL>(::SendMessageW(reinterpret_cast<CWnd*>(control)->m_hWnd, SBM_SETSCROLLINFO, redraw,
                                                reinterpret_cast<LPARAM>(info)));
    }
    ::SetScrollInfo(m_hWnd, bar, info, redraw);
    return TRUE;
}
BOOL CWnd::GetScrollInfo(int bar, LPSCROLLINFO info, UINT mask) {
    if (!info) return FALSE;
    // The mask argument replaces whatever fMask the caller had set in the structure.
    info->fMask = mask;
    if (CScrollBar* control = GetScrollBarCtrl(bar)) {
        return static_cast<BOOL>(::SendMessageW(reinterpret_cast<CWnd*>(control)->m_hWnd, SBM_GETSCROLLINFO, 0,
                                                reinterpret_cast<LPARAM>(info)));
    }
    return ::GetScrollInfo(m_hWnd, bar, info);
}
int CWnd::SetScrollPos(int bar, int pos, BOOL redraw) {
    if (CScrollBar* control = GetScrollBarCtrl(bar)) {
        return static_cast<int>(::SendMessageW(reinterpret_cast<CWnd*>(control)->m_hWnd, SBM_SETPOS, pos, redraw));
    }
    return ::SetScrollPos(m_hWnd, bar, pos, redraw);
}
int CWnd::GetScrollPos(int bar) const {
    if (CScrollBar* control = GetScrollBarCtrl(bar)) {
        return static_cast<int>(::SendMessageW(reinterpret_cast<CWnd*>(control)->m_hWnd, SBM_GETPOS, 0, 0));
    }
    return ::GetScrollPos(m_hWnd, bar);
}
void CWnd::SetScrollRange(int bar, int minPos, int maxPos, BOOL redraw) {
    // The mask names only the range, so the zeros given for page and position are not applied.
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE, minPos, maxPos, 0, 0, 0};
    SetScrollInfo(bar, &si, redraw);
}
void CWnd::GetScrollRange(int bar, LPINT minPos, LPINT maxPos) const {
    // Starts from zeros, so the range reads as 0 to 0 when the call fills in nothing.
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE, 0, 0, 0, 0, 0};
    const_cast<CWnd*>(this)->GetScrollInfo(bar, &si, SIF_RANGE);
    if (minPos) *minPos = si.nMin;
    if (maxPos) *maxPos = si.nMax;
}
void CWnd::ShowScrollBar(UINT bar, BOOL show) { ::ShowScrollBar(m_hWnd, static_cast<int>(bar), show); }
int CWnd::GetScrollLimit(int bar) {
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE, 0, 0, 0, 0, 0};
    GetScrollInfo(bar, &si, SIF_RANGE | SIF_PAGE);
    // The highest position at which the last page still ends at the maximum. Range 0 to 99 gives
    // 90 with page 10 and 99 with page 0; a page of 200 would give -100 and is held at the minimum
    // 0.
    return std::max<int>(si.nMin, si.nMax - std::max<int>(static_cast<int>(si.nPage) - 1, 0));
}

// ---- Default handlers ----

int CWnd::OnCreate(LPCREATESTRUCT) { return static_cast<int>(Default()); }
// Like the other one-line handlers below, it ignores its parameters and resends the current
// message through Default. A derived handler that calls its base version thus gets the default
// processing, with the original parameters.
BOOL CWnd::OnNcCreate(LPCREATESTRUCT) { return static_cast<BOOL>(Default()); }
void CWnd::OnDestroy() { Default(); }

void CWnd::OnNcDestroy() {
    // Comes first, while the handle and the previous procedure are still in place for the last
    // default processing.
    Default();
    CWinThread* thread = AfxGetThread();
    if (thread && thread->m_pMainWnd == this) {
        // The main window going ends the program's message loop.
        ::PostQuitMessage(0);
        // Cleared so that the thread does not keep a pointer to an object that may soon be
        // deleted.
        thread->m_pMainWnd = nullptr;
    }
    // The application object may differ from the current thread's object, so its pointer is
    // checked separately.
    if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd == this) app->m_pMainWnd = nullptr;
    // A modal loop whose window goes from outside (its owner was destroyed) ends with it instead of waiting on.
    if (m_nFlags & WF_CONTINUEMODAL)
        EndModalLoop(-1);
    HWND hwnd = m_hWnd;
    if (m_pfnSuper) {
        // The previous procedure goes back in, so messages that still arrive no longer pass
        // through AfxWndProc. The test covers a handle that has already ceased to be valid.
        if (::IsWindow(hwnd)) ::SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
        m_pfnSuper = nullptr;
    }
    // Removes the map entry, which also tells AfxWndProc that the clean-up has run and must not be
    // repeated.
    Detach();
    // Inside a nested loop the object may be what the code that started the loop still runs in.
    platform::detail::FinishWindowObject(this);
}

void CWnd::OnClose() { Default(); }
void CWnd::OnPaint() { Default(); }
void CWnd::OnNcPaint() { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return static_cast<BOOL>(Default()); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnSizing(UINT, LPRECT) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnMoving(UINT, LPRECT) { Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnMButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnMButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnMouseHover(UINT, CPoint) { Default(); }
void CWnd::OnMouseLeave() { Default(); }
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return static_cast<BOOL>(Default()); }
void CWnd::OnNcMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnNcLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnNcLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnNcLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnNcRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnNcRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnNcMouseHover(UINT, CPoint) { Default(); }
void CWnd::OnNcMouseLeave() { Default(); }
LRESULT CWnd::OnNcHitTest(CPoint) { return Default(); }
void CWnd::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS*) { Default(); }
BOOL CWnd::OnNcActivate(BOOL) { return static_cast<BOOL>(Default()); }
void CWnd::OnActivate(UINT, CWnd*, BOOL) { Default(); }
void CWnd::OnActivateApp(BOOL, DWORD) { Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return static_cast<BOOL>(Default()); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysChar(UINT, UINT, UINT) { Default(); }
UINT CWnd::OnGetDlgCode() { return static_cast<UINT>(Default()); }
void CWnd::OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnWindowPosChanging(WINDOWPOS*) { Default(); }
void CWnd::OnWindowPosChanged(WINDOWPOS*) { Default(); }
void CWnd::OnEnterSizeMove() { Default(); }
void CWnd::OnExitSizeMove() { Default(); }

void CWnd::OnHScroll(UINT, UINT, CScrollBar* bar) {
    HWND control = bar ? reinterpret_cast<CWnd*>(bar)->m_hWnd : nullptr;
    // Only a scroll bar control can get the message back; for the window's own bars the pointer is
    // null and the default processing follows directly.
    if (control && ReflectLastMsg(control)) return;
    Default();
}

void CWnd::OnVScroll(UINT, UINT, CScrollBar* bar) {
    HWND control = bar ? reinterpret_cast<CWnd*>(bar)->m_hWnd : nullptr;
    if (control && ReflectLastMsg(control)) return;
    Default();
}

HBRUSH CWnd::OnCtlColor(CDC*, CWnd* wnd, UINT) {
    LRESULT result = 0;
    // The brush chosen by the control's own object wins. If it gives none, or the control has no
    // permanent object, the default processing picks one.
    if (wnd && ReflectLastMsg(wnd->m_hWnd, &result)) return reinterpret_cast<HBRUSH>(result);
    return reinterpret_cast<HBRUSH>(Default());
}

void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT dis) {
    extern BOOL AfxDrawMenuItem(LPDRAWITEMSTRUCT dis);
    if (dis && dis->CtlType == ODT_MENU && AfxDrawMenuItem(dis)) return;
    // For a menu item hwndItem is not a control's window, so only other item types are offered
    // back to their sender.
    if (dis && dis->CtlType != ODT_MENU && ReflectLastMsg(dis->hwndItem)) return;
    Default();
}

void CWnd::OnMeasureItem(int, LPMEASUREITEMSTRUCT mis) {
    extern BOOL AfxMeasureMenuItem(LPMEASUREITEMSTRUCT mis);
    if (mis && mis->CtlType == ODT_MENU && AfxMeasureMenuItem(mis)) return;
    if (mis && mis->CtlType != ODT_MENU) {
        // The measuring request carries no window handle, so the control is found through its id.
        // If there is none with that id, the default processing answers.
        HWND control = ::GetDlgItem(m_hWnd, static_cast<int>(mis->CtlID));
        if (control && ReflectLastMsg(control)) return;
    }
    Default();
}

void CWnd::OnContextMenu(CWnd*, CPoint) { Default(); }
void CWnd::OnDropFiles(HDROP) { Default(); }
BOOL CWnd::OnCopyData(CWnd*, COPYDATASTRUCT*) { return static_cast<BOOL>(Default()); }
int CWnd::OnMouseActivate(CWnd*, UINT, UINT) { return static_cast<int>(Default()); }
void CWnd::OnCaptureChanged(CWnd*) { Default(); }
void CWnd::OnEnable(BOOL) { Default(); }
void CWnd::OnSettingChange(UINT, LPCTSTR) { Default(); }
BOOL CWnd::OnQueryEndSession() { return static_cast<BOOL>(Default()); }
void CWnd::OnEndSession(BOOL) { Default(); }
void CWnd::OnChangeCbChain(HWND, HWND) { Default(); }
void CWnd::OnDrawClipboard() { Default(); }
void CWnd::OnClipboardUpdate() { Default(); }
void CWnd::OnInitMenuPopup(CMenu*, UINT, BOOL) { Default(); }
void CWnd::OnStyleChanged(int, LPSTYLESTRUCT) { Default(); }

void CWnd::OnParentNotify(UINT message, LPARAM lParam) {
    // Only for these two events does lParam hold the child's handle. For mouse events it holds
    // coordinates, which must not be taken for a window.
    if ((LOWORD(message) == WM_CREATE || LOWORD(message) == WM_DESTROY) &&
        ReflectLastMsg(reinterpret_cast<HWND>(lParam))) {
        return;
    }
    Default();
}

void CWnd::SetFont(CFont* font, BOOL redraw) {
    // Without a window or with a null font nothing is sent, so null does not bring back the
    // default font.
    if (m_hWnd && font)
        ::SendMessageW(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(font->GetSafeHandle()), redraw);
}
