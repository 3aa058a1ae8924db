#include "chat/ClipboardWnd.h"

#include <algorithm>
#include <cwctype>
#include <string>

#include "chat/ChatMessages.h"
#include "chat/ClipboardDlg.h"
#include "chat/ClipboardHistory.h"
#include "core/Config.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/windows/WindowGuard.h"
#include "platform/windows/WindowToolTip.h"
#include "res/Resource.h"
#include "ui/MemDC.h"
#include "ui/ResManager.h"
#include "ui/SkinMenu.h"
#include "ui/SkinScrollWnd.h"

BEGIN_MESSAGE_MAP(CClipboardWnd, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_SIZE()
ON_WM_MOUSEMOVE()
ON_WM_SETCURSOR()
ON_WM_MOUSELEAVE()
ON_WM_LBUTTONDOWN()
ON_WM_VSCROLL()
ON_WM_MOUSEWHEEL()
ON_WM_RBUTTONUP()
ON_COMMAND(CClipboardWnd::kDeleteCommand, OnDeleteItem)
END_MESSAGE_MAP()

namespace {

constexpr int kClipboardMenu = 8;  // the clipboard's sub-menu of the pop-up menus
constexpr int kTipShowMs = 20000;
constexpr int kTipMaxLines = 12;

UINT TrackItemMenu(CClipboardWnd* list, CPoint screenPoint) {
    CMenu menu;
    if (!menu.LoadMenu(IDR_POPUP_MENUS))
        return 0;
    CMenu* popup = menu.GetSubMenu(kClipboardMenu);
    const auto command =
        static_cast<UINT>(TrackSkinPopupMenu(popup, TPM_RETURNCMD | TPM_NONOTIFY, screenPoint.x, screenPoint.y, list));
    menu.DestroyMenu();
    return command;
}

std::vector<std::unique_ptr<tagClipboardItem>>& Items() {
    return CClipboardHistory::GetInstance()->m_items;
}

}  // namespace

int (*CClipboardWnd::s_askSendPicture)(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) = ::MessageBoxW;
UINT (*CClipboardWnd::s_trackItemMenu)(CClipboardWnd* list, CPoint screenPoint) = TrackItemMenu;

CClipboardWnd::~CClipboardWnd() {
    if (GetSafeHwnd())
        DestroyWindow();
}

BOOL CClipboardWnd::Create(CWnd* parent) {
    return CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS), L"ClipboardWnd",
                    WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP, CRect(0, 0, 0, 0), parent, 0);
}

int CClipboardWnd::OnCreate(LPCREATESTRUCT cs) {
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    m_separatorPen.CreatePen(PS_SOLID, 0, RGB(226, 226, 226));
    return 0;
}

void CClipboardWnd::OnDestroy() {
    m_separatorPen.DeleteObject();
    CWnd::OnDestroy();
}

CString CClipboardWnd::MakeTipText(const CString& text) {
    const int limit = std::min(text.GetLength(), static_cast<int>(kTipTextLimit));
    int breaks = 0;
    for (int i = 1; i < limit; ++i) {
        if (text[i] == L'\n' && ++breaks == kTipMaxLines)
            return text.Left(i);
    }
    return text.Left(limit);
}

CString CClipboardWnd::MakeRowText(const CString& text) {
    // One pass that stops when the row has all it can show: tabs and carriage returns are skipped, a line feed waits
    // for the next character to see whether it pairs with it.
    const std::wstring& in = text.str();
    std::wstring row;
    std::size_t i = 0;
    while (i < in.size() && std::iswspace(in[i]))
        ++i;
    bool pendingBreak = false;
    for (; i < in.size() && row.size() < kRowTextLimit; ++i) {
        const wchar_t c = in[i];
        if (c == L'\t' || c == L'\r')
            continue;
        if (c == L'\n' && !pendingBreak) {
            pendingBreak = true;
            continue;
        }
        if (pendingBreak)
            row += L'\n';
        if (c != L'\n' || !pendingBreak)
            row += c;
        pendingBreak = false;
    }
    CString result(row.c_str());
    result.TrimRight();
    return result;
}

void CClipboardWnd::RecalcLayout() {
    if (!GetSafeHwnd())
        return;
    m_nContentHeight = static_cast<int>(Items().size()) * kItemExtent;
    CRect client;
    GetClientRect(&client);
    m_nViewHeight = client.Height();
    m_nViewWidth = client.Width();
    UpdateScrollBar(true);
    Invalidate(FALSE);
}

void CClipboardWnd::UpdateScrollBar(bool scrollToEnd) {
    m_scrollInfo = SCROLLINFO{};
    m_scrollInfo.cbSize = sizeof(SCROLLINFO);
    m_scrollInfo.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
    m_scrollInfo.nMin = 0;
    m_scrollInfo.nPage = static_cast<UINT>(std::max(0, m_nViewHeight));
    if (m_nContentHeight > m_nViewHeight) {
        if (!m_bBarShown) {
            ShowScrollBar(SB_VERT, TRUE);
            ModifyStyle(0, WS_VSCROLL);
        }
        if (scrollToEnd)
            m_nScrollPos = std::max(0, m_nContentHeight - m_nViewHeight);
        m_scrollInfo.nMax = m_nContentHeight;
        m_scrollInfo.nPos = m_nScrollPos;
        SetScrollInfo(SB_VERT, &m_scrollInfo, TRUE);
    } else if (m_bBarShown || m_nScrollPos != 0) {
        m_nScrollPos = 0;
        m_scrollInfo.nMax = m_nContentHeight;
        m_scrollInfo.nPos = 0;
        SetScrollInfo(SB_VERT, &m_scrollInfo, TRUE);
        ShowScrollBar(SB_VERT, FALSE);
        ModifyStyle(WS_VSCROLL, 0);
    }
    m_bBarShown = 0;
}

BOOL CClipboardWnd::OnEraseBkgnd(CDC*) {
    return TRUE;
}

void CClipboardWnd::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    if (client.IsRectEmpty())
        return;
    VORBEL::CMemDC memory(&dc, &client);
    memory.FillSolidRect(&client, RGB(255, 255, 255));
    CRect work = client;
    work.DeflateRect(1, 1);
    const int workHeight = work.Height();
    work.OffsetRect(0, -m_nScrollPos);
    CRect clip;
    dc.GetClipBox(&clip);
    CPen* oldPen = memory.SelectObject(&m_separatorPen);
    int drawn = 0;
    int top = work.top;
    for (const auto& item : Items()) {
        const CRect row(work.left, top, work.right, top + kRowHeight);
        item->rect = row;
        top += kRowPitch;
        if (row.bottom < clip.top || row.top > clip.bottom)
            continue;
        if (item->hovered) {
            memory.FillSolidRect(&row, RGB(247, 250, 253));
            CBrush frame(RGB(184, 214, 251));
            memory.FrameRect(&row, &frame);
        }
        DrawItem(&memory, *item, row);
        memory.MoveTo(row.left, row.bottom);
        memory.LineTo(row.right, row.bottom);
        ++drawn;
    }
    // Empty rows below the last item keep the ruled look down to the bottom of the view.
    for (const int fit = workHeight / kRowHeight; drawn < fit; ++drawn, top += kRowPitch) {
        memory.MoveTo(work.left, top + kRowHeight);
        memory.LineTo(work.right, top + kRowHeight);
    }
    memory.SelectObject(oldPen);
}

void CClipboardWnd::DrawItem(CDC* pDC, const tagClipboardItem& item, const CRect& row) {
    CRect inner = row;
    inner.DeflateRect(2, 2);
    if (item.kind == CF_BITMAP) {
        BITMAP info{};
        if (!item.bitmap.GetSafeHandle() || !::GetObjectW(item.bitmap.GetSafeHandle(), sizeof info, &info))
            return;
        const int side = inner.Height();
        const int left = row.left + (row.Width() - side) / 2;
        CDC picture;
        picture.CreateCompatibleDC(pDC);
        HGDIOBJ old = ::SelectObject(picture.GetSafeHdc(), item.bitmap.GetSafeHandle());
        const int oldMode = pDC->SetStretchBltMode(HALFTONE);
        pDC->StretchBlt(left, inner.top, side, side, &picture, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
        pDC->SetStretchBltMode(oldMode);
        ::SelectObject(picture.GetSafeHdc(), old);
        return;
    }
    const CString& text = item.rowText;
    Gdiplus::Graphics graphics(pDC->GetSafeHdc());
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
    Gdiplus::StringFormat format;
    format.SetAlignment(Gdiplus::StringAlignmentNear);
    format.SetLineAlignment(Gdiplus::StringAlignmentNear);
    format.SetTrimming(Gdiplus::StringTrimmingEllipsisCharacter);
    Gdiplus::SolidBrush black(Gdiplus::Color(0xFF000000));
    const Gdiplus::RectF box(static_cast<Gdiplus::REAL>(inner.left), static_cast<Gdiplus::REAL>(inner.top),
                             static_cast<Gdiplus::REAL>(inner.Width()), static_cast<Gdiplus::REAL>(inner.Height()));
    if (Gdiplus::Font* font = CResManager::GetGlobalGdipFont(L"dotum.11"))
        graphics.DrawString(text, -1, font, box, &format, &black);
}

void CClipboardWnd::OnSize(UINT type, int cx, int cy) {
    CWnd::OnSize(type, cx, cy);
    RecalcLayout();
}

tagClipboardItem* CClipboardWnd::ItemAt(CPoint point) const {
    for (const auto& item : Items())
        if (::PtInRect(&item->rect, point))
            return item.get();
    return nullptr;
}

void CClipboardWnd::OnMouseMove(UINT flags, CPoint point) {
    if (!m_bTracking) {
        TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 0};
        m_bTracking = ::TrackMouseEvent(&track) ? 1 : 0;
    }
    bool repaint = false;
    CString tip;
    for (const auto& item : Items()) {
        if (::PtInRect(&item->rect, point)) {
            repaint |= !item->hovered;
            item->hovered = 1;
            m_bOverItem = 1;
            if (item->kind == CF_UNICODETEXT)
                tip = item->tipText;
        } else if (item->hovered) {
            item->hovered = 0;
            repaint = true;
        }
    }
    platform::SetWindowToolTip(m_hWnd, tip.str(), kTipShowMs);
    if (repaint)
        Invalidate(FALSE);
    CWnd::OnMouseMove(flags, point);
}

BOOL CClipboardWnd::OnSetCursor(CWnd* pWnd, UINT hitTest, UINT message) {
    CPoint point;
    ::GetCursorPos(&point);
    ScreenToClient(&point);
    if (ItemAt(point)) {
        ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
        return TRUE;
    }
    ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
    return CWnd::OnSetCursor(pWnd, hitTest, message);
}

void CClipboardWnd::OnMouseLeave() {
    if (!m_bTracking || m_bMenuOpen)
        return;
    m_bTracking = 0;
    m_bOverItem = 0;
    for (const auto& item : Items())
        item->hovered = 0;
    Invalidate(FALSE);
}

void CClipboardWnd::OnLButtonDown(UINT flags, CPoint point) {
    const tagClipboardItem* item = m_bOverItem ? ItemAt(point) : nullptr;
    if (item) {
        const int id = item->id;
        bool send = true;
        if (item->kind == CF_BITMAP) {
            CConfig& lang = GetLangConfig();
            CWindowGuard guard(this);
            send = s_askSendPicture(m_hWnd, lang.GetValue(L"lang.chatdialog.file.clipboard", L""),
                                    lang.GetValue(L"lang.chatdialog.file.transfer", L""),
                                    MB_YESNO | MB_ICONINFORMATION | MB_DEFBUTTON2) == IDYES;
            if (!guard)
                return;  // the chat window and this list went while the question was open
        }
        // The question ran a message loop, in which the item may have left the history: the id travels, and the
        // chat window ignores one that is gone.
        if (send && m_pOwnerDlg && m_pOwnerDlg->GetSafeHwnd())
            m_pOwnerDlg->SendMessage(UWM_CLIPBOARD_SEND_ITEM, static_cast<WPARAM>(id), 0);
    }
    CWnd::OnLButtonDown(flags, point);
}

void CClipboardWnd::ScrollTo(int position) {
    const int most = std::max(0, m_scrollInfo.nMax - static_cast<int>(m_scrollInfo.nPage));
    m_nScrollPos = std::clamp(position, 0, most);
    SetScrollPos(SB_VERT, m_nScrollPos, TRUE);
    Invalidate(FALSE);
}

void CClipboardWnd::OnVScroll(UINT code, UINT position, CScrollBar* pBar) {
    int target = m_nScrollPos;
    switch (code) {
        case SB_LINEUP:
            target = std::max(0, m_nScrollPos - kRowPitch);
            break;
        case SB_LINEDOWN:
            target = m_nScrollPos + kRowPitch;
            break;
        case SB_PAGEUP:
            target = m_nScrollPos >= m_nViewHeight ? m_nScrollPos - m_nViewHeight : 0;
            break;
        case SB_PAGEDOWN:
            target = m_nScrollPos + m_nViewHeight;
            break;
        case SB_THUMBTRACK:
            target = static_cast<int>(position);
            break;
        case SB_TOP:
            target = 0;
            break;
        default:
            return;
    }
    ScrollTo(target);
    CWnd::OnVScroll(code, position, pBar);
}

BOOL CClipboardWnd::OnMouseWheel(UINT, short delta, CPoint) {
    ScrollTo(delta < 0 ? m_nScrollPos + kRowPitch : std::max(0, m_nScrollPos - kRowPitch));
    if (m_pScrollHost && m_pScrollHost->GetSafeHwnd())
        m_pScrollHost->SetScrollPos(SB_VERT, m_nScrollPos, TRUE);
    return TRUE;
}

void CClipboardWnd::OnRButtonUp(UINT flags, CPoint point) {
    m_nMenuTarget = -1;
    if (m_bOverItem) {
        if (const tagClipboardItem* item = ItemAt(point)) {
            const int id = item->id;
            m_bMenuOpen = 1;
            CPoint screen = point;
            ClientToScreen(&screen);
            CWindowGuard guard(this);
            const UINT command = s_trackItemMenu(this, screen);
            if (!guard)
                return;  // the chat window went while the menu was open
            m_bMenuOpen = 0;
            m_nMenuTarget = id;
            // The command reaches the list after the menu has gone, and acts on the menu target.
            if (command)
                PostMessage(WM_COMMAND, command, 0);
        }
    }
    CWnd::OnRButtonUp(flags, point);
}

void CClipboardWnd::OnDeleteItem() {
    if (m_nMenuTarget >= 0)
        CClipboardHistory::GetInstance()->RemoveItem(m_nMenuTarget);
}
