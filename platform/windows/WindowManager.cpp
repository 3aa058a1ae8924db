// Window classes, window records, creation and destruction, the window procedure chain, window data,
// relations and text.
#include <QApplication>
#include <QDialog>
#include <QIcon>
#include <QPixmap>
#include <QWindow>

#include <algorithm>
#include <atomic>
#include <cwctype>
#include <initializer_list>
#include <map>
#include <memory>
#include <unordered_map>

#include "platform/windows/Application.h"
#include "platform/gdi/GdiInternal.h"
#include "platform/windows/ModalQtDialog.h"
#include "platform/windows/Resources.h"
#include "platform/windows/WinUser.h"
#include "platform/windows/WindowInternal.h"
#include "platform/windows/X11Stacking.h"
#include "platform/windows/WindowWidgets.h"

namespace platform::detail {
namespace {

// Class names are matched without regard to case. This lowered form is the key of the class table,
// so registering, looking up and unregistering must all pass names through here, or the same class
// would be missed under another spelling.
std::wstring Lower(std::wstring s) {
    for (auto& c : s) c = static_cast<wchar_t>(std::towlower(c));
    return s;
}

// Stays false until the first window table is destroyed, and nothing here sets it back. It has no
// destructor of its own to run, so it can still be read late in exit(), when touching a destroyed
// table would be undefined behaviour.
std::atomic<bool> g_tablesGone{false};

// Keyed by the lowered name. Each class sits behind a unique_ptr, so adding others does not move
// it; window records rely on that, because they keep a plain pointer to their class.
std::map<std::wstring, std::unique_ptr<WindowClass>>& Classes() {
    static WindowTable<std::map<std::wstring, std::unique_ptr<WindowClass>>> classes;
    return classes.table;
}

// Owns the window records. The unique_ptr keeps a record at one address while the table grows or
// rehashes, so a WindowRecord pointer stays good until FinishDestroyRecursive erases the entry.
// Sending a message can lead to just that, which is why callers look the handle up again after
// each send.
std::unordered_map<HWND, std::unique_ptr<WindowRecord>>& Records() {
    static WindowTable<std::unordered_map<HWND, std::unique_ptr<WindowRecord>>> records;
    return records.table;
}

// Top-level windows (and message-only ones, which are never listed) in z-order, topmost first.
std::vector<HWND>& TopLevels() {
    static WindowTable<std::vector<HWND>> list;
    return list.table;
}

// Handles run 0x20000, 0x20004, 0x20008 and so on, and are not given back when a window goes.
// CWindowGuard depends on this: a recycled handle could make a new window pass for the one it was
// taken for.
std::atomic<std::uintptr_t> g_nextHandle{0x20000};
CreationHook g_creationHook = nullptr;
DestroyedHook g_destroyedHook = nullptr;

HWND NewHandle() { return reinterpret_cast<HWND>(g_nextHandle.fetch_add(4)); }

void RemoveFromList(std::vector<HWND>& list, HWND h) { list.erase(std::remove(list.begin(), list.end(), h), list.end()); }

}  // namespace

bool WindowTablesGone() { return g_tablesGone.load(); }
void MarkWindowTablesGone() { g_tablesGone.store(true); }

// Also finds a window that is being destroyed, since the teardown itself still needs its record.
// Use FindLive where such a window must count as gone. A null handle, an unknown one, or a call
// after the tables went gives null.
WindowRecord* Find(HWND hwnd) {
    if (!hwnd || WindowTablesGone()) return nullptr;
    auto& records = Records();
    auto it = records.find(hwnd);
    return it == records.end() ? nullptr : it->second.get();
}

// Only the destroying flag counts here. A window merely marked as going is still live, and
// DestroyWindow relies on that when it looks its window up again after destroying the owned ones.
WindowRecord* FindLive(HWND hwnd) {
    WindowRecord* rec = Find(hwnd);
    return rec && !rec->destroying ? rec : nullptr;
}

// Hands out a copy, so a caller may run code that creates, destroys or reorders windows while it
// walks the list. The handles in it can go stale meanwhile and need a fresh lookup.
std::vector<HWND> TopLevelWindows() { return WindowTablesGone() ? std::vector<HWND>{} : TopLevels(); }

// The order is that of the hash table and says nothing about stacking. Child windows are included
// as well.
std::vector<HWND> AllWindows() {
    std::vector<HWND> all;
    if (WindowTablesGone()) return all;
    for (auto& [h, rec] : Records()) all.push_back(h);
    return all;
}

// Changes only the program's own z-order list and leaves the widgets alone. For example, with the
// list X, D, O and D owned by O, raising O to the top first gives O, X, D; the scan then finds D
// below its owner, and the result is D, O, X.
void ReorderTopLevel(HWND hwnd, HWND insertAfter) {
    if (WindowTablesGone()) return;
    std::vector<HWND>& list = TopLevels();
    // Child and message-only windows are not in this list, so a call for one of them ends here
    // without effect.
    if (std::find(list.begin(), list.end(), hwnd) == list.end()) return;
    RemoveFromList(list, hwnd);
    if (insertAfter == HWND_BOTTOM) {
        list.push_back(hwnd);
    } else if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) {
        list.insert(list.begin(), hwnd);
    } else {
        auto it = std::find(list.begin(), list.end(), insertAfter);
        // The window lands directly below insertAfter, because the list runs from topmost to
        // lowest. When insertAfter is not in the list, the window goes to the bottom.
        list.insert(it == list.end() ? list.end() : it + 1, hwnd);
    }
    // Owned windows stay above their owner: those now below it move up to just above it, in their order.
    std::vector<HWND> owned;
    // Starts with the moved window and grows during the scan, so a window owned by one already
    // collected is collected too when it comes later in the list.
    std::vector<HWND> owners{hwnd};
    bool below = false;
    for (HWND h : list) {
        if (h == hwnd) {
            below = true;
            continue;
        }
        WindowRecord* rec = Find(h);
        if (below && rec && rec->owner && std::find(owners.begin(), owners.end(), rec->owner) != owners.end()) {
            owned.push_back(h);
            owners.push_back(h);
        }
    }
    if (owned.empty())
        return;
    for (HWND h : owned)
        RemoveFromList(list, h);
    // The position is looked up only after the removals, since erasing from the vector invalidates
    // earlier iterators. Inserting before the window puts the owned ones above it.
    list.insert(std::find(list.begin(), list.end(), hwnd), owned.begin(), owned.end());
}

bool IsTopLevel(const WindowRecord* rec) { return rec && !(rec->style & WS_CHILD) && !rec->messageOnly; }

bool PassesInputThrough(const WindowRecord* rec) {
    return IsTopLevel(rec) && (rec->exStyle & WS_EX_LAYERED) && (rec->exStyle & WS_EX_TRANSPARENT);
}

// Climbs parent links only and does not follow owners: for a button in an owned dialog the answer
// is the dialog, not the dialog's owner. A top-level or message-only window is its own answer; an
// unknown handle gives null.
HWND TopLevelOf(HWND hwnd) {
    WindowRecord* rec = Find(hwnd);
    while (rec && (rec->style & WS_CHILD) && rec->parent) rec = Find(rec->parent);
    return rec ? rec->handle : nullptr;
}

// The pointer belongs to the class table. It may be kept only while that entry is neither erased
// nor replaced, which is why UnregisterClassW refuses a class that still has windows.
const WindowClass* FindClass(const std::wstring& name) {
    if (WindowTablesGone()) return nullptr;
    EnsureBuiltInClasses();
    auto& classes = Classes();
    auto it = classes.find(Lower(name));
    return it == classes.end() ? nullptr : it->second.get();
}

// There is one slot for each hook, so setting a hook replaces the previous one. Null switches it
// off, as both are tested before they are called.
void SetCreationHook(CreationHook hook) { g_creationHook = hook; }
void SetDestroyedHook(DestroyedHook hook) { g_destroyedHook = hook; }

// Calls the window's current procedure at once, without the queue. The procedure may destroy the
// window, so a record pointer held across this call must be fetched again. A dropped message
// answers 0, which CreateWindowExW reads as a refusal when the message is WM_NCCREATE.
LRESULT SendDirect(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowRecord* rec = Find(hwnd);
    if (!rec || !rec->proc) return 0;
    // WM_NCDESTROY still reaches a window that is being destroyed; other messages to it are dropped.
    if (rec->destroying && message != WM_DESTROY && message != WM_NCDESTROY) return 0;
    return rec->proc(hwnd, message, wParam, lParam);
}

// The system mark has two effects: RegisterClassExW lets the program put its own class in place of
// this one, and UnregisterClassW refuses to remove it.
void RegisterBuiltInClass(const wchar_t* name, WNDPROC proc, UINT style, HCURSOR cursor, HBRUSH background,
                          int wndExtra) {
    auto cls = std::make_unique<WindowClass>();
    cls->name = name;
    cls->proc = proc;
    cls->style = style;
    cls->cursor = cursor;
    cls->background = background;
    cls->wndExtra = wndExtra;
    cls->system = true;
    Classes()[Lower(name)] = std::move(cls);
}

}  // namespace platform::detail

using namespace platform::detail;

// ---- Classes ----

ATOM RegisterClassExW(const WNDCLASSEXW* wc) {
    if (!wc || !wc->lpszClassName || !wc->lpfnWndProc || WindowTablesGone()) {
        SetLastError(87);
        return 0;
    }
    std::wstring key = platform::detail::Lower(wc->lpszClassName);
    auto& classes = platform::detail::Classes();
    auto it = classes.find(key);
    // Only a class the program registered itself blocks the name. A built-in class of that name
    // gives way to the new one further down.
    if (it != classes.end() && !it->second->system) {
        SetLastError(1410);  // the class already exists
        return 0;
    }
    auto cls = std::make_unique<WindowClass>();
    cls->name = wc->lpszClassName;
    cls->style = wc->style;
    cls->proc = wc->lpfnWndProc;
    cls->instance = wc->hInstance;
    cls->icon = wc->hIcon;
    cls->cursor = wc->hCursor;
    cls->background = wc->hbrBackground;
    cls->wndExtra = wc->cbWndExtra;
    cls->clsExtra = wc->cbClsExtra;
    classes[key] = std::move(cls);
    // Counted after the insertion, so a table that now holds 12 classes gives 0xC00C. What matters
    // to the caller is that it is not 0; the class table is searched by name, not by this number.
    return static_cast<ATOM>(0xC000 + classes.size());
}

ATOM RegisterClassW(const WNDCLASSW* wc) {
    // Checked here because the next statement already reads the fields. The class name and the
    // procedure are left for RegisterClassExW to check.
    if (!wc) return 0;
    WNDCLASSEXW ex{sizeof(WNDCLASSEXW), wc->style, wc->lpfnWndProc, wc->cbClsExtra, wc->cbWndExtra, wc->hInstance,
                   wc->hIcon, wc->hCursor, wc->hbrBackground, wc->lpszMenuName, wc->lpszClassName, nullptr};
    return RegisterClassExW(&ex);
}

// Records point straight at their class, so erasing one in use would leave those pointers
// dangling; hence the walk over all records first. The instance is ignored: a class is known by
// its name alone.
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE) {
    if (!className || WindowTablesGone()) return FALSE;
    auto& classes = platform::detail::Classes();
    auto it = classes.find(platform::detail::Lower(className));
    if (it == classes.end() || it->second->system) return FALSE;
    for (auto& [h, rec] : platform::detail::Records()) {
        if (rec->cls == it->second.get()) return FALSE;  // still in use
    }
    classes.erase(it);
    return TRUE;
}

// The name in the answer is the caller's own pointer, not a copy, so the structure is good only as
// long as the string that was passed in.
BOOL GetClassInfoExW(HINSTANCE, LPCWSTR className, WNDCLASSEXW* out) {
    const WindowClass* cls = className ? FindClass(className) : nullptr;
    if (!cls || !out) return FALSE;
    *out = WNDCLASSEXW{sizeof(WNDCLASSEXW), cls->style, cls->proc,  cls->clsExtra, cls->wndExtra, cls->instance,
                       cls->icon,           cls->cursor, cls->background, nullptr,  className,    nullptr};
    return TRUE;
}

BOOL GetClassInfoW(HINSTANCE instance, LPCWSTR className, WNDCLASSW* out) {
    WNDCLASSEXW ex;
    if (!GetClassInfoExW(instance, className, &ex) || !out) return FALSE;
    *out = WNDCLASSW{ex.style, ex.lpfnWndProc, ex.cbClsExtra, ex.cbWndExtra, ex.hInstance,
                     ex.hIcon, ex.hCursor,     ex.hbrBackground, nullptr, className};
    return TRUE;
}

int GetClassNameW(HWND hwnd, LPWSTR buffer, int max) {
    WindowRecord* rec = Find(hwnd);
    if (!rec || !rec->cls || !buffer || max <= 0) return 0;
    std::wstring name = rec->cls->name;
    // Leaves room for the terminator. For a class named Button and a buffer of 4, n is 3: the
    // caller gets "But" plus the closing zero, and 3 is returned.
    int n = std::min(static_cast<int>(name.size()), max - 1);
    std::copy_n(name.begin(), n, buffer);
    buffer[n] = 0;
    return n;
}

// Cuts the value to 32 bits. That suits the class style, but a handle or procedure address can
// lose its upper half in a 64-bit program, so those need GetClassLongPtrW.
DWORD GetClassLongW(HWND hwnd, int index) { return static_cast<DWORD>(GetClassLongPtrW(hwnd, index)); }

ULONG_PTR GetClassLongPtrW(HWND hwnd, int index) {
    WindowRecord* rec = Find(hwnd);
    if (!rec || !rec->cls) return 0;
    switch (index) {
        case -26: return rec->cls->style;                                          // GCL_STYLE
        case -12: return reinterpret_cast<ULONG_PTR>(rec->cls->cursor);            // GCLP_HCURSOR
        case -10: return reinterpret_cast<ULONG_PTR>(rec->cls->background);        // GCLP_HBRBACKGROUND
        case -14: return reinterpret_cast<ULONG_PTR>(rec->cls->icon);              // GCLP_HICON
        case -24: return reinterpret_cast<ULONG_PTR>(rec->cls->proc);              // GCLP_WNDPROC
        default: return 0;
    }
}

// ---- Creation ----

namespace platform::detail {
namespace {

// Only the width and x are compared with CW_USEDEFAULT; the height and y that come with them are
// then replaced whatever they hold. The result is in screen coordinates for a top-level window and
// in the parent's client coordinates for a child.
RECT DefaultPlacement(int x, int y, int w, int h, bool child) {
    if (w == CW_USEDEFAULT) {
        w = child ? 0 : 640;
        h = child ? 0 : 480;
    }
    if (x == CW_USEDEFAULT) {
        if (child) {
            x = y = 0;
        } else {
            static int cascade = 0;
            RECT work = PrimaryWorkArea();
            // Successive windows step down and to the right, and start over after eight. With a
            // work area beginning at 0,0 they open at 40,40, then 64,64, up to 208,208 for the
            // eighth; the ninth is at 40,40 again.
            x = work.left + 40 + (cascade % 8) * 24;
            y = work.top + 40 + (cascade % 8) * 24;
            ++cascade;
        }
    }
    return RECT{x, y, x + w, y + h};
}

// Collects the images into one QIcon, from which Qt chooses by the size it needs. Handles without
// an image are skipped, so the result is null when none had one; ApplyWindowIcon uses that to fall
// back to the next source.
QIcon IconOf(std::initializer_list<HICON> handles) {
    QIcon icon;
    for (HICON handle : handles) {
        const QImage image = IconImage(handle, 0, 0);
        if (!image.isNull())
            icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

// Runs once the client rectangle is known and before WM_CREATE. Children made while the parent
// handles WM_CREATE need the parent's client widget to exist, since it becomes the Qt parent of
// their frame.
void CreateWidgets(WindowRecord* rec) {
    QWidget* parentWidget = nullptr;
    Qt::WindowFlags flags;
    if (rec->style & WS_CHILD) {
        WindowRecord* parent = Find(rec->parent);
        parentWidget = parent ? parent->clientWidget : nullptr;
        flags = Qt::Widget;
    } else {
        // An owned window is a dialog to the desktop: only then does the toolkit tell the window manager its owner
        // (WM_TRANSIENT_FOR), which keeps it above the owner, also above an owner that stays on top. Staying on top
        // is the window's stacking state, told to the desktop apart from the toolkit's flags (see SyncDesktopStates).
        flags = (rec->owner ? Qt::Dialog : Qt::Window) | Qt::FramelessWindowHint;
        if (rec->exStyle & WS_EX_TOOLWINDOW)
            flags |= Qt::Tool;
        // A window that never takes activation (a pop-up menu) is left unmanaged, as the toolkit's own menus and tips
        // are: no window manager then gives it the keyboard, places it or lists it.
        if (rec->exStyle & WS_EX_NOACTIVATE)
            flags |= Qt::WindowDoesNotAcceptFocus | Qt::BypassWindowManagerHint;
        if (PassesInputThrough(rec)) flags |= Qt::WindowTransparentForInput;
    }
    rec->frame = new FrameWidget(rec->handle, parentWidget, flags);
    rec->clientWidget = new ClientWidget(rec->handle, rec->frame);
    if (!(rec->style & WS_CHILD)) {
        // Showing the widget must not activate the window by itself: whether a window becomes
        // active is decided by the record and asked of the desktop separately.
        rec->frame->setAttribute(Qt::WA_ShowWithoutActivating, true);
        if (rec->exStyle & WS_EX_LAYERED) rec->frame->setAttribute(Qt::WA_TranslucentBackground, true);
    }
    ApplyWidgetGeometry(rec);
    ApplyWindowIcon(rec);
    // The frame is still hidden, so nothing appears yet. This only marks the client widget to come
    // up together with its frame.
    rec->clientWidget->show();
    // A child made without WS_VISIBLE stays hidden until it is shown, also when its parent appears later (Qt shows
    // the children of a widget that is shown unless they were hidden explicitly).
    if (rec->style & WS_CHILD) rec->frame->hide();
}

void InsertAsTopLevel(HWND h) {
    auto& list = TopLevels();
    list.insert(list.begin(), h);
}

}  // namespace

void ApplyWindowIcon(WindowRecord* rec) {
    if (!rec || !rec->frame || (rec->style & WS_CHILD))
        return;
    QIcon icon = IconOf({rec->bigIcon, rec->smallIcon});
    // A window that names no icon of its own shows its class's, and without one the program's, as a desktop shows
    // the program file's icon for such a window; so do the dialogs, which never name one.
    if (icon.isNull() && rec->cls)
        icon = IconOf({rec->cls->icon});
    if (icon.isNull())
        icon = IconOf({platform::LoadProgramFileIcon()});
    rec->frame->setWindowIcon(icon);
}

}  // namespace platform::detail

// Builds the record first, then runs the creation messages in a fixed order: size limits,
// WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE, the notice to the parent, and last the
// showing. A handler of any of them may destroy the new window, so each step checks that the
// handle still exists, and the call returns null if it does not.
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parentHandle, HMENU menu, HINSTANCE instance, LPVOID param) {
    const WindowClass* cls = className ? FindClass(className) : nullptr;
    if (!cls) {
        SetLastError(1407);  // no such class
        return nullptr;
    }
    bool messageOnly = parentHandle == HWND_MESSAGE;
    WindowRecord* parentRec = messageOnly ? nullptr : Find(parentHandle);
    if ((style & WS_CHILD) && !parentRec) {
        SetLastError(1406);  // a child window needs a parent
        return nullptr;
    }
    if (!messageOnly && !platform::IsGuiThread() && QCoreApplication::instance()) {
        SetLastError(5);  // windows with a screen presence live on the GUI thread
        return nullptr;
    }
    if (!messageOnly && !qobject_cast<QApplication*>(QCoreApplication::instance())) {
        messageOnly = true;  // no widgets without a GUI application: the window can still take messages
    }

    auto owned = std::make_unique<WindowRecord>();
    WindowRecord* rec = owned.get();
    HWND hwnd = NewHandle();
    rec->handle = hwnd;
    rec->cls = cls;
    rec->proc = cls->proc;
    // Visibility is kept in the record's visible flag, not in the style, and GetWindowLongPtrW
    // adds the bit back. The window therefore counts as hidden throughout its creation messages,
    // until ShowWindow runs at the end.
    rec->style = style & ~WS_VISIBLE;
    rec->exStyle = exStyle;
    rec->instance = instance;
    rec->messageOnly = messageOnly;
    // The name can be a resource number in place of a pointer. Reading that as a string would
    // access an invalid address, so such a window starts with empty text.
    rec->text = windowName && !IS_INTRESOURCE(windowName) ? windowName : L"";
    if (style & WS_CHILD) {
        rec->parent = parentHandle;
        // For a child window the menu argument carries the control id, the number GetDlgItem later
        // searches for.
        rec->id = reinterpret_cast<UINT_PTR>(menu);
    } else {
        // An owner is always stored as a top-level window. If the caller passes a control, the
        // window that contains the control becomes the owner.
        rec->owner = messageOnly ? nullptr : TopLevelOf(parentHandle);
        rec->menu = menu;
    }
    rec->window = DefaultPlacement(x, y, width, height, (style & WS_CHILD) != 0);
    // A provisional value: the client area covers the whole window until WM_NCCALCSIZE has been
    // answered.
    rec->client = RECT{0, 0, rec->window.right - rec->window.left, rec->window.bottom - rec->window.top};
    if (style & WS_MINIMIZE) rec->minimized = true;

    // The record must be in the table before the first message, because SendDirect finds the
    // procedure through the handle. The move leaves the record where it is, so rec stays valid
    // while owned becomes empty.
    platform::detail::Records()[hwnd] = std::move(owned);
    RegisterLiveWindow(hwnd);
    if (rec->style & WS_CHILD) {
        parentRec->children.insert(parentRec->children.begin(), hwnd);
    } else if (!messageOnly) {
        platform::detail::InsertAsTopLevel(hwnd);
    }

    CREATESTRUCTW cs{param,
                     instance,
                     menu,
                     messageOnly ? HWND_MESSAGE : parentHandle,
                     rec->window.bottom - rec->window.top,
                     rec->window.right - rec->window.left,
                     rec->window.top,
                     rec->window.left,
                     static_cast<LONG>(style),
                     windowName,
                     className,
                     exStyle};
    // Comes before QueryMinMaxInfo, which already sends the window a message: the framework's
    // object has to be attached by then to receive it.
    if (g_creationHook) g_creationHook(hwnd, &cs);

    // A new top-level window is asked for its sizes before anything else, as on the platform, and is made within
    // its tracking sizes when it can be sized or is overlapped, or when it names sizes of its own (a fixed-size
    // dialog answers one size as minimum and maximum), so it has its size from the start, not from a later move.
    if (!(style & WS_CHILD) && !messageOnly) {
        const MINMAXINFO mmi = QueryMinMaxInfo(hwnd, rec->window);
        rec = Find(hwnd);
        if (!rec) return nullptr;
        const bool ownSizes = mmi.ptMinTrackSize.x != GetSystemMetrics(SM_CXMINTRACK) ||
                              mmi.ptMinTrackSize.y != GetSystemMetrics(SM_CYMINTRACK) ||
                              mmi.ptMaxTrackSize.x != GetSystemMetrics(SM_CXMAXTRACK) ||
                              mmi.ptMaxTrackSize.y != GetSystemMetrics(SM_CYMAXTRACK);
        // A pop-up without a sizing border that left the limits at their defaults keeps the size
        // asked for, so one of 60 by 20 is not stretched to the minimum size of a framed window.
        if (ownSizes || (style & WS_THICKFRAME) || !(style & WS_POPUP)) {
            // The upper bound is raised to the minimum where a handler answered a maximum below
            // it, as std::clamp is undefined when its bounds are reversed. A width of 100 with
            // minimum 120 and maximum 80 becomes 120.
            const LONG w = std::clamp<LONG>(rec->window.right - rec->window.left, mmi.ptMinTrackSize.x,
                                            std::max(mmi.ptMinTrackSize.x, mmi.ptMaxTrackSize.x));
            const LONG h = std::clamp<LONG>(rec->window.bottom - rec->window.top, mmi.ptMinTrackSize.y,
                                            std::max(mmi.ptMinTrackSize.y, mmi.ptMaxTrackSize.y));
            rec->window.right = rec->window.left + w;
            rec->window.bottom = rec->window.top + h;
        }
    }
    // A zero answer to WM_NCCREATE refuses the window. The record is already registered by now, so
    // it has to go through DestroyWindow and not simply be dropped.
    if (!Find(hwnd) || !SendDirect(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        if (Find(hwnd)) DestroyWindow(hwnd);
        return nullptr;
    }
    rec = Find(hwnd);
    if (!rec) return nullptr;
    // WM_NCCREATE may change the styles (the framework strips or adds bits there).
    RECT proposed = rec->window;
    // The handler receives the window rectangle and shrinks it to the client area in the same
    // coordinates. For a window at 100,100 to 500,400 answered with 104,130 to 496,396, the stored
    // client rectangle is 4,30 to 396,296, relative to the window's corner.
    SendDirect(hwnd, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&proposed));
    rec = Find(hwnd);
    if (!rec) return nullptr;
    rec->client = RECT{proposed.left - rec->window.left, proposed.top - rec->window.top,
                       proposed.right - rec->window.left, proposed.bottom - rec->window.top};
    // A window smaller than its own frame would get a client area of negative size; it gets an
    // empty one instead.
    if (rec->client.right < rec->client.left) rec->client.right = rec->client.left;
    if (rec->client.bottom < rec->client.top) rec->client.bottom = rec->client.top;
    if (!rec->messageOnly) {
        CreateWidgets(rec);
        ResizeSurface(rec);
    }
    // The answer -1 cancels the creation. The error is set after DestroyWindow, so that nothing
    // done during the destruction can overwrite it.
    if (SendDirect(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        if (Find(hwnd)) DestroyWindow(hwnd);
        SetLastError(1400);
        return nullptr;
    }
    rec = Find(hwnd);
    if (!rec || rec->destroying) return nullptr;
    rec->created = true;
    int cw = rec->client.right - rec->client.left;
    int ch = rec->client.bottom - rec->client.top;
    SendDirect(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(cw, ch));
    if (!Find(hwnd)) return nullptr;
    // Reports the origin of the client area, not of the window: a window at 100,100 whose client
    // area starts at 4,30 reports 104,130. For a child these are the parent's client coordinates.
    SendDirect(hwnd, WM_MOVE, 0, MAKELPARAM(rec->window.left + rec->client.left, rec->window.top + rec->client.top));
    if (!Find(hwnd)) return nullptr;
    if ((style & WS_CHILD) && !(exStyle & WS_EX_NOPARENTNOTIFY)) {
        SendMessageW(rec->parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, rec->id), reinterpret_cast<LPARAM>(hwnd));
    }
    if (!Find(hwnd)) return nullptr;
    // Tests the style as the caller passed it, since the record's copy had the visible bit
    // removed. If both maximise and minimise are asked for, maximise wins.
    if (style & WS_VISIBLE) {
        int cmd = (style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : (style & WS_MINIMIZE) ? SW_SHOWMINIMIZED : SW_SHOW;
        ShowWindow(hwnd, cmd);
    }
    return Find(hwnd) ? hwnd : nullptr;
}

// ---- Destruction ----

namespace platform::detail {
namespace {

// The parent hears WM_DESTROY before its children, while all their records still exist. The child
// list is copied because handlers may change it. Marking a child before descending makes
// SendDirect drop its other messages, and a child already marked is skipped, so it does not hear
// WM_DESTROY a second time from here.
void SendDestroyRecursive(HWND hwnd) {
    WindowRecord* rec = Find(hwnd);
    if (!rec) return;
    SendDirect(hwnd, WM_DESTROY, 0, 0);
    rec = Find(hwnd);
    if (!rec) return;
    std::vector<HWND> children = rec->children;
    for (HWND child : children) {
        if (WindowRecord* c = Find(child)) {
            if (!c->destroying) {
                c->destroying = true;
                SendDestroyRecursive(child);
            }
        }
    }
}

// The second pass runs from the bottom up: children get WM_NCDESTROY and lose their records before
// their parent does. It works on a copy of the child list because each child removes itself from
// the parent's list.
void FinishDestroyRecursive(HWND hwnd) {
    WindowRecord* rec = Find(hwnd);
    if (!rec) return;
    std::vector<HWND> children = rec->children;
    for (HWND child : children) FinishDestroyRecursive(child);
    rec = Find(hwnd);
    if (!rec) return;
    // Timers, input state and queued messages go before WM_NCDESTROY, which is meant to be the
    // last message the window receives.
    KillAllTimers(rec);
    ForgetWindowInInput(hwnd);
    UnregisterLiveWindow(hwnd);
    SendDirect(hwnd, WM_NCDESTROY, 0, 0);
    rec = Find(hwnd);
    if (!rec) return;
    if (rec->parent) {
        if (WindowRecord* parent = Find(rec->parent)) RemoveFromList(parent->children, hwnd);
    }
    RemoveFromList(TopLevels(), hwnd);
    // Clears the links other windows hold to this one, so that no owner, last pop-up or remembered
    // focus names a window that no longer exists. The loop sends no messages, so the table cannot
    // change under it.
    for (auto& [h, other] : Records()) {
        if (other->owner == hwnd) other->owner = nullptr;
        if (other->lastActivePopup == hwnd) other->lastActivePopup = nullptr;
        if (other->focusChild == hwnd) other->focusChild = nullptr;
    }
    if (rec->frame) {
        // A toolkit dialog shown over the window (a message box, a file dialog) lives on the stack of the code that
        // runs it: it must not go with the window's widgets. Like every window owned by this one it closes.
        for (QDialog* dialog : rec->frame->findChildren<QDialog*>(Qt::FindDirectChildrenOnly)) {
            // The flags are passed along because QWidget's setParent with a parent alone resets
            // them.
            dialog->setParent(nullptr, dialog->windowFlags());
            RejectToolkitDialog(*dialog);
        }
        // The widgets may be in the middle of delivering the event that destroyed the window.
        rec->frame->Detach();
        rec->clientWidget->Detach();
        if (IsTopLevel(rec) && rec->frame->internalWinId())
            X11CancelActivation(rec->frame->internalWinId());
        rec->frame->hide();
        // A child's frame leaves its parent's widget, so it is no longer deleted along with it and
        // lives until its own deleteLater is carried out.
        if (rec->style & WS_CHILD) rec->frame->setParent(nullptr);
        // The surface is freed with the record a few lines below, and Qt requires a painter to
        // have ended before its paint device goes.
        EndPainter(&rec->surface);
        rec->frame->deleteLater();
        rec->frame = nullptr;
        rec->clientWidget = nullptr;
        rec->control = nullptr;
    }
    // Frees the record, so rec is invalid from here on. The hook gets only the handle, and a
    // lookup of it already finds nothing.
    Records().erase(hwnd);
    if (g_destroyedHook) g_destroyedHook(hwnd);
}

}  // namespace
}  // namespace platform::detail

// Destroys owned windows, hides the window, passes on activation and focus, tells the parent, and
// only then runs the two teardown passes. Handlers run at several points and may destroy the
// window themselves; that counts as success. A call for a window already marked as destroying
// returns FALSE.
BOOL DestroyWindow(HWND hwnd) {
    WindowRecord* rec = FindLive(hwnd);
    if (!rec) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Owned windows go first, as the platform destroys them before their owner; meanwhile the window counts as going,
    // so that nothing hands it the activation or asks the desktop about it.
    rec->going = true;
    // The handles are collected first because each nested DestroyWindow erases records, which
    // would upset a loop over the table.
    std::vector<HWND> ownedWindows;
    for (auto& [h, other] : platform::detail::Records()) {
        if (other->owner == hwnd && !other->destroying) ownedWindows.push_back(h);
    }
    for (HWND h : ownedWindows) DestroyWindow(h);
    rec = FindLive(hwnd);
    if (!rec) return TRUE;
    bool wasVisible = rec->visible;
    if (wasVisible && rec->frame) {
        rec->visible = false;
        rec->style &= ~WS_VISIBLE;
        if (IsTopLevel(rec) && rec->frame->internalWinId())
            X11CancelActivation(rec->frame->internalWinId());
        rec->frame->hide();
    }
    if (GetActiveWindow() == hwnd || (IsTopLevel(rec) && IsChild(hwnd, GetFocus()))) {
        // Activation goes back to the owner only if the owner is visible and staying. When the
        // owner is itself being destroyed and this window goes as one it owns, the activation is
        // cleared instead.
        HWND next = rec->owner && IsWindowVisible(rec->owner) && StayingNativeWindow(rec->owner) ? rec->owner : nullptr;
        if (next) {
            SetActiveWindow(next);
        } else {
            SetActiveWindow(nullptr);
        }
    }
    rec = Find(hwnd);
    if (!rec) return TRUE;
    // Asked again because the activation change may have left the focus here. A child hands it to
    // its parent; a top-level window clears it.
    if (GetFocus() == hwnd || IsChild(hwnd, GetFocus())) {
        HWND parent = (rec->style & WS_CHILD) ? rec->parent : nullptr;
        SetFocus(parent);
    }
    rec = Find(hwnd);
    if (!rec) return TRUE;
    // Sent only for the child on which DestroyWindow was called. Children that go along with their
    // parent are handled by the recursive passes, which send no such notice.
    if ((rec->style & WS_CHILD) && !(rec->exStyle & WS_EX_NOPARENTNOTIFY) && rec->parent) {
        SendMessageW(rec->parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_DESTROY, rec->id), reinterpret_cast<LPARAM>(hwnd));
    }
    rec = Find(hwnd);
    if (!rec) return TRUE;
    // Set as late as this because SendDirect then drops everything except WM_DESTROY and
    // WM_NCDESTROY. Set earlier, the window would miss messages sent to it directly while it loses
    // activation and focus.
    rec->destroying = true;
    platform::detail::SendDestroyRecursive(hwnd);
    platform::detail::FinishDestroyRecursive(hwnd);
    return TRUE;
}

// The record table belongs to the GUI thread, so other threads ask the separate registry of live
// windows. On the GUI thread a window stops counting as soon as it is marked as destroying.
BOOL IsWindow(HWND hwnd) {
    if (platform::IsGuiThread()) return FindLive(hwnd) != nullptr;
    return IsLiveWindow(hwnd);
}

// Calls the given procedure directly, without SendDirect's checks for a missing or dying window. A
// procedure that replaced another through GWLP_WNDPROC passes messages on to the old one this way.
LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!proc) return 0;
    return proc(hwnd, message, wParam, lParam);
}

// ---- Window data ----

LONG_PTR GetWindowLongPtrW(HWND hwnd, int index) {
    WindowRecord* rec = Find(hwnd);
    if (!rec) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    switch (index) {
        case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(rec->proc);
        case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(rec->instance);
        case GWLP_HWNDPARENT: return reinterpret_cast<LONG_PTR>(rec->style & WS_CHILD ? rec->parent : rec->owner);
        case GWL_STYLE: return static_cast<LONG_PTR>(static_cast<LONG>(rec->style | (rec->visible ? WS_VISIBLE : 0)));
        case GWL_EXSTYLE: return static_cast<LONG_PTR>(static_cast<LONG>(rec->exStyle));
        case GWLP_USERDATA: return rec->userData;
        case GWLP_ID: return static_cast<LONG_PTR>(rec->id);
        default: {
            // Extra values are stored sparsely, one slot per offset: an offset never written reads
            // as 0, and values at neighbouring offsets do not overlap. A negative index not listed
            // above also gives 0.
            if (index < 0) return 0;
            auto it = rec->extraLongs.find(index);
            return it == rec->extraLongs.end() ? 0 : it->second;
        }
    }
}

// Returns the previous value, read before anything changes. The two style cases send messages in
// between, so they fetch the record again after WM_STYLECHANGING.
LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value) {
    WindowRecord* rec = Find(hwnd);
    if (!rec) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    LONG_PTR old = GetWindowLongPtrW(hwnd, index);
    switch (index) {
        case GWLP_WNDPROC: rec->proc = reinterpret_cast<WNDPROC>(value); break;
        case GWLP_HINSTANCE: rec->instance = reinterpret_cast<HINSTANCE>(value); break;
        case GWLP_HWNDPARENT:
            // Applies to top-level windows only; a child keeps its parent here and is moved with
            // SetParent.
            if (!(rec->style & WS_CHILD)) rec->owner = TopLevelOf(reinterpret_cast<HWND>(value));
            break;
        case GWL_STYLE: {
            DWORD newStyle = static_cast<DWORD>(value);
            STYLESTRUCT ss{rec->style, newStyle};
            // The handler gets a pointer to the structure and may edit the new style, so the code
            // below uses ss.styleNew and not the value the caller passed.
            SendDirect(hwnd, WM_STYLECHANGING, static_cast<WPARAM>(GWL_STYLE), reinterpret_cast<LPARAM>(&ss));
            if (!(rec = Find(hwnd))) return old;
            bool visible = (ss.styleNew & WS_VISIBLE) != 0;
            rec->style = ss.styleNew & ~WS_VISIBLE;
            if (visible != rec->visible) {
                rec->visible = visible;
                if (visible && rec->surface.isNull() && !rec->messageOnly) {
                    // Hidden before, the window let its surface go: a new one is painted whole.
                    ResizeSurface(rec);
                    InvalidateWindowRegion(rec, QRegion(rec->surface.rect()), true);
                    InvalidateNonClient(rec);
                }
                SyncWidgetVisibility(rec);
            }
            SendDirect(hwnd, WM_STYLECHANGED, static_cast<WPARAM>(GWL_STYLE), reinterpret_cast<LPARAM>(&ss));
            break;
        }
        case GWL_EXSTYLE: {
            DWORD newEx = static_cast<DWORD>(value);
            STYLESTRUCT ss{rec->exStyle, newEx};
            SendDirect(hwnd, WM_STYLECHANGING, static_cast<WPARAM>(GWL_EXSTYLE), reinterpret_cast<LPARAM>(&ss));
            if (!(rec = Find(hwnd))) return old;
            DWORD before = rec->exStyle;
            rec->exStyle = ss.styleNew;
            // The exclusive or leaves just the bits that changed, so this work is skipped when a
            // call sets the layered bit to what it already was.
            if ((before ^ rec->exStyle) & WS_EX_LAYERED) {
                // A window made layered before the desktop first shows it gets a surface with an alpha channel, so
                // its colour key and per-pixel alpha can show what lies behind it.
                if ((rec->exStyle & WS_EX_LAYERED) && rec->frame && IsTopLevel(rec)) {
                    rec->frame->setAttribute(Qt::WA_TranslucentBackground, true);
                }
                // Leaving the layered state makes the window opaque again.
                if (!(rec->exStyle & WS_EX_LAYERED)) {
                    rec->layeredAlphaSet = false;
                    rec->layeredAlpha = 255;
                    rec->colorKeySet = false;
                    rec->perPixelAlpha = false;
                    rec->layeredContent = false;
                    if (rec->frame && IsTopLevel(rec)) rec->frame->setWindowOpacity(1.0);
                    SyncKeyShape(rec);
                }
            }
            if (((before ^ rec->exStyle) & (WS_EX_LAYERED | WS_EX_TRANSPARENT)) && rec->frame && IsTopLevel(rec)) {
                const bool through = PassesInputThrough(rec);
                if (rec->frame->windowFlags().testFlag(Qt::WindowTransparentForInput) != through) {
                    // The desktop sends the pointer's input to whatever lies below (an empty input shape on X11).
                    // Changing a window flag hides the widget, so a shown window is shown again.
                    rec->frame->setWindowFlag(Qt::WindowTransparentForInput, through);
                    if (rec->visible) SyncWidgetVisibility(rec);
                }
            }
            if (((before ^ rec->exStyle) & WS_EX_TOOLWINDOW) && rec->frame && IsTopLevel(rec))
                SyncDesktopStates(rec);
            if (((before ^ rec->exStyle) & WS_EX_TOPMOST) && rec->frame && IsTopLevel(rec)) {
                SyncDesktopStates(rec);
                // Moves the window within the z-order to match its new topmost state; the flags
                // keep its position, size and activation unchanged.
                SetWindowPos(hwnd, (rec->exStyle & WS_EX_TOPMOST) ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                             SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            }
            // SetWindowPos may have run handlers, so rec is not used any more. Sending by handle
            // is harmless if the window has gone.
            SendDirect(hwnd, WM_STYLECHANGED, static_cast<WPARAM>(GWL_EXSTYLE), reinterpret_cast<LPARAM>(&ss));
            break;
        }
        case GWLP_USERDATA: rec->userData = value; break;
        case GWLP_ID: rec->id = static_cast<UINT_PTR>(value); break;
        default:
            if (index < 0) return 0;
            rec->extraLongs[index] = value;
            break;
    }
    return old;
}

// ---- Relations ----

HWND GetParent(HWND hwnd) {
    // A pop-up answers with its owner. An overlapped window answers null even when it has one;
    // GetWindow with GW_OWNER tells the owner in that case.
    WindowRecord* rec = Find(hwnd);
    if (!rec) return nullptr;
    if (rec->style & WS_CHILD) return rec->parent;
    if (rec->style & WS_POPUP) return rec->owner;
    return nullptr;
}

HWND SetParent(HWND child, HWND newParent) {
    WindowRecord* rec = Find(child);
    if (!rec) return nullptr;
    HWND old = (rec->style & WS_CHILD) ? rec->parent : nullptr;
    // A window without the child style is not embedded: only its owner changes, and the result is
    // null because it had no parent.
    if (!(rec->style & WS_CHILD)) {
        rec->owner = TopLevelOf(newParent);
        return old;
    }
    WindowRecord* parent = Find(newParent);
    if (!parent) return nullptr;
    if (WindowRecord* oldParent = Find(old)) RemoveFromList(oldParent->children, child);
    rec->parent = newParent;
    parent->children.insert(parent->children.begin(), child);
    if (rec->frame && parent->clientWidget) {
        // Qt hides a widget when its parent changes, so a visible window must be shown again. The
        // stored rectangle is not converted: the same numbers now count from the new parent's
        // client origin.
        bool visible = rec->visible;
        rec->frame->setParent(parent->clientWidget);
        ApplyWidgetGeometry(rec);
        if (visible) rec->frame->show();
    }
    return old;
}

HWND GetAncestor(HWND hwnd, UINT flags) {
    WindowRecord* rec = Find(hwnd);
    if (!rec) return nullptr;
    switch (flags) {
        case GA_PARENT: return (rec->style & WS_CHILD) ? rec->parent : GetDesktopWindow();
        case GA_ROOT: return TopLevelOf(hwnd);
        // Follows owners up from the top-level window. For a button in dialog D owned by main
        // window M, GA_PARENT gives the button's parent, GA_ROOT gives D and GA_ROOTOWNER gives M.
        case GA_ROOTOWNER: {
            HWND h = TopLevelOf(hwnd);
            while (WindowRecord* r = Find(h)) {
                if (!r->owner) break;
                h = r->owner;
            }
            return h;
        }
        default: return nullptr;
    }
}

HWND GetWindow(HWND hwnd, UINT relation) {
    WindowRecord* rec = Find(hwnd);
    if (!rec) return nullptr;
    if (relation == GW_CHILD) return rec->children.empty() ? nullptr : rec->children.front();
    if (relation == GW_OWNER) return (rec->style & WS_CHILD) ? nullptr : rec->owner;
    const std::vector<HWND>* siblings = nullptr;
    if (rec->style & WS_CHILD) {
        WindowRecord* parent = Find(rec->parent);
        if (!parent) return nullptr;
        siblings = &parent->children;
    } else {
        siblings = &TopLevels();
    }
    if (siblings->empty()) return nullptr;
    auto it = std::find(siblings->begin(), siblings->end(), hwnd);
    // The lists run from topmost to lowest, so next means further down. Among A, B, C, asking from
    // B gives A as first and previous, and C as last and next. A window missing from the list has
    // neither next nor previous.
    switch (relation) {
        case GW_HWNDFIRST: return siblings->front();
        case GW_HWNDLAST: return siblings->back();
        case GW_HWNDNEXT: return (it == siblings->end() || it + 1 == siblings->end()) ? nullptr : *(it + 1);
        case GW_HWNDPREV: return (it == siblings->end() || it == siblings->begin()) ? nullptr : *(it - 1);
        default: return nullptr;
    }
}

HWND GetTopWindow(HWND hwnd) {
    if (!hwnd) return WindowTablesGone() || TopLevels().empty() ? nullptr : TopLevels().front();
    return GetWindow(hwnd, GW_CHILD);
}

// A fixed value below the first handle that NewHandle gives out, so no real window can share it.
// There is no record behind it, and Find returns null for it.
HWND GetDesktopWindow() { return reinterpret_cast<HWND>(0x10010); }

// Looks through all levels of parents. A window is not its own child, so DestroyWindow compares
// the focus with the window separately, and an owned pop-up is not a child of its owner.
BOOL IsChild(HWND parent, HWND hwnd) {
    WindowRecord* rec = Find(hwnd);
    while (rec && (rec->style & WS_CHILD)) {
        if (rec->parent == parent) return TRUE;
        rec = Find(rec->parent);
    }
    return FALSE;
}

// New children are inserted at the front of the list, so walking it backwards meets the oldest
// first, as long as the z-order was not changed. Of two controls sharing an id, the older one is
// then returned. Children being destroyed are passed over.
HWND GetDlgItem(HWND dialog, int id) {
    WindowRecord* rec = Find(dialog);
    if (!rec) return nullptr;
    // The platform searches the direct children only, first created first.
    for (auto it = rec->children.rbegin(); it != rec->children.rend(); ++it) {
        WindowRecord* c = Find(*it);
        if (c && !c->destroying && static_cast<int>(c->id) == id) return *it;
    }
    return nullptr;
}

int GetDlgCtrlID(HWND hwnd) {
    WindowRecord* rec = Find(hwnd);
    return rec && (rec->style & WS_CHILD) ? static_cast<int>(rec->id) : 0;
}

LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND item = GetDlgItem(dialog, id);
    return item ? SendMessageW(item, message, wParam, lParam) : 0;
}

// Returns the topmost match. A null argument matches anything, and so does a class given as a
// number. Class names ignore case, while the title must be identical; it is read from the record
// without sending the window a message.
HWND FindWindowW(LPCWSTR className, LPCWSTR windowName) {
    for (HWND h : TopLevelWindows()) {
        WindowRecord* rec = Find(h);
        if (!rec || rec->destroying) continue;
        if (className && !IS_INTRESOURCE(className) && platform::detail::Lower(rec->cls->name) !=
                                                            platform::detail::Lower(className)) {
            continue;
        }
        if (windowName && rec->text != windowName) continue;
        return h;
    }
    return nullptr;
}

// The callback may destroy windows, so each handle from the copied list is checked just before its
// turn. Windows created meanwhile are not visited. FALSE means the callback stopped the walk.
BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam) {
    if (!proc) return FALSE;
    std::vector<HWND> list = TopLevelWindows();
    for (HWND h : list) {
        if (!FindLive(h)) continue;
        if (!proc(h, lParam)) return FALSE;
    }
    return TRUE;
}

namespace {
// Visits a child before its own children. If the callback destroyed that child, the recursive call
// finds no record and the walk goes on with the next sibling; only a zero answer from the callback
// ends it at all levels.
bool EnumChildrenRecursive(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
    WindowRecord* rec = Find(parent);
    if (!rec) return true;
    std::vector<HWND> children = rec->children;
    for (HWND c : children) {
        if (!FindLive(c)) continue;
        if (!proc(c, lParam)) return false;
        if (!EnumChildrenRecursive(c, proc, lParam)) return false;
    }
    return true;
}
}  // namespace

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
    if (!proc) return FALSE;
    return EnumChildrenRecursive(parent, proc, lParam) ? TRUE : FALSE;
}

// ---- Text ----

BOOL SetWindowTextW(HWND hwnd, LPCWSTR text) {
    if (!FindLive(hwnd)) return FALSE;
    // The text is changed through a message, so the window's own procedure decides what becomes of
    // it. A null text is sent as an empty string.
    return SendMessageW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : L"")) ? TRUE : FALSE;
}

int GetWindowTextW(HWND hwnd, LPWSTR buffer, int max) {
    if (!buffer || max <= 0) return 0;
    // Emptied first, so the caller has a valid string even if the window is gone or its procedure
    // writes nothing.
    buffer[0] = 0;
    if (!FindLive(hwnd)) return 0;
    return static_cast<int>(SendMessageW(hwnd, WM_GETTEXT, static_cast<WPARAM>(max), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthW(HWND hwnd) {
    if (!FindLive(hwnd)) return 0;
    return static_cast<int>(SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text) {
    HWND item = GetDlgItem(dialog, id);
    return item ? SetWindowTextW(item, text) : FALSE;
}

UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR buffer, int max) {
    HWND item = GetDlgItem(dialog, id);
    if (!item) {
        // A missing control leaves an empty string, not whatever the buffer held before.
        if (buffer && max > 0) buffer[0] = 0;
        return 0;
    }
    return static_cast<UINT>(GetWindowTextW(item, buffer, max));
}
