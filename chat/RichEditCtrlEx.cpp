/*
 * Runs the chat input box, where emoticon pictures sit among the text but count and travel as
 * their text codes. GetPlainText builds that coded form and fills m_units, one entry per character
 * position, which RoomBesideSelection and Copy index with selection positions. Typed, pasted,
 * inserted and IME-committed text is measured against kMaxLength on the coded form, and what is
 * too long leads to ShowLimitMessage. That message runs a modal loop in which the window can
 * vanish, so callers return straight after it unless the user agreed to a shortened insertion.
 */
#include "chat/RichEditCtrlEx.h"

#include <algorithm>
#include <map>

#include "chat/ChatMessages.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/windows/Clipboard.h"
#include "platform/windows/Imm.h"
#include "platform/windows/Menu.h"
#include "platform/windows/WindowGuard.h"
#include "res/Resource.h"
#include "stickers/EmoticonMngr.h"
#include "ui/InforDlg.h"
#include "ui/SkinMenu.h"
#include "ui/SkinMngr.h"

IMPLEMENT_DYNAMIC(CRichEditCtrlEx, CRichEditCtrl)

BEGIN_MESSAGE_MAP(CRichEditCtrlEx, CRichEditCtrl)
ON_WM_KEYDOWN()
ON_WM_RBUTTONUP()
ON_WM_CHAR()
ON_COMMAND(ID_EDIT_CUT, Cut)
ON_COMMAND(ID_EDIT_COPY, OnEditCopy)
ON_COMMAND(ID_EDIT_PASTE, Paste)
ON_COMMAND(ID_EDIT_SELECT_ALL, SelectAll)
ON_WM_CREATE()
ON_WM_SHOWWINDOW()
ON_CONTROL_REFLECT(EN_CHANGE, OnTextChange)
ON_WM_SIZE()
END_MESSAGE_MAP()

namespace {

constexpr wchar_t kTooLongQuestion[] =
    L"전송할 수 있는 최대 길이를 초과하였습니다.\n일부 메시지는 입력 되지 않습니다.\n입력하시겠습니까?";
constexpr wchar_t kTooLongNote[] = L"전송할 수 있는 최대 길이를 초과하였습니다.";
constexpr COLORREF kBackground = 0xFFFFFF;

// Text that comes in from outside breaks paragraphs with CR LF; in the box a break is one position and counts one.
std::wstring WithLineFeeds(std::wstring text) {
    // Only a CR directly before an LF is dropped: "a\r\nb" shrinks from 4 characters to 3, while a
    // lone CR stays.
    std::wstring out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n')
            continue;
        out += text[i];
    }
    return out;
}

// Whether a typed character adds to the text; control characters (Backspace, Ctrl+letter) only edit or command.
bool AddsText(UINT ch) {
    // Enter arrives as CR and Tab as 0x09, both below 0x20 yet adding text; 0x7F (Ctrl+Backspace)
    // lies above it yet adds none.
    return ch >= 0x20 ? ch != 0x7F : ch == L'\r' || ch == L'\t';
}

}  // namespace

CRichEditCtrlEx::~CRichEditCtrlEx() = default;

BOOL CRichEditCtrlEx::PreTranslateMessage(MSG* msg) {
    return CRichEditCtrl::PreTranslateMessage(msg);
}

// Adds to pictures without resetting it, so callers pass in 0. With "hi" and a picture whose code
// is "(x)", the window text is "hi " (3 long), the result is "hi(x)" (5 long) and m_units holds
// "h", "i" and "(x)". Positions index m_units; lengths for the limit come from the result.
CString CRichEditCtrlEx::GetPlainText(int& pictures) {
    CString window;
    GetWindowText(window);
    // The control counts a paragraph break as one position; left as CR LF, each break would shift
    // the later pictures off their spaces.
    window.Replace(L"\r\n", L"\n");
    m_units.clear();
    m_units.reserve(static_cast<std::size_t>(window.GetLength()));

    // Each picture stands as one space in the window text; its position tells which space is a picture.
    std::map<int, std::wstring> codes;
    CEmoticonMngr* emoticons = CEmoticonMngr::GetInstance();
    const int objects = GetObjectCount();
    for (int i = 0; i < objects; ++i) {
        RICHEDITOBJECT object{};
        if (GetObjectInfo(i, object))
            codes[object.cp] = emoticons->GetEmoticonText(static_cast<int>(object.user), CEmoticonMngr::kKorean);
    }

    CString result;
    result.Preallocate(window.GetLength());
    for (int i = 0; i < window.GetLength(); ++i) {
        const wchar_t ch = window[i];
        if (ch == L' ') {
            auto code = codes.find(i);
            if (code != codes.end()) {
                result += code->second.c_str();
                m_units.emplace_back(code->second);
                ++pictures;
                continue;
            }
        }
        result += ch;
        m_units.emplace_back(ch);
    }
    return result;
}

void CRichEditCtrlEx::InsertText(std::wstring text) {
    // The length message keeps dispatching messages while open, so an insertion can arrive in the
    // middle of another; it is dropped.
    if (m_limitBoxOpen == 1)
        return;
    InsertUnderLimit(std::move(text), true);
}

void CRichEditCtrlEx::InsertUnderLimit(std::wstring text, bool scrollToBottom) {
    text = WithLineFeeds(std::move(text));
    int pictures = 0;
    const int current = GetPlainText(pictures).GetLength();
    if (static_cast<int>(text.size()) + current <= kMaxLength) {
        ReplaceSel(text.c_str(), FALSE);
        SetSel(-1, 0);
        if (scrollToBottom)
            SendMessage(WM_VSCROLL, SB_BOTTOM, 0);
        PostInputChanged();
        return;
    }
    if (ShowLimitMessage(0) != IDOK)
        return;
    // Only the inserted text gives way: what stays in the box (its pictures too) is kept, and the text goes in as far
    // as the room left beside it allows, counted on the codes.
    const int room = RoomBesideSelection();
    text.resize(std::min(text.size(), static_cast<std::size_t>(room)));
    ReplaceSel(text.c_str(), FALSE);
    SetSel(-1, 0);
    PostInputChanged();
}

// Gives how many coded characters may take the selection's place. If the limit were 100, the text
// 90 and the selection one picture with a 4-character code, the answer would be 100 - (90 - 4) =
// 14. GetPlainText has to run before the loop, since it rebuilds m_units for the present content.
int CRichEditCtrlEx::RoomBesideSelection() {
    CHARRANGE selection{0, 0};
    GetSel(selection);
    int pictures = 0;
    const int current = GetPlainText(pictures).GetLength();
    int replaced = 0;
    for (int i = std::max<LONG>(selection.cpMin, 0); i < selection.cpMax && i < static_cast<int>(m_units.size()); ++i)
        replaced += m_units[static_cast<std::size_t>(i)].GetLength();
    return std::max(kMaxLength - (current - replaced), 0);
}

// True means the commit was dealt with here and must not reach the control; false leaves the
// insertion to the default processing.
bool CRichEditCtrlEx::CommitUnderLimit() {
    HIMC context = ::ImmGetContext(m_hWnd);
    // This call asks only for the size in bytes; 0 or a negative error code yields an empty
    // string, which fits any room.
    const LONG bytes = ::ImmGetCompositionStringW(context, GCS_RESULTSTR, nullptr, 0);
    std::wstring committed(bytes > 0 ? static_cast<std::size_t>(bytes) / sizeof(wchar_t) : 0, L'\0');
    if (!committed.empty())
        ::ImmGetCompositionStringW(context, GCS_RESULTSTR, committed.data(), static_cast<DWORD>(bytes));
    ::ImmReleaseContext(m_hWnd, context);
    committed = WithLineFeeds(std::move(committed));
    const int room = RoomBesideSelection();
    if (static_cast<int>(committed.size()) <= room)
        return false;
    // As with typing, what fits goes in and the rest is refused with the note.
    if (room > 0) {
        ReplaceSel(committed.substr(0, static_cast<std::size_t>(room)).c_str(), FALSE);
        PostInputChanged();
    }
    ShowLimitMessage(1);
    return true;
}

void CRichEditCtrlEx::InsertEmoticon(int index) {
    Gdiplus::Bitmap* picture = CEmoticonMngr::GetInstance()->GetEmoticonBitmap(index);
    if (!picture)
        return;
    // The picture is drawn onto a white bitmap that matches the screen, because a plain device
    // bitmap keeps no transparency.
    HDC screen = ::GetDC(nullptr);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, kEmoticonSize, kEmoticonSize);
    HDC memory = ::CreateCompatibleDC(screen);
    ::ReleaseDC(nullptr, screen);
    if (!bitmap || !memory) {
        if (memory)
            ::DeleteDC(memory);
        if (bitmap)
            ::DeleteObject(bitmap);
        return;
    }
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    const RECT all{0, 0, kEmoticonSize, kEmoticonSize};
    HBRUSH white = ::CreateSolidBrush(kBackground);
    ::FillRect(memory, &all, white);
    ::DeleteObject(white);
    {
        Gdiplus::Graphics graphics(memory);
        graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
        graphics.SetInterpolationMode(Gdiplus::InterpolationModeHighQuality);
        graphics.DrawImage(picture, 0, 0, kEmoticonSize, kEmoticonSize);
    }
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
    const BOOL inserted = InsertBitmapObject(bitmap, index);
    ::DeleteObject(bitmap);
    if (!inserted)
        return;
    SendMessage(WM_VSCROLL, SB_BOTTOM, 0);
    PostInputChanged();
}

BOOL CRichEditCtrlEx::InsertBitmapObject(HBITMAP bitmap, int index) {
    // The index goes along as the picture's user value, from which GetPlainText looks up the code
    // again.
    return InsertPicture(bitmap, static_cast<DWORD_PTR>(index));
}

void CRichEditCtrlEx::Copy() {
    CHARRANGE selection{0, 0};
    GetSel(selection);
    int pictures = 0;
    GetPlainText(pictures);
    const int count = static_cast<int>(m_units.size());
    // A cpMax of -1 means the selection runs to the end of the text.
    const int end = selection.cpMax == -1 ? count : std::min<int>(selection.cpMax, count);
    CString joined;
    for (int i = std::max<LONG>(selection.cpMin, 0); i < end; ++i)
        joined += m_units[static_cast<std::size_t>(i)];
    if (joined.IsEmpty() || !::OpenClipboard(m_hWnd))
        return;
    if (::EmptyClipboard()) {
        const std::size_t length = static_cast<std::size_t>(joined.GetLength());
        HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, (length + 1) * sizeof(wchar_t));
        if (auto* text = static_cast<wchar_t*>(::GlobalLock(block))) {
            std::copy_n(joined.GetString(), length + 1, text);
            ::GlobalUnlock(block);
            // Once SetClipboardData succeeds the system owns the block, so it is freed only on
            // failure.
            if (!::SetClipboardData(CF_UNICODETEXT, block))
                ::GlobalFree(block);
        } else if (block) {
            ::GlobalFree(block);
        }
    }
    ::CloseClipboard();
}

void CRichEditCtrlEx::Cut() {
    Copy();
    // TRUE lets the user undo the cut. Copy has to come first, as this removes the selection.
    ReplaceSel(L"", TRUE);
    SetSel(-1, 0);
}

void CRichEditCtrlEx::Paste() {
    std::wstring text;
    if (::OpenClipboard(m_hWnd)) {
        if (HANDLE block = ::GetClipboardData(CF_UNICODETEXT)) {
            if (const auto* data = static_cast<const wchar_t*>(::GlobalLock(block))) {
                // The block may lack a terminating null, so the search stops at its real size.
                const std::size_t capacity = ::GlobalSize(block) / sizeof(wchar_t);
                text.assign(data, std::find(data, data + capacity, L'\0'));
                ::GlobalUnlock(block);
            }
        }
        ::CloseClipboard();
    }
    if (text.empty())
        return;
    // The clipboard is closed by now, so a length message does not keep it locked for other
    // programs.
    InsertUnderLimit(std::move(text), false);
}

void CRichEditCtrlEx::SelectAll() {
    CString window;
    GetWindowText(window);
    window.Replace(L"\r\n", L"\n");
    SetSel(0, window.GetLength());
}

void CRichEditCtrlEx::ResetInput() {
    SetScrollRange(SB_VERT, 0, 0, TRUE);
    SetSel(0, -1);
    ReplaceSel(L"", FALSE);
    LineScroll(-1, 0);
    RequestResize();
    SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED);
    PostInputChanged();
    ::ShowCaret(m_hWnd);
}

// Kinds 0 and 2 ask with OK and Cancel, kind 1 only informs, and another kind would show an empty
// text. m_limitBoxOpen is 1 for as long as the box is up, which InsertText and DefWindowProc read
// to refuse further text.
int CRichEditCtrlEx::ShowLimitMessage(int kind) {
    const wchar_t* text = kind == 0 || kind == 2 ? kTooLongQuestion : kind == 1 ? kTooLongNote : L"";
    const int buttons = kind == 0 || kind == 2 ? INFOR_BTN_OKCANCEL : INFOR_BTN_OK;
    CWindowGuard guard(this);
    m_limitBoxOpen = 1;
    int result = IDCANCEL;
    {
        CInforDlg box(text, buttons, this, INFOR_ICON_INFO);
        result = static_cast<int>(box.DoModal());
    }
    // The box may have gone with its window while the message was open (its room left); then nothing of it is
    // touched and the insertion that asked is dropped.
    if (!guard)
        return IDCANCEL;
    m_limitBoxOpen = 0;
    return result;
}

void CRichEditCtrlEx::PostInputChanged() {
    if (CWnd* parent = GetParent())
        parent->PostMessage(UWM_CHAT_INPUT_CHANGED, 0, 0);
}

// A composition still in progress passes through; only a message carrying a result string is
// measured. The open-message test comes first, so CommitUnderLimit can't put up a second box from
// here.
LRESULT CRichEditCtrlEx::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Posted ahead of the default processing, the notice reaches the parent after the key or the composition has
    // changed the text.
    if (message == WM_KEYDOWN || message == WM_IME_STARTCOMPOSITION || message == WM_IME_ENDCOMPOSITION ||
        message == WM_IME_COMPOSITION) {
        PostInputChanged();
    }
    // Committed text is counted on the codes as typed text is; what does not fit never reaches the control, nor does
    // anything while a length message is open.
    if (message == WM_IME_COMPOSITION && (lParam & GCS_RESULTSTR) && (m_limitBoxOpen == 1 || CommitUnderLimit()))
        return 0;
    return CRichEditCtrl::DefWindowProc(message, wParam, lParam);
}

void CRichEditCtrlEx::OnKeyDown(UINT ch, UINT repeat, UINT flags) {
    CRichEditCtrl::OnKeyDown(ch, repeat, flags);
}

void CRichEditCtrlEx::OnChar(UINT ch, UINT repeat, UINT flags) {
    int pictures = 0;
    // Backspace and Ctrl+letter go through even in a full box, so the user can still shorten the
    // text.
    if (AddsText(ch) && GetPlainText(pictures).GetLength() + 1 > kMaxLength) {
        ShowLimitMessage(1);
        return;
    }
    CRichEditCtrl::OnChar(ch, repeat, flags);
}

void CRichEditCtrlEx::OnEditCopy() {
    Copy();
}

void CRichEditCtrlEx::OnRButtonUp(UINT flags, CPoint point) {
    // The menu runs its own message loop, during which this window can be destroyed, so the guard
    // is asked before the base class is called.
    CWindowGuard guard(this);
    CMenu menu;
    if (menu.CreatePopupMenu()) {
        menu.AppendMenu(MF_STRING, ID_EDIT_CUT, L"잘라내기(&X)\tCtrl+X");
        menu.AppendMenu(MF_STRING, ID_EDIT_COPY, L"복사(&C)\tCtrl+C");
        menu.AppendMenu(MF_STRING, ID_EDIT_PASTE, L"붙여넣기(&V)\tCtrl+V");
        menu.AppendMenu(MF_STRING, ID_EDIT_SELECT_ALL, L"모두 선택(&A)\tCtrl+A");
        int pictures = 0;
        if (GetSelectionType() == SEL_EMPTY || GetPlainText(pictures).IsEmpty()) {
            menu.EnableMenuItem(ID_EDIT_CUT, MF_BYCOMMAND | MF_GRAYED);
            menu.EnableMenuItem(ID_EDIT_COPY, MF_BYCOMMAND | MF_GRAYED);
        }
        POINT at{0, 0};
        ::GetCursorPos(&at);
        if (CSkinMngr::GetInstance()->m_bUseSkinColor) {
            CSkinMenu skinned;
            // Both objects hold the same menu handle; Detach leaves menu as its one owner, so it
            // is destroyed once.
            skinned.Attach(menu.GetSafeHmenu());
            skinned.ConvertToOwnerDraw();
            skinned.TrackPopupMenu(0, at.x, at.y, this);
            skinned.Detach();
        } else {
            menu.TrackPopupMenu(TPM_RIGHTBUTTON, at.x, at.y, this);
        }
        menu.DestroyMenu();
    }
    if (guard)
        CRichEditCtrl::OnRButtonUp(flags, point);
}

int CRichEditCtrlEx::OnCreate(LPCREATESTRUCT cs) {
    if (CRichEditCtrl::OnCreate(cs) == -1)
        return -1;
    // The control counts a picture as one character, so this limit alone can't bound the coded
    // length; typed and inserted text is measured on the codes as well.
    SendMessage(EM_EXLIMITTEXT, 0, kMaxLength);
    // A rich edit sends EN_CHANGE, which OnTextChange answers, only if the event mask asks for it.
    SendMessage(EM_SETEVENTMASK, 0, kEventMask);
    ::RevokeDragDrop(m_hWnd);
    return 0;
}

void CRichEditCtrlEx::OnShowWindow(BOOL show, UINT status) {
    CRichEditCtrl::OnShowWindow(show, status);
    SendMessage(EM_SETBKGNDCOLOR, 0, kBackground);
}

void CRichEditCtrlEx::OnTextChange() {
    CString window;
    GetWindowText(window);
    // However the last character went, the scroll range and frame are put back to their empty
    // state.
    if (window.IsEmpty())
        ResetInput();
}

void CRichEditCtrlEx::OnSize(UINT type, int cx, int cy) {
    CRichEditCtrl::OnSize(type, cx, cy);
    const RECT all{0, 0, cx, cy};
    SendMessage(EM_SETRECT, 0, reinterpret_cast<LPARAM>(&all));
}
