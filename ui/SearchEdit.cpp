/*
 * Keeps the hint as the real window text of the edit, so it has to be taken out when the focus
 * arrives and put back when an empty edit loses it. The focus and mouse handlers share
 * m_bFocusedBeforeClick to tell a click that enters the edit from one inside it.
 * PreTranslateMessage sees input-method messages before the edit does and copies their text into
 * the composition and result strings. Events reach the parent through SendMessage, so its handler
 * has finished before the edit goes on.
 */
#include "ui/SearchEdit.h"

#include "ui/UiMessages.h"

IMPLEMENT_DYNAMIC(CSearchEdit, CEdit)

BEGIN_MESSAGE_MAP(CSearchEdit, CEdit)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
ON_WM_MOUSEMOVE()
ON_WM_CTLCOLOR_REFLECT()
ON_WM_KEYDOWN()
ON_CONTROL_REFLECT(EN_CHANGE, OnChange)
ON_MESSAGE(UWM_SEARCHEDIT_SELECT_ALL, OnSelectAll)
END_MESSAGE_MAP()

namespace {
// Only the start of the text is compared with the hint.
constexpr int kHintCompareLength = 100;
}  // namespace

CSearchEdit::CSearchEdit() {
    // The same white as the initial m_bkColor. The brush fills the control and the colour lies
    // behind the letters, so the two must change together.
    m_bkBrush.CreateSolidBrush(RGB(255, 255, 255));
}

// Replaces whatever text is in the edit. The flag does not hide the hint; it decides whether
// ClearHintAndSelect removes it or leaves it to be selected like typed text.
void CSearchEdit::SetHintText(const CString& text, BOOL hintShown) {
    m_strHintText = text;
    m_bHintShown = hintShown;
    if (m_hWnd)
        SetWindowText(m_strHintText);
}

void CSearchEdit::ResetText() {
    if (m_hWnd)
        SetWindowText(m_strHintText);
    m_strResult.Empty();
}

void CSearchEdit::SetCompositionText(int kind, const CString& text) {
    if (kind == GCS_COMPSTR) {
        m_strComposition = text;
    } else if (kind == GCS_RESULTSTR) {
        // Replaces the committed text, whereas PreTranslateMessage appends to it.
        m_strResult = text;
        if (text.IsEmpty())
            m_strComposition.Empty();
    }
}

void CSearchEdit::NotifyParent(UINT message, WPARAM wParam, LPARAM lParam) {
    if (CWnd* parent = GetParent())
        parent->SendMessage(message, wParam, lParam);
}

void CSearchEdit::ClearHintAndSelect() {
    // Holds 100 characters and the terminator, so a hint must not exceed 100 characters to be
    // recognised.
    WCHAR buffer[kHintCompareLength + 1] = {};
    GetWindowText(buffer, kHintCompareLength + 1);
    if (m_bHintShown && m_strHintText == buffer)
        SetWindowText(L"");
    // Posted and not sent, because the edit's own handling of the click would afterwards place the
    // caret and drop the selection.
    PostMessage(UWM_SEARCHEDIT_SELECT_ALL, 0, 0);
}

void CSearchEdit::OnLButtonDown(UINT flags, CPoint point) {
    // Must be read before Default, which gives the edit the focus. On an entering click it is
    // false, so the button-up selects the text; on the next click it is true and the selection is
    // left alone.
    m_bFocusedBeforeClick = CWnd::GetFocus() == this;
    Default();
}

void CSearchEdit::OnSetFocus(CWnd* pOldWnd) {
    CEdit::OnSetFocus(pOldWnd);
    m_bFocusedBeforeClick = pOldWnd && pOldWnd->GetSafeHwnd() == m_hWnd;
    if (!m_bFocusedBeforeClick)
        ClearHintAndSelect();
    m_bUnfocused = 0;
    NotifyParent(UWM_SEARCHEDIT_FOCUS, 1, reinterpret_cast<LPARAM>(m_hWnd));
}

void CSearchEdit::OnLButtonUp(UINT flags, CPoint point) {
    // A click into the edit that already had the focus only places the caret.
    if (!m_bFocusedBeforeClick)
        ClearHintAndSelect();
    Default();
}

void CSearchEdit::OnKillFocus(CWnd* pNewWnd) {
    Default();
    // A composition still open counts as text, so the hint does not cover it.
    if (GetWindowTextLength() == 0 && m_strComposition.IsEmpty())
        SetWindowText(m_strHintText);
    m_bUnfocused = 1;
}

void CSearchEdit::OnMouseMove(UINT flags, CPoint point) {
    // wParam 0 reports the mouse over an unfocused edit; OnSetFocus sends 1 for real focus.
    if (m_bUnfocused)
        NotifyParent(UWM_SEARCHEDIT_FOCUS, 0, reinterpret_cast<LPARAM>(m_hWnd));
    Default();
}

// The brush stays owned by this object; the caller only paints with it.
HBRUSH CSearchEdit::CtlColor(CDC* pDC, UINT ctlColor) {
    pDC->SetTextColor(m_textColor);
    pDC->SetBkColor(m_bkColor);
    return static_cast<HBRUSH>(m_bkBrush.GetSafeHandle());
}

// The last argument tells the parent which key it was: 13 for Enter, 0 for Down.
void CSearchEdit::OnKeyDown(UINT ch, UINT repeat, UINT flags) {
    if (ch == VK_RETURN) {
        // The edit inserts nothing for Enter; the parent runs the search.
        NotifyParent(UWM_SEARCHEDIT_KEY, reinterpret_cast<WPARAM>(m_hWnd), 13);
        return;
    }
    if (ch == 'A' && (::GetKeyState(VK_CONTROL) & 0x8000)) {
        SetSel(0, -1);
        SendMessage(EM_SCROLLCARET, 0, 0);
        return;
    }
    Default();
}

void CSearchEdit::OnChange() {
    NotifyParent(UWM_SEARCHEDIT_CHANGED, reinterpret_cast<WPARAM>(m_hWnd), 0);
}

LRESULT CSearchEdit::OnSelectAll(WPARAM, LPARAM) {
    int start = 0, end = 0;
    GetSel(start, end);
    // A selection the user has dragged is kept; only a bare caret is widened to the whole text.
    if (start == end)
        SetSel(0, -1);
    return 0;
}

BOOL CSearchEdit::PreTranslateMessage(MSG* pMsg) {
    switch (pMsg->message) {
        case WM_KEYDOWN:
            // The parent may move into its result list; the key still reaches the edit.
            if (pMsg->wParam == VK_DOWN)
                NotifyParent(UWM_SEARCHEDIT_KEY, reinterpret_cast<WPARAM>(m_hWnd), 0);
            break;
        case WM_IME_STARTCOMPOSITION:
            m_bComposing = 1;
            break;
        case WM_IME_COMPOSITION: {
            if (!m_bImeCapture)
                break;
            // Committed text wins when one message carries both kinds.
            DWORD kind = (pMsg->lParam & GCS_RESULTSTR) ? GCS_RESULTSTR
                         : (pMsg->lParam & GCS_COMPSTR) ? GCS_COMPSTR
                                                        : 0;
            if (!kind)
                break;
            HIMC context = ImmGetContext(m_hWnd);
            if (!context)
                break;
            CString text;
            // The first call only asks for the size, in bytes and negative on error: 6 bytes make
            // 3 characters. No terminator is written, so ReleaseBuffer is given the length.
            const LONG bytes = ImmGetCompositionStringW(context, kind, nullptr, 0);
            if (bytes > 0) {
                const int length = static_cast<int>(bytes / sizeof(WCHAR));
                LPWSTR buffer = text.GetBuffer(length);
                ImmGetCompositionStringW(context, kind, buffer, static_cast<DWORD>(length * sizeof(WCHAR)));
                text.ReleaseBuffer(length);
            }
            ImmReleaseContext(m_hWnd, context);
            if (text.IsEmpty())
                break;
            if (kind == GCS_RESULTSTR) {
                m_strResult += text;
                // Sent before the edit itself has received this message.
                NotifyParent(UWM_SEARCHEDIT_CHANGED, reinterpret_cast<WPARAM>(m_hWnd), 0);
            } else {
                m_strComposition = text;
            }
            break;
        }
        case WM_IME_ENDCOMPOSITION:
            m_bComposing = 0;
            break;
        case WM_LBUTTONDOWN:
            if (m_bComposing)
                m_bComposing = 0;
            break;
        case EM_SETPASSWORDCHAR:
            if (pMsg->wParam == 0)
                pMsg->wParam = '*';
            break;
        default:
            break;
    }
    return CEdit::PreTranslateMessage(pMsg);
}
