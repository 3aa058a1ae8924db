// CEmoticonWnd: the pop-up from which the user picks an emoticon or a sticker for the chat window that owns it. One
// tab holds the emoticon grid, the other the package strip above the chosen category's stickers. It is made on demand
// at 272 by 220 pixels, talks to its owner only through three private messages and tells it with
// UWM_EMOTICON_PICKER_CLOSED when it loses activation.
#pragma once

#include <string>

#include "platform/windows/Afx.h"
#include "platform/windows/ListCtrl.h"
#include "stickers/StickerPackageWnd.h"

struct tagStickerItem;

class CEmoticonWnd : public CWnd {
    DECLARE_DYNAMIC(CEmoticonWnd)
public:
    static constexpr int kWidth = 272;
    static constexpr int kHeight = 220;
    static constexpr UINT kEmoticonListId = 1;
    static constexpr UINT kStickerListId = 2;
    static constexpr UINT kPackageStripId = 3;
    static constexpr int kColumns = 6;

    CEmoticonWnd() = default;
    ~CEmoticonWnd() override;

    // Creates the pop-up, owned by owner, at (5, 5) and hidden.
    BOOL Create(CWnd* owner);

    CListCtrl m_listEmoticon;
    CListCtrl m_listSticker;
    CStickerPackageWnd m_wndPackage;
    CRect m_rcClose;
    CRect m_rcEmoticonTab;
    CRect m_rcStickerTab;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnPaint();
    afx_msg LRESULT OnNcHitTest(CPoint point);
    afx_msg void OnCustomDraw(UINT id, NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnListClick(UINT id, NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnNcLButtonDown(UINT hitTest, CPoint point);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnActivate(UINT state, CWnd* pWndOther, BOOL minimized);
    afx_msg void OnDestroy();
    afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
    DECLARE_MESSAGE_MAP()

private:
    void CreateLists();
    // Fills the sticker list with the stickers of the named category; itemText is the (never shown) row text.
    void FillStickerList(const std::wstring& categoryName, bool atCreation);
    void ClearStickerList();
    void ShowEmoticonTab();
    void ShowStickerTab();
    void DrawEmoticonRow(HDC hdc, int item, const CRect& bounds);
    void DrawStickerCell(HDC hdc, int item, const CRect& bounds);
};
