/*
 * Paints a pop-up list of text rows and turns mouse positions into row numbers. RowAt and RowRect
 * share one row geometry, on which hover and clicks rely and which OnPaint repeats. The owner
 * fills m_items and sizes the window. A click or lost activation reaches it as a message sent to
 * m_hOwner, which has been handled by the time the send returns.
 */
#include "ui/DropListWnd.h"

#include "core/ImageUtils.h"
#include "platform/gdiplus/Gdiplus.h"
#include "ui/ResManager.h"
#include "ui/UiMessages.h"

using namespace Gdiplus;

BEGIN_MESSAGE_MAP(CDropListWnd, CWnd)
ON_WM_CREATE()
ON_WM_ERASEBKGND()
ON_WM_PAINT()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_WM_ACTIVATE()
END_MESSAGE_MAP()

CDropListWnd::~CDropListWnd() {
    // Destroyed while the object is still a CDropListWnd, so messages sent meanwhile still reach
    // its handlers.
    if (m_hWnd)
        DestroyWindow();
}

BOOL CDropListWnd::Create(CWnd* owner, int) {
    LPCTSTR className =
        AfxRegisterWndClass(0, ::LoadCursorW(nullptr, IDC_ARROW), static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    // Stored before CreateEx, because messages that arrive during creation already run the
    // handlers.
    m_hOwner = owner ? owner->m_hWnd : nullptr;
    return CreateEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, className, L"SkinWindow", WS_POPUP | WS_VISIBLE | WS_SYSMENU, 0,
                    0, 0, 0, m_hOwner, nullptr);
}

int CDropListWnd::OnCreate(LPCREATESTRUCT cs) {
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    // No taskbar button for the list.
    ModifyStyleEx(WS_EX_APPWINDOW, WS_EX_TOOLWINDOW);
    return 0;
}

// Rows by y, truncated toward zero: a click just above the first row still names row 0.
int CDropListWnd::RowAt(int y) const {
    // y 3 to 32 gives row 0 and 33 gives row 1. The result has no upper limit, so callers compare
    // it with the item count.
    return (y - kTopMargin) / kRowHeight;
}

// Row 2 spans y 63 to 93; one pixel at each side is left to the border.
CRect CDropListWnd::RowRect(int row) const {
    CRect client;
    GetClientRect(&client);
    const int top = kTopMargin + kRowHeight * row;
    return CRect(1, top, client.right - 1, top + kRowHeight);
}

// OnPaint covers the whole client area, so erasing first would only flicker.
BOOL CDropListWnd::OnEraseBkgnd(CDC*) {
    return TRUE;
}

void CDropListWnd::OnPaint() {
    CPaintDC paint(this);
    CRect client;
    GetClientRect(&client);
    const int width = client.Width();
    const int height = client.Height();
    // The window is created with zero size and has nothing to paint until the owner sizes it.
    if (width <= 0 || height <= 0)
        return;
    CDC memory;
    memory.CreateCompatibleDC(&paint);
    CBitmap canvas;
    canvas.CreateCompatibleBitmap(&paint, width, height);
    CBitmap* previous = memory.SelectObject(&canvas);
    {
        // The inner scope ends the Graphics, and with it any pending drawing, before the bitmap is
        // copied to the screen.
        Graphics g(memory.m_hDC);
        SolidBrush white(Color(0xFFFFFFFF));
        g.FillRectangle(&white, 0, 0, width, height);
        PaintRoundRect(&g, Color(0xFFDADADA), Rect(0, 0, width, height), 3, &white);
        const int count = static_cast<int>(m_items.size());
        // OnMouseMove also stores rows beyond the last item, hence the range test.
        if (m_nHotRow >= 0 && m_nHotRow < count) {
            SolidBrush hot(Color(0xFFDFF6FA));
            g.FillRectangle(&hot, 1, kTopMargin + kRowHeight * m_nHotRow, width - 2, kRowHeight);
        }
        StringFormat format;
        format.SetAlignment(StringAlignmentNear);
        format.SetLineAlignment(StringAlignmentCenter);
        SolidBrush text(Color(0xFF696A6C));
        Pen line(Color(0xFFDADADA), 1);
        Font* font = CResManager::GetGlobalGdipFont(L"gulim.12");
        for (int i = 0; i < count; ++i) {
            const CString& item = m_items[static_cast<std::size_t>(i)];
            if (font) {
                g.DrawString(item.GetString(), -1, font,
                             RectF(12, static_cast<REAL>(5 + kRowHeight * i), static_cast<REAL>(width - 12),
                                   static_cast<REAL>(kRowHeight)),
                             &format, &text);
            }
            // 33 + 30 * i is the top of the next row, so the last row gets no line.
            if (i + 1 < count)
                g.DrawLine(&line, 0, 33 + kRowHeight * i, width, 33 + kRowHeight * i);
        }
    }
    paint.BitBlt(0, 0, width, height, &memory, 0, 0, SRCCOPY);
    memory.SelectObject(previous);
}

void CDropListWnd::OnMouseMove(UINT flags, CPoint point) {
    const int row = RowAt(point.y);
    const int previous = m_nHotRow;
    m_nHotRow = row;
    if (row >= 0 && row < static_cast<int>(m_items.size()) && row != previous) {
        if (previous >= 0) {
            CRect old = RowRect(previous);
            InvalidateRect(&old, TRUE);
        }
        CRect now = RowRect(row);
        InvalidateRect(&now, TRUE);
    }
    CWnd::OnMouseMove(flags, point);
}

void CDropListWnd::OnLButtonDown(UINT, CPoint point) {
    const int row = RowAt(point.y);
    if (row < 0 || row >= static_cast<int>(m_items.size()))
        return;
    // Stored before the message is sent, so the owner can already read it in its handler.
    m_nSelectedRow = row;
    ::SendMessageW(m_hOwner, UWM_DROPLIST_SELECTED, static_cast<WPARAM>(row), 0);
    // The owner may have destroyed the window while handling the message.
    if (m_hWnd)
        ShowWindow(SW_HIDE);
}

void CDropListWnd::OnActivate(UINT state, CWnd* other, BOOL minimized) {
    CWnd::OnActivate(state, other, minimized);
    if (state != WA_INACTIVE)
        return;
    // Hidden first, so the owner finds the list already gone from view.
    ShowWindow(SW_HIDE);
    ::SendMessageW(m_hOwner, UWM_DROPLIST_CLOSED, 0, 0);
}
