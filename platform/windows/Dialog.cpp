/*
 * Runs dialogs from a template: a window class whose procedure keeps the keyboard focus, the
 * default button and the end result in each dialog's extra bytes, and the MFC-style classes above
 * it. A dialog is created hidden, filled with its controls, told WM_INITDIALOG and shown last. Key
 * messages reach IsDialogMessageW, which turns Tab into focus moves and Enter and Escape into
 * WM_COMMAND. DoModal disables the owner, runs the loop and hands back the result. UpdateData
 * moves values between controls and variables through the DDX and DDV functions, where a failure
 * is an exception caught in AfxRunDataExchange.
 */
#include "platform/windows/Dialog.h"

#include <stdexcept>
#include <vector>

#include "platform/windows/WinThread.h"
#include "platform/windows/WindowInternal.h"

namespace {

constexpr int kDialogExtraResult = DWLP_MSGRESULT;
// Each slot holds one pointer-sized value, so the offsets lie 8 bytes apart. The last one ends at
// 24 + 8 = 32, which is the cbWndExtra the class is registered with; a further slot needs that
// number raised too.
constexpr int kDialogExtraDefId = 8;
constexpr int kDialogExtraEnded = 16;
constexpr int kDialogExtraFocus = 24;
const wchar_t kDialogClass[] = L"#32770";

// Dialog units: a fixed base of 6 by 13 pixels per 4 by 8 units, the platform's default dialog font.
constexpr int kBaseUnitX = 6;
constexpr int kBaseUnitY = 13;

// Thrown by CDataExchange::Fail to leave DoDataExchange from any depth, so the exchanges after the
// failed one do not run.
struct DataExchangeFailure : std::runtime_error {
    DataExchangeFailure() : std::runtime_error("data exchange failed") {}
};

// Looks at the control's own style bits alone, so it also works while the dialog itself is still
// hidden, as it is when the first tab stop is sought for WM_INITDIALOG.
bool IsTabStop(HWND h) {
    LONG style = ::GetWindowLongW(h, GWL_STYLE);
    return (style & WS_TABSTOP) && (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

// The dialog's controls in creation order (the tab order).
std::vector<HWND> Controls(HWND dialog) {
    std::vector<HWND> out;
    // The newest child is the first; the oldest, the first created, is the last of the first child's siblings.
    HWND newest = ::GetWindow(dialog, GW_CHILD);
    for (HWND c = newest ? ::GetWindow(newest, GW_HWNDLAST) : nullptr; c; c = ::GetWindow(c, GW_HWNDPREV))
        out.push_back(c);
    return out;
}

// An id set through DM_SETDEFID wins, even if no control has it: the answer is then null and the
// styles are not searched. Without such an id, the first button in creation order with the default
// style is taken.
HWND DefaultButton(HWND dialog) {
    LRESULT def = ::SendMessageW(dialog, DM_GETDEFID, 0, 0);
    if (HIWORD(def) == DC_HASDEFID) return ::GetDlgItem(dialog, LOWORD(def));
    for (HWND c : Controls(dialog)) {
        if ((::GetWindowLongW(c, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
            wchar_t cls[32];
            ::GetClassNameW(c, cls, 32);
            // The low style bits mean something else in other window classes, so a match counts
            // only for a real button.
            if (std::wstring(cls) == L"Button") return c;
        }
    }
    return nullptr;
}

}  // namespace

// ---- The dialog class's window procedure ----

LRESULT DialogClassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        // Closing is turned into a press of Cancel. It is posted, not sent, and nothing is
        // destroyed here, so the command handler decides whether the dialog ends.
        case WM_CLOSE:
            ::PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(hwnd, IDCANCEL)));
            return 0;
        case WM_ERASEBKGND: {
            // The dialog's background: the brush its WM_CTLCOLORDLG answer gives.
            HBRUSH brush = reinterpret_cast<HBRUSH>(::SendMessageW(hwnd, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(hwnd)));
            if (!brush) brush = ::GetSysColorBrush(COLOR_BTNFACE);
            RECT rc;
            ::GetClientRect(hwnd, &rc);
            platform::detail::FillDcRect(reinterpret_cast<HDC>(wParam), rc, brush);
            return 1;
        }
        // An id of 0 stands for none set. Any other is returned in the low word with DC_HASDEFID
        // in the high word, which is how DefaultButton tells the two apart.
        case DM_GETDEFID: {
            LONG_PTR id = ::GetWindowLongPtrW(hwnd, kDialogExtraDefId);
            return id ? MAKELRESULT(id, DC_HASDEFID) : 0;
        }
        case DM_SETDEFID:
            ::SetWindowLongPtrW(hwnd, kDialogExtraDefId, static_cast<LONG_PTR>(wParam));
            return TRUE;
        // The low word of lParam selects the meaning of wParam: if it is nonzero, wParam is the
        // window to focus; if it is zero, wParam is the direction, nonzero for the previous tab
        // stop.
        case WM_NEXTDLGCTL: {
            HWND target;
            if (LOWORD(lParam)) {
                target = reinterpret_cast<HWND>(wParam);
            } else {
                target = GetNextDlgTabItem(hwnd, ::GetFocus(), wParam != 0);
            }
            if (target) ::SetFocus(target);
            return 0;
        }
        // Focus is saved when the dialog loses activation and given back when it regains it.
        // Without a usable saved control it goes to the first tab stop, and with no tab stop to
        // the dialog itself.
        case WM_ACTIVATE:
            if (LOWORD(wParam) == WA_INACTIVE) {
                HWND focus = ::GetFocus();
                if (focus && ::IsChild(hwnd, focus)) ::SetWindowLongPtrW(hwnd, kDialogExtraFocus, reinterpret_cast<LONG_PTR>(focus));
            } else {
                auto saved = reinterpret_cast<HWND>(::GetWindowLongPtrW(hwnd, kDialogExtraFocus));
                // The saved control may have been destroyed or moved to another parent since, so
                // the handle is checked before use.
                if (saved && ::IsWindow(saved) && ::IsChild(hwnd, saved)) {
                    ::SetFocus(saved);
                } else if (HWND first = GetNextDlgTabItem(hwnd, nullptr, FALSE)) {
                    ::SetFocus(first);
                } else {
                    ::SetFocus(hwnd);
                }
            }
            return 0;
        case WM_SETFOCUS:
            // The dialog passes focus on to its first tab stop; with no tab stop it keeps the
            // focus itself.
            if (HWND first = GetNextDlgTabItem(hwnd, nullptr, FALSE)) ::SetFocus(first);
            return 0;
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
            return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_BTNFACE));
        default:
            return ::DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

namespace {
struct DialogClassRegistrar {
    DialogClassRegistrar() {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.style = CS_DBLCLKS | CS_SAVEBITS;
        wc.lpfnWndProc = &DialogClassProc;
        wc.hCursor = nullptr;
        wc.lpszClassName = kDialogClass;
        wc.cbWndExtra = 32;
        ::RegisterClassExW(&wc);
    }
};
// The function-local static registers the class on the first call and does nothing on later ones.
void EnsureDialogClass() { static DialogClassRegistrar registrar; }
}  // namespace

namespace platform::detail {

void RememberDialogFocus(HWND dialog, HWND control) {
    // What the dialog gives the keyboard to when it is activated (see DialogClassProc).
    const WindowRecord* rec = FindLive(dialog);
    // Windows of other classes need not have these extra bytes, and a control outside the dialog
    // must not be remembered, so both are checked before writing.
    if (rec && rec->cls && rec->cls->name == kDialogClass && ::IsChild(dialog, control))
        ::SetWindowLongPtrW(dialog, kDialogExtraFocus, reinterpret_cast<LONG_PTR>(control));
}

}  // namespace platform::detail

// Marks the dialog as ended, stores the result and hides it, but does not destroy it: DoModal
// still reads both slots afterwards. The separate ended flag is needed because 0 is a valid
// result.
BOOL EndDialog(HWND dialog, INT_PTR result) {
    if (!::IsWindow(dialog)) return FALSE;
    ::SetWindowLongPtrW(dialog, kDialogExtraEnded, 1);
    ::SetWindowLongPtrW(dialog, kDialogExtraResult, result);
    ::ShowWindow(dialog, SW_HIDE);
    return TRUE;
}

LONG GetDialogBaseUnits() { return MAKELONG(kBaseUnitX, kBaseUnitY); }

// Converts each edge by integer division, which drops the fraction: 50 units across give 50 * 6 /
// 4 = 75 pixels, and 14 units down give 14 * 13 / 8 = 22. The base is fixed, so the dialog
// argument is not used and may be null.
BOOL MapDialogRect(HWND, LPRECT rect) {
    if (!rect) return FALSE;
    rect->left = rect->left * kBaseUnitX / 4;
    rect->right = rect->right * kBaseUnitX / 4;
    rect->top = rect->top * kBaseUnitY / 8;
    rect->bottom = rect->bottom * kBaseUnitY / 8;
    return TRUE;
}

// Steps through the tab stops in creation order and wraps at both ends: with stops A, B and C, the
// next after C is A and the one before A is C. A control that is null or no tab stop yields the
// first stop, or the last when going back. Null is returned only if there are no stops.
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
    std::vector<HWND> controls = Controls(dialog);
    std::vector<HWND> stops;
    for (HWND c : controls) {
        if (IsTabStop(c)) stops.push_back(c);
    }
    if (stops.empty()) return nullptr;
    auto it = std::find(stops.begin(), stops.end(), control);
    if (it == stops.end()) return previous ? stops.back() : stops.front();
    if (previous) return it == stops.begin() ? stops.back() : *(it - 1);
    return (it + 1 == stops.end()) ? stops.front() : *(it + 1);
}

// TRUE means the message has been dealt with and the caller should not dispatch it; FALSE leaves
// it to the normal path. Messages for windows outside the dialog, and those other than WM_KEYDOWN
// and WM_CHAR, are refused at once.
BOOL IsDialogMessageW(HWND dialog, LPMSG msg) {
    if (!msg || !::IsWindow(dialog)) return FALSE;
    if (msg->hwnd != dialog && !::IsChild(dialog, msg->hwnd)) return FALSE;
    if (msg->message != WM_KEYDOWN && msg->message != WM_CHAR) return FALSE;
    // The control is asked first what it wants to keep, so an edit or a custom control can claim
    // keys before the dialog acts on them.
    UINT code = static_cast<UINT>(::SendMessageW(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg)));
    if (code & (DLGC_WANTMESSAGE | DLGC_WANTALLKEYS)) return FALSE;
    if (msg->message == WM_CHAR) {
        // The characters of the dialog keys are swallowed when their key was handled here.
        return (msg->wParam == L'\r' || msg->wParam == 0x1B || msg->wParam == L'\t') && !(code & DLGC_WANTCHARS);
    }
    switch (msg->wParam) {
        case VK_TAB: {
            if (code & DLGC_WANTTAB) return FALSE;
            bool back = (::GetKeyState(VK_SHIFT) & 0x8000) != 0;
            if (HWND next = GetNextDlgTabItem(dialog, ::GetFocus(), back)) {
                ::SetFocus(next);
                UINT nextCode = static_cast<UINT>(::SendMessageW(next, WM_GETDLGCODE, 0, 0));
                // A control that supports text selection has all its text selected when reached by
                // Tab, so typing replaces it; 0 to -1 is the whole text.
                if (nextCode & DLGC_HASSETSEL) ::SendMessageW(next, EM_SETSEL, 0, -1);
            }
            return TRUE;
        }
        case VK_RETURN: {
            HWND focus = ::GetFocus();
            LONG style = focus ? ::GetWindowLongW(focus, GWL_STYLE) : 0;
            // A multi-line edit that wants Enter for a new line gets the key instead of the
            // default button.
            if (focus && (style & ES_WANTRETURN) && (style & ES_MULTILINE)) return FALSE;
            HWND button = DefaultButton(dialog);
            // With no default button, Enter still sends IDOK, with a null control handle.
            int id = button ? ::GetDlgCtrlID(button) : IDOK;
            // A disabled default button swallows the key: no command is sent, but the key counts
            // as handled.
            if (button && !::IsWindowEnabled(button)) return TRUE;
            ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
            return TRUE;
        }
        case VK_ESCAPE: {
            HWND cancel = ::GetDlgItem(dialog, IDCANCEL);
            // A disabled Cancel button blocks Escape. A dialog with no such button still gets the
            // IDCANCEL command.
            if (cancel && !::IsWindowEnabled(cancel)) return TRUE;
            ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
            return TRUE;
        }
        default:
            return FALSE;
    }
}

HWND CreateDialogIndirectFromTemplate(const platform::DialogTemplate* t, HWND parent) {
    EnsureDialogClass();
    if (!t) return nullptr;
    // The edges are converted, not the size, so neighbouring items meet without gaps. The rounding
    // can then depend on the position: x 1 and cx 1 give edges 1 and 3, a width of 2 pixels, where
    // x 0 and cx 1 give a width of 1.
    RECT r{t->x, t->y, t->x + t->cx, t->y + t->cy};
    MapDialogRect(nullptr, &r);
    // The template gives the client size; the window is as large as its frame needs.
    RECT windowRect = r;
    DWORD style = t->style;
    {
        int border = 0;
        // The first matching frame kind decides the border width, from the thickest style down.
        // The border is added twice, for both sides; x and y stay where the template put them.
        if (style & WS_THICKFRAME) {
            border = ::GetSystemMetrics(SM_CXFRAME);
        } else if ((style & WS_DLGFRAME) || (t->exStyle & WS_EX_DLGMODALFRAME) || (style & DS_MODALFRAME)) {
            border = ::GetSystemMetrics(SM_CXDLGFRAME);
        } else if (style & WS_BORDER) {
            border = ::GetSystemMetrics(SM_CXBORDER);
        }
        windowRect.right += 2 * border;
        windowRect.bottom += 2 * border;
        // WS_CAPTION consists of two bits, one of them the plain border, so both must be present
        // before the title bar's height is added.
        if ((style & WS_CAPTION) == WS_CAPTION) windowRect.bottom += ::GetSystemMetrics(SM_CYCAPTION);
    }
    int w = windowRect.right - windowRect.left;
    int h = windowRect.bottom - windowRect.top;
    int x = r.left, y = r.top;
    // A top-level dialog's position is relative to its parent's client area unless DS_ABSALIGN
    // makes it a screen position. A child's position is already relative to its parent.
    if (!(style & WS_CHILD) && parent && !(style & DS_ABSALIGN)) {
        POINT p{x, y};
        ::ClientToScreen(parent, &p);
        x = p.x;
        y = p.y;
    }
    // Created without WS_VISIBLE even if the template asks for it, so that nobody sees the dialog
    // before its controls exist and WM_INITDIALOG has run.
    HWND dialog = ::CreateWindowExW(t->exStyle, kDialogClass, t->caption.c_str(), style & ~WS_VISIBLE, x, y, w, h,
                                    parent, nullptr, nullptr, nullptr);
    if (!dialog) return nullptr;
    if (style & DS_CENTER) {
        CWnd wrapper(dialog);
        wrapper.CenterWindow();
        // The wrapper only borrows the handle; clearing it keeps the wrapper's destructor from
        // acting on the dialog.
        wrapper.m_hWnd = nullptr;
    }
    HFONT font = nullptr;
    if (style & DS_SETFONT) font = platform::detail::DialogFont(t->fontFace, t->fontSize);
    if (font) ::SendMessageW(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    for (const auto& item : t->items) {
        RECT ir{item.x, item.y, item.x + item.cx, item.y + item.cy};
        MapDialogRect(dialog, &ir);
        HWND control = ::CreateWindowExW(item.exStyle, item.className.c_str(), item.text.c_str(),
                                         item.style | WS_CHILD, ir.left, ir.top, ir.right - ir.left, ir.bottom - ir.top,
                                         dialog, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(item.id)), nullptr, nullptr);
        if (control && font) ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        // Creating a control sends messages, and a handler may destroy the dialog meanwhile; the
        // same is checked after WM_INITDIALOG.
        if (!::IsWindow(dialog)) return nullptr;
    }
    HWND firstStop = GetNextDlgTabItem(dialog, nullptr, FALSE);
    // A nonzero answer lets the dialog focus its first tab stop; zero means the handler has chosen
    // the focus itself, so neither the saved focus nor the keyboard is touched below.
    LRESULT setFocus = ::SendMessageW(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(firstStop), 0);
    if (!::IsWindow(dialog)) return nullptr;
    if (setFocus && firstStop && ::IsWindow(firstStop)) {
        ::SetWindowLongPtrW(dialog, kDialogExtraFocus, reinterpret_cast<LONG_PTR>(firstStop));
    }
    if (style & WS_VISIBLE) {
        ::ShowWindow(dialog, SW_SHOWNORMAL);
        if (setFocus && firstStop && ::IsWindow(firstStop)) ::SetFocus(firstStop);
    }
    return dialog;
}

// ---- CDataExchange and DDX ----

HWND CDataExchange::PrepareCtrl(int id) {
    // The id is recorded even if the control does not exist, since DDV_MaxChars later uses it to
    // find the control.
    HWND control = ::GetDlgItem(m_pDlgWnd->m_hWnd, id);
    m_idLastControl = id;
    return control;
}

HWND CDataExchange::PrepareEditCtrl(int id) { return PrepareCtrl(id); }
void CDataExchange::Fail() { throw DataExchangeFailure(); }

// Returns FALSE if an exchange failed. Variables already stored before the failure keep their new
// values; nothing is rolled back.
BOOL AfxRunDataExchange(CWnd* wnd, BOOL saveAndValidate) {
    CDataExchange dx(wnd, saveAndValidate);
    try {
        wnd->DoDataExchange(&dx);
    } catch (const DataExchangeFailure&) {
        return FALSE;
    }
    return TRUE;
}

void DDX_Control(CDataExchange* pDX, int id, CWnd& control) {
    // Data exchange runs many times in a dialog's life, but a control is subclassed once: an
    // object that already has a window is left alone.
    if (control.m_hWnd) return;
    HWND item = pDX->PrepareCtrl(id);
    // Unlike the value exchanges, which skip a missing control, this one fails, as the object
    // would be left without a window.
    if (!item || !control.SubclassWindow(item)) pDX->Fail();
}

void DDX_Text(CDataExchange* pDX, int id, CString& value) {
    HWND item = pDX->PrepareEditCtrl(id);
    if (!item) return;
    CWnd wrapper(item);
    if (pDX->m_bSaveAndValidate) {
        wrapper.GetWindowText(value);
    } else {
        wrapper.SetWindowText(value);
    }
    wrapper.m_hWnd = nullptr;
}

// The last argument, TRUE, has the number read and written as signed; the UINT overload passes
// FALSE. If the text does not convert, Fail throws before the assignment, so the variable keeps
// its old value.
void DDX_Text(CDataExchange* pDX, int id, int& value) {
    HWND item = pDX->PrepareEditCtrl(id);
    if (!item) return;
    if (pDX->m_bSaveAndValidate) {
        BOOL ok = FALSE;
        UINT v = pDX->m_pDlgWnd->GetDlgItemInt(id, &ok, TRUE);
        if (!ok) pDX->Fail();
        value = static_cast<int>(v);
    } else {
        pDX->m_pDlgWnd->SetDlgItemInt(id, static_cast<UINT>(value), TRUE);
    }
}

void DDX_Text(CDataExchange* pDX, int id, UINT& value) {
    HWND item = pDX->PrepareEditCtrl(id);
    if (!item) return;
    if (pDX->m_bSaveAndValidate) {
        BOOL ok = FALSE;
        UINT v = pDX->m_pDlgWnd->GetDlgItemInt(id, &ok, FALSE);
        if (!ok) pDX->Fail();
        value = v;
    } else {
        pDX->m_pDlgWnd->SetDlgItemInt(id, value, FALSE);
    }
}

void DDX_Check(CDataExchange* pDX, int id, int& value) {
    HWND item = pDX->PrepareCtrl(id);
    if (!item) return;
    if (pDX->m_bSaveAndValidate) {
        value = static_cast<int>(::SendMessageW(item, BM_GETCHECK, 0, 0));
    } else {
        ::SendMessageW(item, BM_SETCHECK, static_cast<WPARAM>(value), 0);
    }
}

// Exchanges the index of the checked button in a group, where id names the group's first control.
// With the third one checked the value is 2; with none checked it is -1, and loading -1 clears
// them all.
void DDX_Radio(CDataExchange* pDX, int id, int& value) {
    HWND item = pDX->PrepareCtrl(id);
    if (!item) return;
    std::vector<HWND> group;
    // Newer siblings come earlier in the window order, so stepping to the previous one follows
    // creation order. The group ends before the next control with WS_GROUP. Controls are not
    // filtered by class, so a label created between the buttons takes up an index.
    for (HWND c = item; c; c = ::GetWindow(c, GW_HWNDPREV)) {
        if (c != item && (::GetWindowLongW(c, GWL_STYLE) & WS_GROUP)) break;
        group.push_back(c);
    }
    if (pDX->m_bSaveAndValidate) {
        value = -1;
        for (std::size_t i = 0; i < group.size(); ++i) {
            if (::SendMessageW(group[i], BM_GETCHECK, 0, 0) == BST_CHECKED) value = static_cast<int>(i);
        }
    } else {
        for (std::size_t i = 0; i < group.size(); ++i) {
            ::SendMessageW(group[i], BM_SETCHECK, static_cast<int>(i) == value ? BST_CHECKED : BST_UNCHECKED, 0);
        }
    }
}

// Must come right after the exchange of the same control, because the limit is set on the last
// control prepared. On load it limits typing; on save it checks the length, and a text of exactly
// maxChars passes.
void DDV_MaxChars(CDataExchange* pDX, const CString& value, int maxChars) {
    if (pDX->m_bSaveAndValidate) {
        if (value.GetLength() > maxChars) pDX->Fail();
    } else if (pDX->m_idLastControl) {
        ::SendDlgItemMessageW(pDX->m_pDlgWnd->m_hWnd, pDX->m_idLastControl, EM_LIMITTEXT, static_cast<WPARAM>(maxChars), 0);
    }
}

// Both limits are allowed values. The check is made on save only, so a value out of range can
// still be loaded into the control.
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minValue, int maxValue) {
    if (pDX->m_bSaveAndValidate && (value < minValue || value > maxValue)) pDX->Fail();
}

// ---- CDialog ----

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_MESSAGE(WM_INITDIALOG, HandleInitDialog)
    ON_COMMAND(IDOK, OnOK)
    ON_COMMAND(IDCANCEL, OnCancel)
    ON_WM_CLOSE()
END_MESSAGE_MAP()

CDialog::CDialog() = default;

CDialog::CDialog(UINT templateId, CWnd* parent) : m_nIDHelp(templateId), m_pParentWnd(parent) {
    m_lpszTemplateName = MAKEINTRESOURCEW(templateId);
}

CDialog::CDialog(LPCTSTR templateName, CWnd* parent) : m_lpszTemplateName(templateName), m_pParentWnd(parent) {
    // A template given as a string has no number, so the help id is set for integer resources
    // only. DoModal and Create likewise look up templates by number alone.
    if (IS_INTRESOURCE(templateName)) m_nIDHelp = static_cast<UINT>(reinterpret_cast<ULONG_PTR>(templateName));
}

CDialog::~CDialog() {
    if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) {
    m_lpszTemplateName = MAKEINTRESOURCEW(templateId);
    m_nIDHelp = templateId;
    return CreateIndirect(platform::FindDialogTemplate(templateId), parent);
}

BOOL CDialog::Create(LPCTSTR templateName, CWnd* parent) {
    if (!IS_INTRESOURCE(templateName)) return FALSE;
    return Create(static_cast<UINT>(reinterpret_cast<ULONG_PTR>(templateName)), parent);
}

BOOL CDialog::CreateIndirect(const platform::DialogTemplate* dialogTemplate, CWnd* parent) {
    if (!parent) parent = m_pParentWnd;
    return CreateDlgIndirect(dialogTemplate, parent);
}

BOOL CDialog::CreateDlgIndirect(const platform::DialogTemplate* dialogTemplate, CWnd* parent) {
    if (!dialogTemplate) return FALSE;
    HWND parentHandle = parent ? parent->m_hWnd : nullptr;
    // A modeless dialog without a parent is owned by the main window, unless the dialog is itself
    // the main window.
    if (!parent && !m_modal) {
        CWnd* main = AfxGetMainWnd();
        if (main && main != this) parentHandle = main->m_hWnd;
    }
    // The hook ties this object to the window being created, so that its handlers already receive
    // WM_INITDIALOG. It must be removed again before any other window is created.
    AfxHookWindowCreate(this);
    // A modal dialog uses the owner worked out by PreModal, which therefore has to run first.
    HWND hwnd = CreateDialogIndirectFromTemplate(dialogTemplate, m_modal ? m_hWndTop : parentHandle);
    AfxUnhookWindowCreate();
    if (!hwnd) return FALSE;
    return m_hWnd == hwnd;
}

// Picks the owner: the given parent, else the active window, else the main window. It is raised to
// its top-level ancestor because that is the window DoModal disables.
HWND CDialog::PreModal() {
    HWND parent = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
    if (!parent) {
        CWnd* active = CWnd::GetActiveWindow();
        CWnd* main = AfxGetMainWnd();
        parent = active ? active->m_hWnd : (main ? main->m_hWnd : nullptr);
    }
    // The owner is the top-level window of the parent.
    if (parent) parent = ::GetAncestor(parent, GA_ROOT);
    m_hWndTop = parent;
    return parent;
}

void CDialog::PostModal() { m_hWndTop = nullptr; }

// Returns -1 if there is no template or the window cannot be created. On both outcomes of the
// creation the code below runs, so the owner is enabled again and the modal state is reset.
INT_PTR CDialog::DoModal() {
    const platform::DialogTemplate* t = m_lpDialogTemplate;
    if (!t && m_lpszTemplateName && IS_INTRESOURCE(m_lpszTemplateName)) {
        t = platform::FindDialogTemplate(static_cast<UINT>(reinterpret_cast<ULONG_PTR>(m_lpszTemplateName)));
    }
    if (!t) return -1;
    m_modal = true;
    HWND owner = PreModal();
    m_parentDisabled = false;
    // Only an owner that was enabled is disabled and later enabled again. One already disabled by
    // an outer modal dialog stays so when this one ends.
    if (owner && ::IsWindowEnabled(owner)) {
        ::EnableWindow(owner, FALSE);
        m_parentDisabled = true;
    }
    m_nModalResult = -1;
    if (CreateDlgIndirect(t, owner ? CWnd::FromHandle(owner) : nullptr)) {
        if (m_nFlags & WF_CONTINUEMODAL) {
            // EndDialog during OnInitDialog: nothing to run.
        }
        // If OnInitDialog has already ended the dialog, a loop would wait for an end that has
        // passed; the stored result is taken instead.
        if (::GetWindowLongPtrW(m_hWnd, kDialogExtraEnded) == 0) {
            RunModalLoop(MLF_SHOWONIDLE);
        } else {
            m_nModalResult = static_cast<int>(::GetWindowLongPtrW(m_hWnd, kDialogExtraResult));
        }
        if (m_hWnd) ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
    }
    // The owner is enabled before it is activated and before the dialog is destroyed, since a
    // disabled window cannot take input from the user.
    if (m_parentDisabled && owner && ::IsWindow(owner)) ::EnableWindow(owner, TRUE);
    if (owner && ::IsWindow(owner) && ::GetActiveWindow() == m_hWnd) ::SetActiveWindow(owner);
    if (m_hWnd) DestroyWindow();
    PostModal();
    m_modal = false;
    return m_nModalResult;
}

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM) {
    // The position is noted before OnInitDialog and compared afterwards: an unchanged rectangle
    // means the handler neither moved nor resized the dialog, so it may be centred.
    CRect before;
    GetWindowRect(&before);
    const BOOL result = OnInitDialog();
    // A dialog that its initialisation did not place is centred over its owner, as the framework does.
    if (m_hWnd && ::IsWindow(m_hWnd) && !(GetStyle() & (WS_CHILD | DS_CENTER | DS_CENTERMOUSE | DS_ABSALIGN))) {
        CRect after;
        GetWindowRect(&after);
        if (after == before) CenterWindow();
    }
    if (m_hWnd && ::IsWindow(m_hWnd))
        KeepOnScreen();
    return result;
}

// Moves the dialog, together with the visible windows it owns, into the work area of its nearest
// monitor. They are treated as one block, so their places relative to each other are kept.
void CDialog::KeepOnScreen() {
    if (!m_hWnd || !::IsWindow(m_hWnd) || (GetStyle() & WS_CHILD))
        return;
    CRect block;
    GetWindowRect(&block);
    std::vector<HWND> owned;
    for (HWND h : platform::detail::TopLevelWindows()) {
        const platform::detail::WindowRecord* rec = platform::detail::FindLive(h);
        if (!rec || rec->owner != m_hWnd || !(rec->visible || (rec->style & WS_VISIBLE)))
            continue;
        CRect r;
        ::GetWindowRect(h, &r);
        block.UnionRect(&block, &r);
        owned.push_back(h);
    }
    MONITORINFO mi{sizeof(MONITORINFO), {}, {}, 0};
    if (!::GetMonitorInfoW(::MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST), &mi))
        return;
    const RECT& work = mi.rcWork;
    // A block larger than the work area in a direction (a window over a whole monitor) stays as it is there.
    const auto shift = [](LONG low, LONG high, LONG areaLow, LONG areaHigh) -> LONG {
        if (high - low > areaHigh - areaLow)
            return 0;
        // The low edge is tried first. For an area of 0 to 1920, a block from 1800 to 2000 gives
        // 1920 - 2000 = -80, and one from -30 to 100 gives 30.
        if (low < areaLow)
            return areaLow - low;
        if (high > areaHigh)
            return areaHigh - high;
        return 0;
    };
    const LONG dx = shift(block.left, block.right, work.left, work.right);
    const LONG dy = shift(block.top, block.bottom, work.top, work.bottom);
    if (dx == 0 && dy == 0)
        return;
    const UINT flags = SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;
    CRect window;
    GetWindowRect(&window);
    ::SetWindowPos(m_hWnd, nullptr, window.left + dx, window.top + dy, 0, 0, flags);
    for (HWND h : owned) {
        CRect r;
        // Moving the dialog runs its handlers, which may destroy an owned window, so each handle
        // is checked again.
        if (::IsWindow(h) && ::GetWindowRect(h, &r))
            ::SetWindowPos(h, nullptr, r.left + dx, r.top + dy, 0, 0, flags);
    }
}

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    // If the exchange fails, the dialog stays open for the input to be corrected.
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

// Hands WM_CLOSE on to DialogClassProc, which posts IDCANCEL, so closing the window also ends in
// OnCancel.
void CDialog::OnClose() { Default(); }

void CDialog::EndDialog(int result) {
    if (!m_hWnd) return;
    ::EndDialog(m_hWnd, result);
    // The window's own slots are already written; a dialog with a modal loop also has that loop
    // stopped with the result, while any other just records it.
    if (m_nFlags & (WF_MODALLOOP | WF_CONTINUEMODAL)) {
        EndModalLoop(result);
    } else {
        m_nModalResult = result;
    }
}

BOOL CDialog::PreTranslateMessage(MSG* msg) {
    if (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST) return IsDialogMessage(msg);
    return FALSE;
}

BOOL CDialog::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) {
    return CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CDialog::IsDialogMessage(MSG* msg) { return ::IsDialogMessageW(m_hWnd, msg); }
void CDialog::MapDialogRect(LPRECT rect) const { ::MapDialogRect(m_hWnd, rect); }
void CDialog::NextDlgCtrl() const { ::SendMessageW(m_hWnd, WM_NEXTDLGCTL, 0, 0); }
void CDialog::PrevDlgCtrl() const { ::SendMessageW(m_hWnd, WM_NEXTDLGCTL, 1, 0); }
// The final 1 marks wParam as a window handle; NextDlgCtrl and PrevDlgCtrl pass 0 there and a
// direction in wParam.
void CDialog::GotoDlgCtrl(CWnd* control) {
    if (control) ::SendMessageW(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control->m_hWnd), 1);
}
void CDialog::SetDefID(UINT id) { ::SendMessageW(m_hWnd, DM_SETDEFID, id, 0); }
// The reply is returned whole: DC_HASDEFID in the high word and the id in the low word, or 0 if
// none is set.
DWORD CDialog::GetDefID() const { return static_cast<DWORD>(::SendMessageW(m_hWnd, DM_GETDEFID, 0, 0)); }
CWnd* CDialog::GetNextDlgTabItem(CWnd* control, BOOL previous) const {
    return CWnd::FromHandle(::GetNextDlgTabItem(m_hWnd, control ? control->m_hWnd : nullptr, previous));
}

// ---- CDialogEx ----

IMPLEMENT_DYNAMIC(CDialogEx, CDialog)

BEGIN_MESSAGE_MAP(CDialogEx, CDialog)
END_MESSAGE_MAP()

CDialogEx::CDialogEx() = default;
CDialogEx::CDialogEx(UINT templateId, CWnd* parent) : CDialog(templateId, parent) {}
CDialogEx::CDialogEx(LPCTSTR templateName, CWnd* parent) : CDialog(templateName, parent) {}
CDialogEx::~CDialogEx() = default;

void CDialogEx::SetBackgroundColor(COLORREF color, BOOL repaint) {
    m_backgroundColor = color;
    m_hasBackgroundColor = true;
    if (repaint && m_hWnd) Invalidate();
}

void CDialogEx::SetBackgroundImage(HBITMAP, int, BOOL, BOOL repaint) {
    if (repaint && m_hWnd) Invalidate();
}

BOOL CDialogEx::OnEraseBkgnd(CDC* dc) { return CWnd::OnEraseBkgnd(dc); }
HBRUSH CDialogEx::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) { return CWnd::OnCtlColor(dc, wnd, ctlColor); }
