// The combo box over QComboBox. The entries live in the widget; the messages read and change them there, and a
// selection the person makes is reported to the parent as CBN_SELCHANGE (a program's CB_SETCURSEL is not).
#include "platform/windows/ComboBox.h"

#include <QComboBox>

#include <algorithm>

#include "platform/gdi/GdiInternal.h"
#include "platform/windows/WindowInternal.h"
#include "platform/windows/WindowWidgets.h"

using namespace platform::detail;

IMPLEMENT_DYNAMIC(CComboBox, CWnd)

namespace {

constexpr int kClosedHeight = 21;

QComboBox* ComboOf(HWND hwnd) {
    WindowRecord* rec = FindLive(hwnd);
    return rec ? qobject_cast<QComboBox*>(rec->control) : nullptr;
}

void NotifyParent(HWND hwnd, WORD code) {
    HWND parent = ::GetParent(hwnd);
    if (!parent)
        return;
    ::SendMessageW(parent, WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(hwnd), code), reinterpret_cast<LPARAM>(hwnd));
}

QString TextArg(LPARAM lParam) {
    auto* text = reinterpret_cast<LPCWSTR>(lParam);
    // A null pointer counts as an empty text, since building a string from null is undefined.
    return QString::fromStdWString(text ? text : L"");
}

// The search of CB_FINDSTRING and CB_FINDSTRINGEXACT: from the entry after start round to start itself.
LRESULT Find(QComboBox* combo, WPARAM wParam, LPARAM lParam, bool exact) {
    const int count = combo->count();
    if (count == 0)
        return CB_ERR;
    const QString wanted = TextArg(lParam);
    int start = static_cast<int>(static_cast<INT_PTR>(wParam));
    // A start outside the list becomes -1, so the first step looks at entry 0.
    if (start < 0 || start >= count)
        start = -1;
    // The remainder wraps the search: with 3 entries and start 1 the order is 2, 0, 1, so the
    // start entry is tried last and each entry at most once.
    for (int step = 1; step <= count; ++step) {
        const int i = (start + step) % count;
        const QString item = combo->itemText(i);
        const bool match =
            exact ? item.compare(wanted, Qt::CaseInsensitive) == 0 : item.startsWith(wanted, Qt::CaseInsensitive);
        if (match)
            return i;
    }
    return CB_ERR;
}

// Works in two stages. The first switch holds the messages that create the widget or can do
// without it; the second reads and changes the list and runs only when the widget exists. Until
// then list messages fall to the default procedure.
LRESULT CALLBACK ComboBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    QComboBox* combo = ComboOf(hwnd);
    switch (message) {
        case WM_CREATE: {
            auto* box = new QComboBox();
            box->setEditable(false);
            box->setMaxVisibleItems(12);
            AttachControl(hwnd, box);
            // The rectangle a drop-down list is made with includes its open list; the window itself is one row.
            auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
            // Made 120 high for its open list, the window shrinks to 21 and keeps its width; a
            // height of 21 or less stays as asked.
            if (cs && cs->cy > kClosedHeight)
                ::SetWindowPos(hwnd, nullptr, 0, 0, cs->cx, kClosedHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            // Qt sends activated for the person's choice, even of the entry already selected, and
            // not for setCurrentIndex, so CB_SETCURSEL sends no notice. The window may be gone by
            // then, hence the FindLive test.
            QObject::connect(box, qOverload<int>(&QComboBox::activated), [hwnd](int) {
                if (FindLive(hwnd))
                    NotifyParent(hwnd, CBN_SELCHANGE);
            });
            return 0;
        }
        case WM_SETFONT:
            ::DefWindowProcW(hwnd, message, wParam, lParam);
            // A handle without a font behind it gives the widget Qt's default font.
            if (combo) {
                GdiFont* font = FontOf(reinterpret_cast<HFONT>(wParam));
                combo->setFont(font ? font->font : QFont());
            }
            return 0;
        case WM_GETDLGCODE:
            return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case WM_ENABLE:
            return 0;
        default:
            break;
    }
    if (!combo)
        return ::DefWindowProcW(hwnd, message, wParam, lParam);
    BypassScope bypass;
    switch (message) {
        case CB_ADDSTRING:
        case CB_INSERTSTRING: {
            // CB_INSERTSTRING with -1, or with an index past the end, appends like CB_ADDSTRING.
            int index = message == CB_ADDSTRING ? combo->count() : static_cast<int>(static_cast<INT_PTR>(wParam));
            if (index < 0 || index > combo->count())
                index = combo->count();
            // The widget selects the first entry of an empty list; the control selects nothing until told.
            const int selected = combo->currentIndex();
            combo->insertItem(index, TextArg(lParam));
            // Keeps the same entry selected: with entry 2 selected, an insertion at 1 moves the
            // selection to 3 and one at 3 leaves it at 2. Without a selection it goes back to
            // none.
            combo->setCurrentIndex(selected < 0 ? -1 : (selected >= index ? selected + 1 : selected));
            return index;
        }
        case CB_DELETESTRING: {
            const int index = static_cast<int>(wParam);
            if (index < 0 || index >= combo->count())
                return CB_ERR;
            combo->removeItem(index);
            // The answer is the number of entries left, not the index removed.
            return combo->count();
        }
        case CB_RESETCONTENT:
            combo->clear();
            return CB_OKAY;
        case CB_GETCOUNT:
            return combo->count();
        case CB_GETCURSEL:
            return combo->currentIndex() < 0 ? CB_ERR : combo->currentIndex();
        case CB_SETCURSEL: {
            const int index = static_cast<int>(static_cast<INT_PTR>(wParam));
            // Clearing with -1 takes this path too, so CB_ERR is its normal answer.
            if (index < 0 || index >= combo->count()) {
                combo->setCurrentIndex(-1);
                return CB_ERR;
            }
            combo->setCurrentIndex(index);
            return index;
        }
        case CB_GETLBTEXTLEN: {
            const int index = static_cast<int>(wParam);
            if (index < 0 || index >= combo->count())
                return CB_ERR;
            // Counted in wchar_t units without the terminator, the same units CB_GETLBTEXT copies,
            // so the caller's buffer needs this many plus one.
            return static_cast<LRESULT>(combo->itemText(index).toStdWString().size());
        }
        case CB_GETLBTEXT: {
            const int index = static_cast<int>(wParam);
            auto* buffer = reinterpret_cast<LPWSTR>(lParam);
            if (index < 0 || index >= combo->count() || !buffer)
                return CB_ERR;
            const std::wstring text = combo->itemText(index).toStdWString();
            // The message carries no buffer size; the caller must have made room for the length
            // from CB_GETLBTEXTLEN and the terminator.
            std::copy(text.begin(), text.end(), buffer);
            buffer[text.size()] = 0;
            return static_cast<LRESULT>(text.size());
        }
        case CB_FINDSTRING:
            return Find(combo, wParam, lParam, false);
        case CB_FINDSTRINGEXACT:
            return Find(combo, wParam, lParam, true);
        case CB_SHOWDROPDOWN:
            if (wParam)
                combo->showPopup();
            else
                combo->hidePopup();
            return TRUE;
        default:
            break;
    }
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

namespace platform::detail {

void RegisterComboBoxClass() {
    RegisterBuiltInClass(WC_COMBOBOXW, &ComboBoxProc, CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW), nullptr, 64);
}

}  // namespace platform::detail

BOOL CComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(WC_COMBOBOXW, nullptr, style, rect, parent, id);
}

int CComboBox::AddString(LPCTSTR text) {
    return static_cast<int>(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
}

// An index of -1 survives the cast to WPARAM, because the procedure casts it back through a signed
// type.
int CComboBox::InsertString(int index, LPCTSTR text) {
    return static_cast<int>(SendMessage(CB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text)));
}

int CComboBox::DeleteString(UINT index) {
    return static_cast<int>(SendMessage(CB_DELETESTRING, index, 0));
}

void CComboBox::ResetContent() {
    SendMessage(CB_RESETCONTENT, 0, 0);
}

int CComboBox::GetCount() const {
    return static_cast<int>(::SendMessageW(m_hWnd, CB_GETCOUNT, 0, 0));
}

int CComboBox::GetCurSel() const {
    return static_cast<int>(::SendMessageW(m_hWnd, CB_GETCURSEL, 0, 0));
}

int CComboBox::SetCurSel(int select) {
    return static_cast<int>(SendMessage(CB_SETCURSEL, static_cast<WPARAM>(select), 0));
}

int CComboBox::GetLBTextLen(int index) const {
    return static_cast<int>(::SendMessageW(m_hWnd, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0));
}

void CComboBox::GetLBText(int index, CString& text) const {
    // Asks for the length first, both to size the buffer and to learn whether the index exists; a
    // bad index leaves the text empty.
    const int length = GetLBTextLen(index);
    if (length < 0) {
        text.Empty();
        return;
    }
    // One element more than the length, for the terminator the procedure writes.
    std::wstring buffer(static_cast<std::size_t>(length) + 1, L'\0');
    ::SendMessageW(m_hWnd, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer.data()));
    buffer.resize(static_cast<std::size_t>(length));
    text = buffer.c_str();
}

// A start of -1 comes through the casts unchanged, and Find then begins at the first entry.
int CComboBox::FindString(int start, LPCTSTR text) const {
    return static_cast<int>(
        ::SendMessageW(m_hWnd, CB_FINDSTRING, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(text)));
}

int CComboBox::FindStringExact(int start, LPCTSTR text) const {
    return static_cast<int>(
        ::SendMessageW(m_hWnd, CB_FINDSTRINGEXACT, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(text)));
}

void CComboBox::ShowDropDown(BOOL show) {
    SendMessage(CB_SHOWDROPDOWN, show, 0);
}
