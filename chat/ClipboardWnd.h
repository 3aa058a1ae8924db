// CClipboardWnd: the list inside a chat window's clipboard dialog. It paints the history's items as text previews
// and picture thumbnails, oldest at the top, shows a text's whole content as a tooltip, hands a clicked item to its
// dialog (a picture only after a question) and offers a delete menu on each item.
#pragma once

#include <cstddef>

#include "platform/windows/Afx.h"

class CClipboardDlg;
class CSkinScrollWnd;
struct tagClipboardItem;

class CClipboardWnd : public CWnd {
public:
    static constexpr int kRowHeight = 55;
    static constexpr int kRowPitch = 56;
    // The scroll range counts one pixel more per item than the rows take.
    static constexpr int kItemExtent = 57;
    static constexpr UINT kDeleteCommand = 32868;

    CClipboardWnd() = default;
    ~CClipboardWnd() override;

    BOOL Create(CWnd* parent);
    // The content and view sizes taken again, the list scrolled to its newest item, repainted.
    void RecalcLayout();
    void UpdateScrollBar(bool scrollToEnd);
    // The first item whose row (as last painted) holds the point; null for none.
    tagClipboardItem* ItemAt(CPoint point) const;
    // A row shows three lines or so, a tooltip twelve: a copied text of any length keeps only the beginning that
    // they can show, made once when it is recorded, so painting and hovering cost the same for any copy.
    static constexpr std::size_t kRowTextLimit = 1024;
    static constexpr std::size_t kTipTextLimit = 4096;
    // The text cut before its twelfth line break and to at most kTipTextLimit characters.
    static CString MakeTipText(const CString& text);
    // A text item as its row shows it: tabs and carriage returns gone, each pair of line feeds made one, trimmed, and
    // no more than its first kRowTextLimit characters.
    static CString MakeRowText(const CString& text);

    CSkinScrollWnd* m_pScrollHost = nullptr;
    CClipboardDlg* m_pOwnerDlg = nullptr;
    CPen m_separatorPen;
    int m_bOverItem = 0;
    int m_bMenuOpen = 0;
    int m_bTracking = 0;
    int m_nScrollPos = 0;
    int m_nViewHeight = 0;
    int m_nViewWidth = 0;
    int m_nContentHeight = 0;
    int m_bBarShown = 0;
    SCROLLINFO m_scrollInfo{};
    int m_nMenuTarget = -1;

    // How a picture is confirmed before it is sent (the question box's answer; tests answer it).
    static int (*s_askSendPicture)(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
    // How the item menu is shown and which command it returns (0 for none); tests choose.
    static UINT (*s_trackItemMenu)(CClipboardWnd* list, CPoint screenPoint);

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnDestroy();
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT hitTest, UINT message);
    afx_msg void OnMouseLeave();
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnVScroll(UINT code, UINT position, CScrollBar* pBar);
    afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    afx_msg void OnRButtonUp(UINT flags, CPoint point);
    afx_msg void OnDeleteItem();
    DECLARE_MESSAGE_MAP()

private:
    void DrawItem(CDC* pDC, const tagClipboardItem& item, const CRect& row);
    void ScrollTo(int position);
};
