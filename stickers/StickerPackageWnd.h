// CStickerPackageWnd: the row of sticker-package tabs above the picker's sticker grid. Each tab shows the icon of one
// installed category; the last one, the "more" tab, leads to the shop. Arrows at both ends scroll the row one tab at
// a time. A click that selects another tab, or any click on the "more" tab, notifies the parent with NM_CLICK; the
// parent then reads the selection.
#pragma once

#include <string>
#include <vector>

#include "platform/windows/Afx.h"

struct tagStickerPackageTab {
    enum Kind { kDownloaded = 0, kBuiltIn = 1, kMore = 2 };

    int kind = kDownloaded;
    std::wstring selectedImage;  // base name; the strip appends "_select.png"
    std::wstring normalImage;    // base name; the strip appends "_normal.png"
    std::wstring categoryName;   // empty for the "more" tab

    std::wstring GetSelectedImage() const { return selectedImage; }
    std::wstring GetNormalImage() const { return normalImage; }
};

class CStickerPackageWnd : public CWnd {
    DECLARE_DYNAMIC(CStickerPackageWnd)
public:
    static constexpr int kCellSize = 30;
    static constexpr int kArrowWidth = 14;

    CStickerPackageWnd() = default;
    ~CStickerPackageWnd() override;

    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    // The tab at the selected index; null when the list holds no tab there.
    const tagStickerPackageTab* GetSelectedTab() const;

    std::vector<tagStickerPackageTab> m_tabs;
    unsigned m_nFirstVisible = 0;
    unsigned m_nSelected = 0;
    int m_nVisibleCount = 0;
    CRect m_rcTabArea;
    CRect m_rcLeftArrow;
    CRect m_rcRightArrow;
    HWND m_hParent = nullptr;

protected:
    afx_msg void OnPaint();
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnDestroy();
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    // The picture file of a category tab, selected or not; empty when its names cannot be a path.
    std::wstring TabPicturePath(const tagStickerPackageTab& tab, bool selected) const;
};
