// The window procedures of the standard control classes. Push buttons, check boxes and edit fields are Qt widgets
// inside the control's window; owner-drawn buttons, statics and scroll bars paint through DCs like any window.
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QClipboard>
#include <QGuiApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QRegularExpression>
#include <QRadioButton>
#include <QTextBlock>

#include <algorithm>
#include <limits>

#include "platform/windows/Controls.h"
#include "platform/windows/RichEdit.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiInternal.h"
#include "platform/gdi/IconInternal.h"
#include "platform/windows/WindowInternal.h"
#include "platform/windows/WindowWidgets.h"

using namespace platform::detail;

namespace platform::detail {
void RegisterBuiltInClass(const wchar_t* name, WNDPROC proc, UINT style, HCURSOR cursor, HBRUSH background,
                          int wndExtra);
}

namespace {

// Window extra offsets of the controls' own state.
constexpr int kButtonState = 0;   // BST_* bits
constexpr int kStaticImage = 8;   // HBITMAP or HICON
// Values are stored as LONG_PTR, 8 bytes on a 64-bit build, so offsets within one class lie 8
// apart. Offsets of different classes may coincide, as a window belongs to one class.
constexpr int kScrollMin = 0;
constexpr int kScrollMax = 8;
constexpr int kScrollPage = 16;
constexpr int kScrollPos = 24;
constexpr int kEditPasswordChar = 32;
constexpr int kEditLimit = 40;

LONG_PTR Extra(HWND h, int offset) { return ::GetWindowLongPtrW(h, offset); }
void SetExtra(HWND h, int offset, LONG_PTR v) { ::SetWindowLongPtrW(h, offset, v); }

// Reports to the parent as WM_COMMAND with the control id in the low word and the code in the high
// word. The parent's handler runs inside this call and may destroy the control, so a caller that
// goes on afterwards must look the window up again.
void NotifyParent(HWND hwnd, WORD code) {
    HWND parent = ::GetParent(hwnd);
    if (!parent) return;
    ::SendMessageW(parent, WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(hwnd), code), reinterpret_cast<LPARAM>(hwnd));
}

// Tries the font the window reports, then the default GUI font, then Qt's own, so a window without
// a font still gets a usable one.
QFont FontOfWindow(HWND hwnd) {
    HFONT font = reinterpret_cast<HFONT>(::SendMessageW(hwnd, WM_GETFONT, 0, 0));
    if (GdiFont* f = FontOf(font)) return f->font;
    if (GdiFont* f = FontOf(DefaultGuiFont())) return f->font;
    return QFont();
}

// Asks the parent for the control's colours the way the platform's controls do before they paint.
void ApplyParentColours(HWND hwnd, UINT message, QWidget* control) {
    HWND parent = ::GetParent(hwnd);
    if (!parent || !control) return;
    HDC dc = ::GetDC(hwnd);
    if (!dc) return;
    // The parent's handler sets the text colour on this DC and returns a brush, so the DC's state
    // is read after the message and not before.
    auto brush = reinterpret_cast<HBRUSH>(::SendMessageW(parent, message, reinterpret_cast<WPARAM>(dc),
                                                         reinterpret_cast<LPARAM>(hwnd)));
    QPalette palette = control->palette();
    palette.setColor(QPalette::Text, ToQColor(dc->state.textColor));
    palette.setColor(QPalette::WindowText, ToQColor(dc->state.textColor));
    // A solid brush carries one colour the palette can use; with a null or patterned brush the
    // background colours stay as they were.
    if (GdiBrush* b = BrushOf(brush); b && b->style == BS_SOLID) {
        palette.setColor(QPalette::Base, ToQColor(b->color));
        palette.setColor(QPalette::Window, ToQColor(b->color));
    }
    control->setPalette(palette);
    ::ReleaseDC(hwnd, dc);
}

// ---- Button ----

UINT ButtonType(HWND hwnd) { return static_cast<UINT>(::GetWindowLongW(hwnd, GWL_STYLE)) & BS_TYPEMASK; }

void SendDrawItem(HWND hwnd, HDC dc, UINT type, UINT action, UINT state) {
    HWND parent = ::GetParent(hwnd);
    if (!parent) return;
    DRAWITEMSTRUCT dis{};
    dis.CtlType = type;
    dis.CtlID = static_cast<UINT>(::GetDlgCtrlID(hwnd));
    dis.itemAction = action;
    dis.itemState = state;
    dis.hwndItem = hwnd;
    dis.hDC = dc;
    ::GetClientRect(hwnd, &dis.rcItem);
    ::SendMessageW(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
}

void UncheckRadioSiblings(HWND hwnd) {
    // The group runs from the last WS_GROUP control at or before this one to the next WS_GROUP control.
    HWND first = hwnd;
    for (HWND h = hwnd; h; h = ::GetWindow(h, GW_HWNDNEXT)) {
        first = h;
        if (::GetWindowLongW(h, GWL_STYLE) & WS_GROUP) break;
    }
    for (HWND h = first; h; h = ::GetWindow(h, GW_HWNDPREV)) {
        if (h != first && (::GetWindowLongW(h, GWL_STYLE) & WS_GROUP)) break;
        UINT t = ButtonType(h);
        // Clears the checks through BM_SETCHECK, which sends no BN_CLICKED, so the parent hears of
        // the click alone. The control itself is skipped and keeps the check it just got.
        if (h != hwnd && (t == BS_AUTORADIOBUTTON || t == BS_RADIOBUTTON)) ::SendMessageW(h, BM_SETCHECK, BST_UNCHECKED, 0);
    }
}

// Serves two kinds of button. An owner-drawn one has no widget: its pushed state lives in the
// window's extra bytes, and the mouse, key and paint cases here do the work. Other types get a Qt
// widget in WM_CREATE; for them those cases go on to the default procedure, while check and state
// messages act on the widget.
LRESULT CALLBACK ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    UINT type = ButtonType(hwnd);
    bool ownerDraw = type == BS_OWNERDRAW;
    WindowRecord* rec = FindLive(hwnd);
    switch (message) {
        case WM_CREATE: {
            if (ownerDraw) return 0;
            QString text = QString::fromStdWString(rec ? rec->text : std::wstring());
            // Doubled marks are parked as a control character while single ones are removed, then
            // put back as one: "Cut && &Paste" becomes "Cut & Paste".
            text.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(QLatin1Char('&')).replace(QLatin1Char('\x01'), QLatin1Char('&'));
            QWidget* control = nullptr;
            if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE) {
                auto* box = new QCheckBox(text);
                box->setTristate(type == BS_3STATE || type == BS_AUTO3STATE);
                control = box;
            } else if (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON) {
                auto* radio = new QRadioButton(text);
                // Qt would group radio buttons by their parent widget; here the group is decided
                // by WS_GROUP in UncheckRadioSiblings, so Qt's own rule is off.
                radio->setAutoExclusive(false);
                control = radio;
            } else if (type == BS_GROUPBOX) {
                control = new QGroupBox(text);
            } else {
                auto* push = new QPushButton(text);
                push->setAutoDefault(false);
                push->setDefault(type == BS_DEFPUSHBUTTON);
                control = push;
            }
            AttachControl(hwnd, control);
            // A group box is no QAbstractButton, so it gets no click connection and sends no
            // BN_CLICKED from here.
            if (auto* button = qobject_cast<QAbstractButton*>(control)) {
                button->setCheckable(type != BS_PUSHBUTTON && type != BS_DEFPUSHBUTTON);
                // Runs after Qt has changed the check. The order matters: put the check right,
                // clear the other radio buttons, then notify, so a parent that reads the group in
                // its handler sees the final state.
                QObject::connect(button, &QAbstractButton::clicked, [hwnd, type](bool) {
                    if (!FindLive(hwnd)) return;
                    auto* b = qobject_cast<QAbstractButton*>(FindLive(hwnd)->control);
                    // Only the automatic kinds change their own check; the others follow BM_SETCHECK.
                    if (type == BS_CHECKBOX || type == BS_RADIOBUTTON || type == BS_3STATE) {
                        ControlEventFilter::s_bypass = true;
                        // Qt has just flipped the check. On a two-state button, flipping it back
                        // leaves the decision to the parent, which sends BM_SETCHECK if it wants a
                        // change.
                        b->setChecked(!b->isChecked());
                        ControlEventFilter::s_bypass = false;
                    }
                    if (type == BS_AUTORADIOBUTTON && b->isChecked()) UncheckRadioSiblings(hwnd);
                    NotifyParent(hwnd, BN_CLICKED);
                });
            }
            return 0;
        }
        case WM_SETTEXT: {
            LRESULT r = ::DefWindowProcW(hwnd, message, wParam, lParam);
            if (rec && rec->control) {
                QString text = QString::fromStdWString(reinterpret_cast<LPCWSTR>(lParam) ? reinterpret_cast<LPCWSTR>(lParam) : L"");
                text.remove(QLatin1Char('&'));
                if (auto* b = qobject_cast<QAbstractButton*>(rec->control)) b->setText(text);
                if (auto* g = qobject_cast<QGroupBox*>(rec->control)) g->setTitle(text);
            }
            ::InvalidateRect(hwnd, nullptr, TRUE);
            return r;
        }
        case WM_SETFONT:
            ::DefWindowProcW(hwnd, message, wParam, lParam);
            if (rec && rec->control) rec->control->setFont(FontOfWindow(hwnd));
            return 0;
        case WM_GETDLGCODE:
            if (type == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
            if (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON) return DLGC_BUTTON | DLGC_RADIOBUTTON;
            if (type == BS_GROUPBOX) return DLGC_STATIC;
            return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        case BM_GETCHECK:
            if (rec && rec->control) {
                // A check box is asked before the general button, because isChecked gives true for
                // the third state as well and could not tell it from a full check.
                if (auto* box = qobject_cast<QCheckBox*>(rec->control)) {
                    Qt::CheckState s = box->checkState();
                    return s == Qt::Checked ? BST_CHECKED : s == Qt::PartiallyChecked ? BST_INDETERMINATE : BST_UNCHECKED;
                }
                if (auto* b = qobject_cast<QAbstractButton*>(rec->control)) return b->isChecked() ? BST_CHECKED : BST_UNCHECKED;
            }
            // Reached without a button widget, as for an owner-drawn button, whose check
            // BM_SETCHECK keeps in the extra bytes.
            return Extra(hwnd, kButtonState) & (BST_CHECKED | BST_INDETERMINATE);
        case BM_SETCHECK:
            if (rec && rec->control) {
                ControlEventFilter::s_bypass = true;
                if (auto* box = qobject_cast<QCheckBox*>(rec->control)) {
                    box->setCheckState(wParam == BST_CHECKED ? Qt::Checked : wParam == BST_INDETERMINATE ? Qt::PartiallyChecked : Qt::Unchecked);
                } else if (auto* b = qobject_cast<QAbstractButton*>(rec->control); b && b->isCheckable()) {
                    b->setChecked(wParam == BST_CHECKED);
                }
                ControlEventFilter::s_bypass = false;
            }
            // The two check bits are replaced and the other state bits stay, so setting a check
            // while the button is held down does not lift it.
            SetExtra(hwnd, kButtonState, (Extra(hwnd, kButtonState) & ~(BST_CHECKED | BST_INDETERMINATE)) | (wParam & 3));
            return 0;
        case BM_GETSTATE: {
            LONG_PTR state = Extra(hwnd, kButtonState);
            if (rec && rec->control) {
                if (auto* b = qobject_cast<QAbstractButton*>(rec->control); b && b->isDown()) state |= BST_PUSHED;
            }
            if (::GetFocus() == hwnd) state |= BST_FOCUS;
            return state;
        }
        case BM_SETSTATE: {
            LONG_PTR state = Extra(hwnd, kButtonState);
            // Turns the pushed bit on or off and leaves the check bits. For an owner-drawn button
            // the repaint that follows passes the new state on as ODS_SELECTED.
            state = wParam ? (state | BST_PUSHED) : (state & ~BST_PUSHED);
            SetExtra(hwnd, kButtonState, state);
            if (rec && rec->control) {
                if (auto* b = qobject_cast<QAbstractButton*>(rec->control)) b->setDown(wParam != 0);
            }
            ::InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        }
        case BM_SETSTYLE: {
            // The low 16 bits hold the button's own style and are replaced; the high 16 hold
            // general window styles such as WS_VISIBLE and stay.
            LONG style = ::GetWindowLongW(hwnd, GWL_STYLE);
            ::SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>((style & ~0xFFFF) | (wParam & 0xFFFF)));
            if (rec && rec->control) {
                if (auto* p = qobject_cast<QPushButton*>(rec->control)) p->setDefault((wParam & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
            }
            if (lParam) ::InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        }
        // With a button widget, BN_CLICKED comes from the clicked connection made in WM_CREATE. An
        // owner-drawn button has no such connection, so it is reported directly.
        case BM_CLICK:
            if (rec && rec->control) {
                if (auto* b = qobject_cast<QAbstractButton*>(rec->control)) {
                    ControlEventFilter::s_bypass = true;
                    b->click();
                    ControlEventFilter::s_bypass = false;
                }
            } else {
                NotifyParent(hwnd, BN_CLICKED);
            }
            return 0;
        case WM_ENABLE:
            ::InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_ERASEBKGND:
            // The parent draws the whole owner-drawn button in WM_DRAWITEM, so erasing first would
            // just flicker.
            return ownerDraw ? 1 : ::DefWindowProcW(hwnd, message, wParam, lParam);
        case WM_PAINT:
            if (ownerDraw) {
                PAINTSTRUCT ps;
                HDC dc = ::BeginPaint(hwnd, &ps);
                LONG_PTR s = Extra(hwnd, kButtonState);
                // Focus and enabled state are asked of the window at paint time, so the focus
                // messages and WM_ENABLE need no more than a repaint.
                UINT state = 0;
                if (s & BST_PUSHED) state |= ODS_SELECTED;
                if (::GetFocus() == hwnd) state |= ODS_FOCUS;
                if (!::IsWindowEnabled(hwnd)) state |= ODS_DISABLED;
                SendDrawItem(hwnd, dc, ODT_BUTTON, ODA_DRAWENTIRE, state);
                ::EndPaint(hwnd, &ps);
                return 0;
            }
            break;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            // The capture brings moves and the release here even when the pointer leaves the
            // button, which the move and release cases rely on.
            if (ownerDraw) {
                ::SetFocus(hwnd);
                ::SetCapture(hwnd);
                ::SendMessageW(hwnd, BM_SETSTATE, TRUE, 0);
                if (message == WM_LBUTTONDBLCLK && (::GetWindowLongW(hwnd, GWL_STYLE) & BS_NOTIFY)) {
                    NotifyParent(hwnd, BN_DOUBLECLICKED);
                }
                return 0;
            }
            break;
        case WM_MOUSEMOVE:
            if (ownerDraw && ::GetCapture() == hwnd) {
                RECT rc;
                ::GetClientRect(hwnd, &rc);
                bool inside = PtInRect(&rc, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}) != FALSE;
                bool pushed = (Extra(hwnd, kButtonState) & BST_PUSHED) != 0;
                // While the capture lasts, the button looks pushed with the pointer over it and
                // raised when dragged off. The message is sent on a change alone, since
                // BM_SETSTATE repaints.
                if (inside != pushed) ::SendMessageW(hwnd, BM_SETSTATE, inside, 0);
                return 0;
            }
            break;
        case WM_LBUTTONUP:
            if (ownerDraw) {
                // Both facts are read before the release and BM_SETSTATE wipe them. A click counts
                // when the press began here and the button was still pushed at the end; dragging
                // off first cancels it.
                bool wasCaptured = ::GetCapture() == hwnd;
                bool pushed = (Extra(hwnd, kButtonState) & BST_PUSHED) != 0;
                if (wasCaptured) ::ReleaseCapture();
                ::SendMessageW(hwnd, BM_SETSTATE, FALSE, 0);
                if (wasCaptured && pushed) NotifyParent(hwnd, BN_CLICKED);
                return 0;
            }
            break;
        case WM_KEYDOWN:
            if (ownerDraw && wParam == VK_SPACE) {
                ::SendMessageW(hwnd, BM_SETSTATE, TRUE, 0);
                return 0;
            }
            break;
        case WM_KEYUP:
            if (ownerDraw && wParam == VK_SPACE) {
                ::SendMessageW(hwnd, BM_SETSTATE, FALSE, 0);
                NotifyParent(hwnd, BN_CLICKED);
                return 0;
            }
            break;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            if (ownerDraw) ::InvalidateRect(hwnd, nullptr, FALSE);
            if (::GetWindowLongW(hwnd, GWL_STYLE) & BS_NOTIFY) NotifyParent(hwnd, message == WM_SETFOCUS ? BN_SETFOCUS : BN_KILLFOCUS);
            return 0;
        case WM_CANCELMODE:
            // Ends a press without a click: the capture goes and the button rises, but no
            // BN_CLICKED is sent.
            if (::GetCapture() == hwnd) ::ReleaseCapture();
            ::SendMessageW(hwnd, BM_SETSTATE, FALSE, 0);
            return 0;
        default:
            break;
    }
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

// ---- Static ----

LRESULT CALLBACK StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    LONG style = ::GetWindowLongW(hwnd, GWL_STYLE);
    // There is no widget here. The control paints through its DC from the window text, or from the
    // image handle kept in the extra bytes, and the type bits decide which.
    UINT type = static_cast<UINT>(style) & SS_TYPEMASK;
    switch (message) {
        case WM_NCHITTEST:
            // A static without SS_NOTIFY lets the mouse through to its parent.
            if (!(style & SS_NOTIFY)) return HTTRANSPARENT;
            break;
        case WM_ERASEBKGND:
            // Painting covers the client area itself, by the fill in WM_PAINT or by the parent's
            // WM_DRAWITEM, so an erase before it would flicker.
            return 1;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = ::BeginPaint(hwnd, &ps);
            RECT rc;
            ::GetClientRect(hwnd, &rc);
            if (type == SS_OWNERDRAW) {
                SendDrawItem(hwnd, dc, ODT_STATIC, ODA_DRAWENTIRE, ::IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED);
            } else {
                HWND parent = ::GetParent(hwnd);
                // The parent may also set the text colour on this DC; it takes effect in the
                // DrawTextW below, as the same DC is used.
                HBRUSH brush = parent ? reinterpret_cast<HBRUSH>(::SendMessageW(parent, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd)))
                                      : nullptr;
                // Order decides: the parent's brush, the button face when it gives none, and last
                // the fixed black or white of the rectangle types, which override both.
                if (!brush) brush = ::GetSysColorBrush(COLOR_BTNFACE);
                if (type == SS_BLACKRECT) brush = static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH));
                if (type == SS_WHITERECT) brush = static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
                ::FillRect(dc, &rc, brush);
                auto image = reinterpret_cast<HGDIOBJ>(Extra(hwnd, kStaticImage));
                if (type == SS_BITMAP && image) {
                    // The bitmap is selected out again before the memory DC is deleted, because a
                    // DC must not be destroyed with a foreign object still selected.
                    HDC mem = ::CreateCompatibleDC(dc);
                    HGDIOBJ old = ::SelectObject(mem, image);
                    BITMAP bm{};
                    ::GetObjectW(image, sizeof(bm), &bm);
                    ::BitBlt(dc, 0, 0, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
                    ::SelectObject(mem, old);
                    ::DeleteDC(mem);
                } else if (type == SS_ICON && image) {
                    ::DrawIconEx(dc, 0, 0, reinterpret_cast<HICON>(image), 0, 0, 0, nullptr, 3);
                } else if (type != SS_BLACKRECT && type != SS_WHITERECT) {
                    int length = ::GetWindowTextLengthW(hwnd);
                    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
                    ::GetWindowTextW(hwnd, text.data(), length + 1);
                    text.resize(static_cast<std::size_t>(length));
                    HFONT font = reinterpret_cast<HFONT>(::SendMessageW(hwnd, WM_GETFONT, 0, 0));
                    HGDIOBJ oldFont = font ? ::SelectObject(dc, font) : nullptr;
                    ::SetBkMode(dc, TRANSPARENT);
                    UINT format = DT_WORDBREAK;
                    if (type == SS_CENTER) format |= DT_CENTER;
                    if (type == SS_RIGHT) format |= DT_RIGHT;
                    // Replaces the flags gathered so far, whereas the lines after it build on
                    // them: SS_SIMPLE with SS_NOPREFIX ends as DT_SINGLELINE and DT_NOPREFIX.
                    if (type == SS_SIMPLE || type == SS_LEFTNOWORDWRAP) format = DT_SINGLELINE;
                    if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
                    // DrawTextW centres vertically just for single-line text, so word breaking has
                    // to go. SS_CENTER with SS_CENTERIMAGE gives DT_CENTER, DT_SINGLELINE and
                    // DT_VCENTER.
                    if (style & SS_CENTERIMAGE) format = (format & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
                    // Comes after the parent's colour message, so grey wins over the parent's
                    // colour on a disabled static.
                    if (!::IsWindowEnabled(hwnd)) ::SetTextColor(dc, ::GetSysColor(COLOR_GRAYTEXT));
                    ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rc, format);
                    if (oldFont) ::SelectObject(dc, oldFont);
                }
            }
            ::EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_SETTEXT: {
            LRESULT r = ::DefWindowProcW(hwnd, message, wParam, lParam);
            ::InvalidateRect(hwnd, nullptr, TRUE);
            return r;
        }
        case WM_ENABLE:
            ::InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case STM_SETIMAGE:
        case STM_SETICON: {
            // The caller gets the earlier handle back and remains responsible for it; the static
            // does not delete images.
            LONG_PTR old = Extra(hwnd, kStaticImage);
            SetExtra(hwnd, kStaticImage, message == STM_SETICON ? static_cast<LONG_PTR>(wParam) : lParam);
            ::InvalidateRect(hwnd, nullptr, TRUE);
            return old;
        }
        case STM_GETIMAGE:
        case STM_GETICON:
            return Extra(hwnd, kStaticImage);
        case WM_LBUTTONDOWN:
            return 0;
        case WM_LBUTTONUP:
            if (style & SS_NOTIFY) NotifyParent(hwnd, STN_CLICKED);
            return 0;
        case WM_LBUTTONDBLCLK:
            if (style & SS_NOTIFY) NotifyParent(hwnd, STN_DBLCLK);
            return 0;
        case WM_GETDLGCODE:
            return DLGC_STATIC;
        default:
            break;
    }
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

// ---- Edit ----

QLineEdit* LineEditOf(HWND hwnd) {
    WindowRecord* rec = FindLive(hwnd);
    return rec ? qobject_cast<QLineEdit*>(rec->control) : nullptr;
}

QPlainTextEdit* TextEditOf(HWND hwnd) {
    WindowRecord* rec = FindLive(hwnd);
    return rec ? qobject_cast<QPlainTextEdit*>(rec->control) : nullptr;
}

// The text as the window's messages count it. WM_GETTEXT and WM_GETTEXTLENGTH both use it, so
// their lengths agree. A window without a plain edit widget gives an empty text.
std::wstring EditText(HWND hwnd) {
    if (QLineEdit* e = LineEditOf(hwnd)) return e->text().toStdWString();
    if (QPlainTextEdit* e = TextEditOf(hwnd)) {
        // The platform's multi-line edit separates lines with CR LF.
        QString text = e->toPlainText();
        text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        return text.toStdWString();
    }
    return std::wstring();
}

int EditLimit(HWND hwnd) {
    LONG_PTR limit = Extra(hwnd, kEditLimit);
    // A limit of zero, which is also the unset value, means 30000. The upper bound keeps the
    // result within an int.
    return limit > 0 ? static_cast<int>(std::min<LONG_PTR>(limit, 0x7FFFFFFE)) : 30000;
}

// Edit positions count the characters of the window text, where a line break is CR LF; the widget counts UTF-16
// units and one unit for a break. The widget's offset of a position (a position between CR and LF is the break's),
// and the position of an offset.
int UnitsOfPosition(const QString& text, int position) {
    int unit = 0;
    // With the text a, line break, b: position 3 counts 1, then 3, then 4 and stops at unit 2,
    // before the b. Position 2 stops at unit 1, since the break would make 3. A position past the
    // end gives the text's size.
    for (int counted = 0; unit < text.size();) {
        const QChar ch = text.at(unit);
        counted += ch == QLatin1Char('\n') ? 2 : 1;
        if (counted > position)
            break;
        // A surrogate pair is one character but two units, so the step is two; a lone half counts
        // by itself.
        unit += ch.isHighSurrogate() && unit + 1 < text.size() && text.at(unit + 1).isLowSurrogate() ? 2 : 1;
    }
    return unit;
}

int PositionOfUnits(const QString& text, int units) {
    int position = 0;
    // The way back: in the same text, unit 2 gives 1 for the a and 2 for the break, position 3.
    // The low half of a pair adds nothing, so an offset inside a pair gives the position after it.
    for (int i = 0; i < units && i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('\n'))
            position += 2;
        else if (!text.at(i).isLowSurrogate() || i == 0 || !text.at(i - 1).isHighSurrogate())
            ++position;
    }
    return position;
}

// How many more characters typing may add: the limit less the text that stays after the selection is replaced.
int RoomLeft(HWND hwnd) {
    int length = 0, selected = 0;
    if (QLineEdit* e = LineEditOf(hwnd)) {
        length = e->text().size();
        selected = e->selectedText().size();
    } else if (QPlainTextEdit* e = TextEditOf(hwnd)) {
        length = e->toPlainText().size();
        selected = e->textCursor().selectedText().size();
    }
    // With a limit of 10, 8 units of text and 3 of them selected, 10 - (8 - 3) leaves 5. The
    // result is negative when the program has set a text longer than the limit, so a caller must
    // clamp it before using it as a length.
    return EditLimit(hwnd) - (length - selected);
}

// The text with everything but the digits 0-9 taken out.
QString DigitsOf(QString text) {
    static const QRegularExpression notDigit(QStringLiteral("[^0-9]"));
    return text.remove(notDigit);
}

// A number field keeps only the digits of text that came in by Qt's own ways (composed input, its menu, a drop);
// what the program sets is left as it is. True when the text was cut down, which reports the change itself.
bool KeepDigitsOnly(HWND hwnd, const QString& text) {
    if (ControlEventFilter::s_bypass || !(::GetWindowLongW(hwnd, GWL_STYLE) & ES_NUMBER))
        return false;
    // From "12a3" this leaves "123". Writing it back raises textChanged again; that inner round
    // finds just digits, returns false and sends the notification, while the outer round returns
    // true and stays silent.
    const QString digits = DigitsOf(text);
    if (digits == text)
        return false;
    if (QLineEdit* line = LineEditOf(hwnd))
        line->setText(digits);
    if (QPlainTextEdit* multi = TextEditOf(hwnd)) {
        multi->setPlainText(digits);
        // Setting the text puts the caret at the start, where the next character would land before
        // the digits.
        multi->moveCursor(QTextCursor::End);
    }
    return true;
}

// A multi-line field whose formatting rectangle can be moved inside it (EM_SETRECT); the strip around the
// rectangle shows the field's own background.
class FormattedTextEdit : public QPlainTextEdit {
public:
    // The strip is painted by the widget itself in its Window colour, so automatic filling is on
    // and that colour is kept equal to Base.
    FormattedTextEdit() {
        setAutoFillBackground(true);
        FollowBase();
    }
    using QPlainTextEdit::setViewportMargins;
    using QPlainTextEdit::viewportMargins;

protected:
    void changeEvent(QEvent* e) override {
        QPlainTextEdit::changeEvent(e);
        if (e->type() == QEvent::PaletteChange) FollowBase();
    }

private:
    void FollowBase() {
        QPalette p = palette();
        // setPalette can bring another PaletteChange back here; equal colours end the round.
        if (p.color(QPalette::Window) == p.color(QPalette::Base)) return;
        p.setColor(QPalette::Window, p.color(QPalette::Base));
        setPalette(p);
    }
};

// Answers the edit messages by driving one of two widgets, so at least one of line and multi is
// null, and both are until WM_CREATE has attached a widget. Mouse presses and characters come here
// first: a case that calls MarkPassToControl hands the input on to the widget, and one that
// returns without it keeps the input.
LRESULT CALLBACK EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    LONG style = ::GetWindowLongW(hwnd, GWL_STYLE);
    QLineEdit* line = LineEditOf(hwnd);
    QPlainTextEdit* multi = TextEditOf(hwnd);
    switch (message) {
        case WM_CREATE: {
            WindowRecord* rec = FindLive(hwnd);
            QString text = QString::fromStdWString(rec ? rec->text : std::wstring());
            if (style & ES_MULTILINE) {
                // EM_GETRECT and EM_SETRECT reach this type by static_cast, so the multi-line
                // widget attached here must stay a FormattedTextEdit.
                auto* edit = new FormattedTextEdit();
                edit->setFrameShape(QFrame::NoFrame);
                edit->setPlainText(text);
                edit->setReadOnly((style & ES_READONLY) != 0);
                edit->setVerticalScrollBarPolicy((style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
                edit->setHorizontalScrollBarPolicy((style & WS_HSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
                if (!(style & ES_AUTOHSCROLL) || !(style & WS_HSCROLL)) edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
                AttachControl(hwnd, edit);
                // Connected after the first text is set, so creation sends no EN_CHANGE.
                QObject::connect(edit, &QPlainTextEdit::textChanged, [hwnd, edit] {
                    if (FindLive(hwnd) && !KeepDigitsOnly(hwnd, edit->toPlainText()))
                        NotifyParent(hwnd, EN_CHANGE);
                });
            } else {
                auto* edit = new QLineEdit();
                edit->setFrame(false);
                edit->setText(text);
                edit->setReadOnly((style & ES_READONLY) != 0);
                if (style & ES_PASSWORD) {
                    edit->setEchoMode(QLineEdit::Password);
                    SetExtra(hwnd, kEditPasswordChar, L'*');
                }
                if (style & ES_CENTER) edit->setAlignment(Qt::AlignCenter);
                if (style & ES_RIGHT) edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
                // The widget's own limit, 32767 by default, would also cut text set by the
                // program. It is lifted, and WM_CHAR, WM_PASTE and the input method filter keep
                // the window's limit through RoomLeft.
                edit->setMaxLength(std::numeric_limits<int>::max());
                AttachControl(hwnd, edit);
                QObject::connect(edit, &QLineEdit::textChanged, [hwnd](const QString& text) {
                    if (FindLive(hwnd) && !KeepDigitsOnly(hwnd, text)) {
                        NotifyParent(hwnd, EN_UPDATE);
                        // The parent may have destroyed the window in its EN_UPDATE handler, so it
                        // is looked up again before the second notification.
                        if (FindLive(hwnd))
                            NotifyParent(hwnd, EN_CHANGE);
                    }
                });
            }
            return 0;
        }
        case WM_SETTEXT: {
            ::DefWindowProcW(hwnd, message, wParam, lParam);
            auto* text = reinterpret_cast<LPCWSTR>(lParam);
            QString value = QString::fromStdWString(text ? text : L"");
            BypassScope bypass;
            // A single-line field still reports a changed text to the parent through textChanged,
            // unlike the multi-line one below.
            if (line) line->setText(value);
            if (multi) {
                // Setting the text of a multi-line edit does not report a change.
                QSignalBlocker block(multi);
                multi->setPlainText(value);
            }
            return TRUE;
        }
        case WM_GETTEXT: {
            auto* buffer = reinterpret_cast<LPWSTR>(lParam);
            int max = static_cast<int>(wParam);
            if (!buffer || max <= 0) return 0;
            std::wstring text = EditText(hwnd);
            // The buffer size includes the terminator: "hello" into 4 elements copies "hel" and
            // returns 3.
            int n = std::min(static_cast<int>(text.size()), max - 1);
            std::copy_n(text.begin(), n, buffer);
            buffer[n] = 0;
            return n;
        }
        case WM_GETTEXTLENGTH:
            return static_cast<LRESULT>(EditText(hwnd).size());
        case WM_SETFONT:
            ::DefWindowProcW(hwnd, message, wParam, lParam);
            if (WindowRecord* rec = FindLive(hwnd); rec && rec->control) rec->control->setFont(FontOfWindow(hwnd));
            return 0;
        case WM_GETDLGCODE: {
            LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
            // With this style Enter belongs to the field as a new line; without it a dialog may
            // use the key for its default button.
            if ((style & ES_MULTILINE) && (style & ES_WANTRETURN)) code |= DLGC_WANTALLKEYS;
            return code;
        }
        case EM_SETSEL: {
            BypassScope bypass;
            // The sign is kept, as -1 has a meaning of its own here: it drops the selection, while
            // a negative end stands for the end of the text. So 0 and -1 together select
            // everything.
            int start = static_cast<int>(static_cast<INT_PTR>(wParam));
            int end = static_cast<int>(lParam);
            // Positions name whole characters, so no selection the program sets cuts a surrogate pair.
            const QString text = line ? line->text() : multi ? multi->toPlainText() : QString();
            const int len = static_cast<int>(text.size());
            if (start >= 0)
                start = UnitsOfPosition(text, start);
            end = end < 0 ? len : UnitsOfPosition(text, end);
            if (line) {
                if (start == -1) {
                    line->deselect();
                    return 0;
                }
                if (start == 0 && end == len) {
                    line->selectAll();
                } else {
                    // The length is negative when end lies before start; Qt then selects backwards
                    // and the caret stands at end.
                    line->setSelection(start, end - start);
                }
            } else if (multi) {
                QTextCursor c = multi->textCursor();
                if (start == -1) {
                    c.clearSelection();
                } else {
                    c.setPosition(std::max(start, 0));
                    c.setPosition(end, QTextCursor::KeepAnchor);
                }
                multi->setTextCursor(c);
            }
            return 0;
        }
        case EM_GETSEL: {
            int start = 0, end = 0;
            if (line) {
                const QString text = line->text();
                if (line->hasSelectedText()) {
                    start = PositionOfUnits(text, line->selectionStart());
                    end = PositionOfUnits(text, line->selectionEnd());
                } else {
                    start = end = PositionOfUnits(text, line->cursorPosition());
                }
            } else if (multi) {
                const QString text = multi->toPlainText();
                QTextCursor c = multi->textCursor();
                start = PositionOfUnits(text, c.selectionStart());
                end = PositionOfUnits(text, c.selectionEnd());
            }
            // The pointers may be null and get the full values. The returned LONG has 16 bits for
            // a position, so long texts need the pointers.
            if (wParam) *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(start);
            if (lParam) *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(end);
            return MAKELONG(start, end);
        }
        case EM_REPLACESEL: {
            BypassScope bypass;
            auto* text = reinterpret_cast<LPCWSTR>(lParam);
            QString value = QString::fromStdWString(text ? text : L"");
            // Takes the place of the selection, or goes in at the caret. RoomLeft is not asked, as
            // this text comes from the program.
            if (line) line->insert(value);
            if (multi) multi->insertPlainText(value);
            return 0;
        }
        case EM_LIMITTEXT:
            // The limit stops typing and pasting only; text set by code may be longer, as on the platform.
            SetExtra(hwnd, kEditLimit, static_cast<LONG_PTR>(wParam));
            return 0;
        case EM_GETLIMITTEXT:
            return EditLimit(hwnd);
        case EM_SETPASSWORDCHAR:
            SetExtra(hwnd, kEditPasswordChar, static_cast<LONG_PTR>(wParam));
            // Zero shows the text. Cutting and copying follow at once, since WM_CUT and WM_COPY
            // test the echo mode.
            if (line) line->setEchoMode(wParam ? QLineEdit::Password : QLineEdit::Normal);
            return 0;
        case EM_GETPASSWORDCHAR:
            return Extra(hwnd, kEditPasswordChar);
        case EM_SETREADONLY:
            // The window style is changed along with the widget, because WM_CHAR, WM_PASTE, WM_CUT
            // and PrepareControlPaint read ES_READONLY from the style.
            if (line) line->setReadOnly(wParam != 0);
            if (multi) multi->setReadOnly(wParam != 0);
            ::SetWindowLongW(hwnd, GWL_STYLE, wParam ? (style | ES_READONLY) : (style & ~ES_READONLY));
            return TRUE;
        case EM_GETLINECOUNT:
            if (multi) return multi->document()->blockCount();
            return 1;
        case EM_GETRECT: {
            auto* r = reinterpret_cast<RECT*>(lParam);
            if (!r) return 0;
            ::GetClientRect(hwnd, r);
            if (multi) {
                const QMargins margins = static_cast<FormattedTextEdit*>(multi)->viewportMargins();
                *r = RECT{r->left + margins.left(), r->top + margins.top(), r->right - margins.right(),
                          r->bottom - margins.bottom()};
            }
            return 0;
        }
        case EM_SETRECT: {
            // Only multi-line fields have a formatting rectangle of their own; null restores the whole client area.
            if (!multi) return 0;
            auto* r = reinterpret_cast<const RECT*>(lParam);
            RECT client{};
            ::GetClientRect(hwnd, &client);
            auto* formatted = static_cast<FormattedTextEdit*>(multi);
            if (!r) {
                formatted->setViewportMargins(0, 0, 0, 0);
                return 0;
            }
            // A rectangle of 10, 5, 190, 95 in a client area of 200 by 100 becomes margins of 10,
            // 5, 10 and 5, from which EM_GETRECT works the rectangle out again. Edges outside the
            // client area give 0. The margins are fixed widths, so a later resize moves the right
            // and bottom edges.
            formatted->setViewportMargins(std::max<int>(r->left, 0), std::max<int>(r->top, 0),
                                          std::max<int>(client.right - r->right, 0),
                                          std::max<int>(client.bottom - r->bottom, 0));
            return 0;
        }
        case EM_SCROLLCARET:
            if (multi) multi->ensureCursorVisible();
            return TRUE;
        case EM_SETCUEBANNER:
            if (line) line->setPlaceholderText(QString::fromStdWString(reinterpret_cast<LPCWSTR>(lParam) ? reinterpret_cast<LPCWSTR>(lParam) : L""));
            return TRUE;
        case EM_SETMODIFY:
            if (line) line->setModified(wParam != 0);
            if (multi) multi->document()->setModified(wParam != 0);
            return 0;
        case EM_GETMODIFY:
            if (line) return line->isModified();
            if (multi) return multi->document()->isModified();
            return 0;
        case EM_CANUNDO:
            if (line) return line->isUndoAvailable();
            if (multi) return multi->document()->isUndoAvailable();
            return FALSE;
        case EM_CANREDO:
            if (line) return line->isRedoAvailable();
            if (multi) return multi->document()->isRedoAvailable();
            return FALSE;
        case EM_UNDO:
        case WM_UNDO:
        case EM_REDO: {
            // The fields keep the toolkit's steps of undo, so they redo them too.
            if (style & ES_READONLY)
                return FALSE;
            BypassScope bypass;
            const bool redo = message == EM_REDO;
            if (line) redo ? line->redo() : line->undo();
            if (multi) redo ? multi->redo() : multi->undo();
            return TRUE;
        }
        case EM_EMPTYUNDOBUFFER:
            if (multi) multi->document()->clearUndoRedoStacks();
            return 0;
        case WM_CUT: {
            // A hidden password is never copied, nor cut.
            if ((style & ES_READONLY) || (line && line->echoMode() != QLineEdit::Normal))
                return 0;
            BypassScope bypass;
            if (line) line->cut();
            if (multi) multi->cut();
            return 0;
        }
        case WM_COPY:
            if (line && line->echoMode() != QLineEdit::Normal)
                return 0;
            if (line) line->copy();
            if (multi) multi->copy();
            return 0;
        case WM_PASTE: {
            if (style & ES_READONLY)
                return 0;
            BypassScope bypass;
            QString text = QGuiApplication::clipboard()->text();
            // A single line cannot hold breaks: CR goes and LF becomes a blank, so CR LF gives one
            // blank and not two.
            if (line) text.remove(QLatin1Char('\r')).replace(QLatin1Char('\n'), QLatin1Char(' '));
            // A number field takes the digits of a pasted number ("010-1234-5678") and nothing else.
            if (style & ES_NUMBER)
                text = DigitsOf(text);
            // Asked after the filters, so removed characters take no room: the 13 characters of
            // the number above shrink to 11 digits and fit a limit of 11.
            int room = RoomLeft(hwnd);
            if (room < text.size()) text.truncate(std::max(room, 0));
            if (line) line->insert(text);
            if (multi) multi->insertPlainText(text);
            return 0;
        }
        case WM_CLEAR: {
            BypassScope bypass;
            if (line) line->del();
            if (multi) multi->textCursor().removeSelectedText();
            return 0;
        }
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN: {
            // The editing keys go through the field's own messages, so the field's limits and filters apply and a
            // window that handles the messages sees them.
            if (RunEditKeyCommand(hwnd, EditCommandOfKeyDown(message, wParam)))
                return 0;
            break;
        }
        case WM_SETFOCUS:
            NotifyParent(hwnd, EN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            NotifyParent(hwnd, EN_KILLFOCUS);
            return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            // The widget's focus policy is NoFocus, so the click has to move the window focus here
            // before the widget gets it.
            if (::GetFocus() != hwnd) ::SetFocus(hwnd);
            MarkPassToControl();
            return 0;
        case WM_CHAR:
            // The Qt field types the character when it handles the key; a full field refuses it.
            if (wParam >= 0x20 && wParam != 0x7F && !(style & ES_READONLY) && RoomLeft(hwnd) <= 0) {
                ::MessageBeep(0);
                return 0;
            }
            // Codes below 0x20, such as Backspace, pass both tests; otherwise a full field or a
            // number field could not be corrected.
            if ((style & ES_NUMBER) && wParam >= 0x20 && (wParam < L'0' || wParam > L'9')) {
                ::MessageBeep(0);
                return 0;
            }
            MarkPassToControl();
            return 0;
        case WM_ENABLE:
            return 0;
        default:
            break;
    }
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

// ---- Scroll bar ----

SCROLLINFO ScrollInfoOf(HWND hwnd) {
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    si.nMin = static_cast<int>(Extra(hwnd, kScrollMin));
    si.nMax = static_cast<int>(Extra(hwnd, kScrollMax));
    si.nPage = static_cast<UINT>(Extra(hwnd, kScrollPage));
    si.nPos = static_cast<int>(Extra(hwnd, kScrollPos));
    si.nTrackPos = si.nPos;
    return si;
}

// State lives in the extra bytes, and a click does not move the bar: it is reported to the parent,
// which sets a new position if it scrolls. SBM_SETPOS and the range messages call this procedure
// again with SBM_SETSCROLLINFO, so the clamping is done in one place.
LRESULT CALLBACK ScrollBarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    bool vertical = (::GetWindowLongW(hwnd, GWL_STYLE) & SBS_VERT) != 0;
    switch (message) {
        case SBM_SETSCROLLINFO: {
            auto* si = reinterpret_cast<LPCSCROLLINFO>(lParam);
            if (!si) return 0;
            if (si->fMask & SIF_RANGE) {
                SetExtra(hwnd, kScrollMin, si->nMin);
                SetExtra(hwnd, kScrollMax, si->nMax);
            }
            if (si->fMask & SIF_PAGE) SetExtra(hwnd, kScrollPage, static_cast<LONG_PTR>(si->nPage));
            if (si->fMask & SIF_POS) SetExtra(hwnd, kScrollPos, si->nPos);
            SCROLLINFO cur = ScrollInfoOf(hwnd);
            // The last page must fit: a range of 0 to 99 with a page of 10 lets the position reach
            // 90. A page of 0 or 1 takes nothing off, so the position may reach 99. The outer max
            // keeps the bound from falling below nMin, which std::clamp requires.
            int maxPos = std::max(cur.nMin, cur.nMax - std::max(static_cast<int>(cur.nPage) - 1, 0));
            // Done for changes of range or page too, as a smaller range can leave the old position
            // outside.
            SetExtra(hwnd, kScrollPos, std::clamp(cur.nPos, cur.nMin, maxPos));
            if (wParam) ::InvalidateRect(hwnd, nullptr, TRUE);
            return Extra(hwnd, kScrollPos);
        }
        case SBM_GETSCROLLINFO: {
            auto* si = reinterpret_cast<LPSCROLLINFO>(lParam);
            if (!si) return FALSE;
            SCROLLINFO cur = ScrollInfoOf(hwnd);
            if (si->fMask & SIF_RANGE) {
                si->nMin = cur.nMin;
                si->nMax = cur.nMax;
            }
            if (si->fMask & SIF_PAGE) si->nPage = cur.nPage;
            if (si->fMask & SIF_POS) si->nPos = cur.nPos;
            if (si->fMask & SIF_TRACKPOS) si->nTrackPos = cur.nTrackPos;
            return TRUE;
        }
        case SBM_SETPOS: {
            LONG_PTR old = Extra(hwnd, kScrollPos);
            SCROLLINFO si{sizeof(si), SIF_POS, 0, 0, 0, static_cast<int>(wParam), 0};
            ScrollBarProc(hwnd, SBM_SETSCROLLINFO, lParam, reinterpret_cast<LPARAM>(&si));
            return old;
        }
        case SBM_GETPOS:
            return Extra(hwnd, kScrollPos);
        case SBM_SETRANGE:
        case SBM_SETRANGEREDRAW: {
            SCROLLINFO si{sizeof(si), SIF_RANGE, static_cast<int>(wParam), static_cast<int>(lParam), 0, 0, 0};
            ScrollBarProc(hwnd, SBM_SETSCROLLINFO, message == SBM_SETRANGEREDRAW, reinterpret_cast<LPARAM>(&si));
            return 0;
        }
        case SBM_GETRANGE:
            if (wParam) *reinterpret_cast<int*>(wParam) = static_cast<int>(Extra(hwnd, kScrollMin));
            if (lParam) *reinterpret_cast<int*>(lParam) = static_cast<int>(Extra(hwnd, kScrollMax));
            return 0;
        case SBM_ENABLE_ARROWS:
            return TRUE;
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = ::BeginPaint(hwnd, &ps);
            RECT rc;
            ::GetClientRect(hwnd, &rc);
            ::FillRect(dc, &rc, ::GetSysColorBrush(COLOR_SCROLLBAR));
            SCROLLINFO si = ScrollInfoOf(hwnd);
            int length = vertical ? rc.bottom : rc.right;
            int range = std::max(1, si.nMax - si.nMin + 1);
            // The thumb is to the bar as the page to the range, at least 8 long to stay visible;
            // without a page it is 16. A bar of 200 with range 100 and page 10 gives 20. The
            // product is taken in 64 bits so that large values do not overflow.
            int thumb = si.nPage ? std::max(8, static_cast<int>(static_cast<long long>(length) * si.nPage / range)) : 16;
            int travel = std::max(0, length - thumb);
            int maxPos = std::max(si.nMin, si.nMax - std::max(static_cast<int>(si.nPage) - 1, 0));
            // Continuing that example, the travel is 180 and the last position 90, so position 45
            // puts the thumb at 180 * 45 / 90 = 90. With nowhere to scroll the offset is 0 and the
            // division is skipped.
            int offset = maxPos > si.nMin ? static_cast<int>(static_cast<long long>(travel) * (si.nPos - si.nMin) / (maxPos - si.nMin)) : 0;
            RECT t = vertical ? RECT{1, offset, rc.right - 1, offset + thumb} : RECT{offset, 1, offset + thumb, rc.bottom - 1};
            ::FillRect(dc, &t, ::GetSysColorBrush(COLOR_BTNSHADOW));
            ::EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_LBUTTONDOWN: {
            RECT rc;
            ::GetClientRect(hwnd, &rc);
            int at = vertical ? GET_Y_LPARAM(lParam) : GET_X_LPARAM(lParam);
            int length = vertical ? rc.bottom : rc.right;
            // The bar has no arrows and the thumb is not tested: the half decides, so a click at
            // 150 on a bar of 200 pages down. The parent gets the page step and then SB_ENDSCROLL.
            WORD code = at < length / 2 ? SB_PAGEUP : SB_PAGEDOWN;
            HWND parent = ::GetParent(hwnd);
            if (parent) {
                ::SendMessageW(parent, vertical ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, 0), reinterpret_cast<LPARAM>(hwnd));
                ::SendMessageW(parent, vertical ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), reinterpret_cast<LPARAM>(hwnd));
            }
            return 0;
        }
        default:
            break;
    }
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

namespace platform::detail {

// Takes ownership of a new widget: it becomes a child of the window's client widget and is
// destroyed with it, or is deleted at once when the window has no client widget.
void AttachControl(HWND hwnd, QWidget* control) {
    WindowRecord* rec = FindLive(hwnd);
    if (!rec || !rec->clientWidget) {
        delete control;
        return;
    }
    control->setParent(rec->clientWidget);
    control->setGeometry(rec->clientWidget->rect());
    // Focus belongs to the window, so Qt must not move it to the widget on a click or Tab.
    control->setFocusPolicy(Qt::NoFocus);
    control->setFont(FontOfWindow(hwnd));
    auto* filter = new ControlEventFilter(hwnd);
    filter->setParent(control);
    control->installEventFilter(filter);
    // Mouse input of a scrolling control arrives at its viewport.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(control))
        area->viewport()->installEventFilter(filter);
    control->show();
    rec->control = control;
}

void EnsureBuiltInClasses() {
    static bool done = false;
    if (done) return;
    // Set before the registrations, so a call back into this function while they run returns at
    // once.
    done = true;
    HCURSOR arrow = ::LoadCursorW(nullptr, IDC_ARROW);
    RegisterBuiltInClass(L"Button", &ButtonProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, arrow, nullptr, 64);
    RegisterBuiltInClass(L"Static", &StaticProc, CS_DBLCLKS, arrow, nullptr, 64);
    RegisterBuiltInClass(L"Edit", &EditProc, CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_IBEAM), nullptr, 64);
    RegisterBuiltInClass(L"ScrollBar", &ScrollBarProc, CS_DBLCLKS, arrow, nullptr, 64);
    RegisterRichEditClass();
    RegisterListViewClass();
    RegisterComboBoxClass();
    RegisterProgressClass();
}

}  // namespace platform::detail

namespace {
// A style whose text cursor has no width: the caret of a field that hides it.
class NoCaretStyle : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        if (metric == PM_TextCursorWidth) return 0;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};
}  // namespace

// Swaps in a style on a single-line field; other live windows are left as they are and still get
// TRUE.
BOOL HideCaret(HWND hwnd) {
    WindowRecord* rec = FindLive(hwnd);
    if (!rec) return FALSE;
    if (auto* edit = qobject_cast<QLineEdit*>(rec->control)) {
        auto* style = new NoCaretStyle();
        // setStyle does not take ownership, so the edit is made the parent and frees the style.
        style->setParent(edit);
        edit->setStyle(style);
    }
    return TRUE;
}

BOOL ShowCaret(HWND hwnd) {
    WindowRecord* rec = FindLive(hwnd);
    if (!rec) return FALSE;
    if (auto* edit = qobject_cast<QLineEdit*>(rec->control)) edit->setStyle(nullptr);
    return TRUE;
}

bool platform::detail::IsEditControl(HWND hwnd) {
    return LineEditOf(hwnd) || TextEditOf(hwnd) || IsRichEditControl(hwnd);
}

// WM_SYSKEYDOWN counts as Alt held, whatever the key state says; the high bit of GetKeyState marks
// a key that is down.
EditKeyCommand platform::detail::EditCommandOfKeyDown(UINT message, WPARAM wParam) {
    const bool alt = message == WM_SYSKEYDOWN || (::GetKeyState(VK_MENU) & 0x8000) != 0;
    return EditCommandOfKey(static_cast<UINT>(wParam), (::GetKeyState(VK_SHIFT) & 0x8000) != 0,
                            (::GetKeyState(VK_CONTROL) & 0x8000) != 0, alt);
}

// Maps a key to a message without touching a window. Modifiers must match exactly: Ctrl+Z undoes,
// Ctrl+Shift+Z redoes, Alt+Backspace undoes. Ctrl with Alt, which is how AltGr arrives on Windows,
// matches no branch, so characters typed that way are not taken for commands.
EditKeyCommand platform::detail::EditCommandOfKey(UINT vk, bool shift, bool control, bool alt) {
    const auto send = [](UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        return EditKeyCommand{true, message, wParam, lParam};
    };
    if (control && !shift && !alt) {
        switch (vk) {
            case 'C':
            case VK_INSERT:
                return send(WM_COPY);
            case 'X':
                return send(WM_CUT);
            case 'V':
                return send(WM_PASTE);
            case 'Z':
                return send(WM_UNDO);
            case 'A':
                return send(EM_SETSEL, 0, -1);
            case 'Y':
                return send(EM_REDO);
            default:
                return {};
        }
    }
    if (control && shift && !alt)
        return vk == 'Z' ? send(EM_REDO) : EditKeyCommand{};
    if (shift && !control && !alt) {
        if (vk == VK_DELETE)
            return send(WM_CUT);
        return vk == VK_INSERT ? send(WM_PASTE) : EditKeyCommand{};
    }
    if (alt && !control && !shift)
        return vk == VK_BACK ? send(WM_UNDO) : EditKeyCommand{};
    return {};
}

// True means the key is used up. A command may be taken with message 0, which eats the key and
// sends nothing.
bool platform::detail::RunEditKeyCommand(HWND hwnd, const EditKeyCommand& command) {
    if (!command.taken)
        return false;
    if (command.message)
        ::SendMessageW(hwnd, command.message, command.wParam, command.lParam);
    return true;
}

// Returns true to swallow the event and false to let the widget have it, perhaps with its commit
// text changed. The digits rule of ES_NUMBER is not applied here; KeepDigitsOnly does that once
// the text has arrived in the field.
bool platform::detail::FilterControlInputMethod(HWND hwnd, QInputMethodEvent* e) {
    WindowRecord* rec = FindLive(hwnd);
    if (!rec || !IsEditControl(hwnd))
        return false;
    // The window sees the composition as messages first, with the whole committed text, so that a rule of its own
    // decides what of it fits; a window that keeps the messages from the default processing keeps the text from the
    // field. A kept commit still lets the field take the composition that follows it: with the event swallowed, the
    // field would go on showing the letters that were being composed.
    const InputMethodRoute route =
        RouteInputMethodEvent(hwnd, e->preeditString().toStdWString(), e->commitString().toStdWString());
    // Either the window was destroyed while its messages ran or it kept the composition text; in
    // both cases the widget gets nothing.
    if (route.gone || !route.preeditPassed)
        return true;
    if (!route.commitPassed)
        e->setCommitString(QString());
    const QString commit = e->commitString();
    // The commit is counted in UTF-16 units, as in RoomLeft. With room for 2 and a commit of 5,
    // the first 2 go in; room of 0 or less leaves an empty commit, and the composition itself
    // still passes.
    if (!commit.isEmpty() && FindLive(hwnd)) {
        // RoomLeft knows the two plain edit widgets; for a rich edit it would see length 0 and
        // give the whole limit.
        const int room = IsRichEditControl(hwnd) ? RichEditRoomLeft(hwnd) : RoomLeft(hwnd);
        if (room < commit.size()) {
            // Composed text that does not fit the field's own limit is cut with the beep typing gives at the limit.
            e->setCommitString(commit.left(std::max(room, 0)));
            ::MessageBeep(0);
        }
    }
    return false;
}

// Push buttons and rich edits match neither branch, so the parent is not asked and their palette
// stays.
void platform::detail::PrepareControlPaint(HWND hwnd) {
    WindowRecord* rec = FindLive(hwnd);
    if (!rec || !rec->control || !rec->cls) return;
    if (qobject_cast<QLineEdit*>(rec->control) || qobject_cast<QPlainTextEdit*>(rec->control)) {
        // As on the platform, a read-only or disabled field asks with the static's message, so the
        // parent can colour it differently from a field that takes typing.
        bool readOnly = (rec->style & ES_READONLY) != 0 || !rec->enabled;
        ApplyParentColours(hwnd, readOnly ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT, rec->control);
    } else if (qobject_cast<QCheckBox*>(rec->control) || qobject_cast<QRadioButton*>(rec->control) ||
               qobject_cast<QGroupBox*>(rec->control)) {
        ApplyParentColours(hwnd, WM_CTLCOLORSTATIC, rec->control);
    }
}
