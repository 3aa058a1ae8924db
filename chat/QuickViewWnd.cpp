/*
 * Paints one line of preview text on a dark bar and turns a click into a command for the parent
 * window. SetText stores the cleaned text and asks for a repaint, OnPaint draws it through an
 * off-screen DC, and OnLButtonDown posts the bar's own control id to the parent.
 */
#include "chat/QuickViewWnd.h"

#include "ui/MemDC.h"
#include "ui/ResManager.h"

BEGIN_MESSAGE_MAP(CQuickViewWnd, CWnd)
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_SETCURSOR()
ON_WM_CREATE()
END_MESSAGE_MAP()

namespace {
constexpr int kTextInset = 9;
}  // namespace

CQuickViewWnd::~CQuickViewWnd() = default;

BOOL CQuickViewWnd::Create(CWnd* parent, UINT id) {
    return CWnd::Create(nullptr, L"", WS_CHILD, CRect(0, 0, 0, 0), parent, id);
}

int CQuickViewWnd::OnCreate(LPCREATESTRUCT cs) {
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    // A system cursor is shared, so it is not destroyed with the bar.
    if (!m_hCursor)
        m_hCursor = ::LoadCursorW(nullptr, IDC_HAND);
    return 0;
}

void CQuickViewWnd::SetText(CString text) {
    if (!text.IsEmpty()) {
        // "a\r\nb\tc" becomes "ab c": breaks vanish without a space in their place.
        text.Remove(L'\r');
        text.Remove(L'\n');
        text.Replace(L"\t", L" ");
    }
    m_strText = text;
    // No erase is asked for, as OnPaint fills the whole client area.
    if (!m_strText.IsEmpty() && GetSafeHwnd())
        Invalidate(FALSE);
}

void CQuickViewWnd::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    if (client.IsRectEmpty())
        return;
    VORBEL::CMemDC mem(&dc, &client);
    mem.SetBkMode(TRANSPARENT);
    CFont* old = mem.SelectObject(CResManager::GetGlobalFont(L"dotum.12"));
    mem.FillSolidRect(&client, RGB(101, 101, 102));
    mem.SetTextColor(RGB(255, 255, 255));
    CRect text = client;
    text.DeflateRect(kTextInset, 0);
    mem.DrawText(m_strText, &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_WORD_ELLIPSIS);
    mem.SelectObject(old);
}

void CQuickViewWnd::OnLButtonDown(UINT flags, CPoint point) {
    m_bPressed = 1;
    // Posted, not sent, so the parent acts after this handler is done with the window.
    if (CWnd* parent = GetParent())
        parent->PostMessage(WM_COMMAND, GetDlgCtrlID(), reinterpret_cast<LPARAM>(m_hWnd));
    CWnd::OnLButtonDown(flags, point);
}

void CQuickViewWnd::OnLButtonUp(UINT flags, CPoint point) {
    m_bPressed = 0;
    CWnd::OnLButtonUp(flags, point);
}

BOOL CQuickViewWnd::OnSetCursor(CWnd* pWnd, UINT hitTest, UINT message) {
    if (!m_hCursor)
        return CWnd::OnSetCursor(pWnd, hitTest, message);
    ::SetCursor(m_hCursor);
    return TRUE;
}
