// CChatParticipantThumbListWnd: the 50-pixel strip of member photos under an expanded participant panel. It has no
// list of its own: it reads the panel's items (the panel is its parent) and stores each drawn member's rectangle back
// into his item for hit-testing. Two arrows slide the row by one member with an eased animation.
#pragma once

#include <string>

#include "platform/gdiplus/Gdiplus.h"
#include "platform/windows/Afx.h"
#include "ui/ImageButton.h"

class CChatParticipantWnd;
struct tagParticipantItem;

class CChatParticipantThumbListWnd : public CWnd {
    DECLARE_DYNAMIC(CChatParticipantThumbListWnd)
public:
    static constexpr UINT kLeftArrowId = 1000;
    static constexpr UINT kRightArrowId = 1001;
    static constexpr UINT_PTR kSlideLeftTimer = 1000;
    static constexpr UINT_PTR kSlideRightTimer = 1001;
    static constexpr UINT kSlidePeriodMs = 30;
    static constexpr int kStripHeight = 50;
    static constexpr int kCellWidth = 40;
    static constexpr int kCellPitch = 41;
    static constexpr int kRowInsetX = 24;
    static constexpr int kRowInsetY = 4;
    static constexpr int kPhotoSize = 24;
    static constexpr int kPhotoLeft = 8;

    CChatParticipantThumbListWnd() = default;
    ~CChatParticipantThumbListWnd() override;

    // Enables both arrows when not every member fits, else disables both.
    void UpdateArrows();
    // Repaints that member's cell where it shows now; false when the strip is hidden or the member not listed.
    bool RepaintMember(const std::wstring& memberKey);
    // One past the last member that shows whole from the first visible one.
    int GetVisibleEnd() const;
    // Back to the first member at rest, with no slide running (the chat window was maximised).
    void ResetScroll();
    // After members left: scrolls back as far as needed for the row to stay filled.
    void KeepRowFilled();
    // The arrows paint over a background painted anew.
    void RefreshArrowBackgrounds();

    int GetFirstVisible() const { return m_nFirstVisible; }
    int GetSlideOffset() const { return m_nSlideOffset; }
    bool IsHovering() const { return m_bHover != 0; }
    CImageButton& GetLeftArrow() { return m_btnLeft; }
    CImageButton& GetRightArrow() { return m_btnRight; }
    // The member's cell as it shows in the strip now; empty when he is not listed or not in view.
    CRect GetMemberCell(const std::wstring& memberKey) const;
    // The menu of the member under the last right click (menu is the loaded resource that owns it); null for
    // someone who is not a friend.
    CMenu* PrepareMemberMenu(CMenu& menu) const;
    const std::wstring& GetRememberedKey() const { return m_strRememberedKey; }

    // The typing text under a typing member's photo.
    static const wchar_t kTypingText[];

protected:
    afx_msg void OnPaint();
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnDestroy();
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT hitTest, UINT message);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    afx_msg void OnMouseLeave();
    afx_msg void OnRButtonUp(UINT flags, CPoint point);
    afx_msg void OnRButtonDown(UINT flags, CPoint point);
    afx_msg void OnScrollLeft();
    afx_msg void OnScrollRight();
    afx_msg void OnViewProfile();
    DECLARE_MESSAGE_MAP()

private:
    CChatParticipantWnd* Panel() const;
    int MemberCount() const;
    CRect RowArea() const;
    void DrawCell(Gdiplus::Graphics& g, const tagParticipantItem& item, const CRect& cell);
    void ShowMemberMenu(CPoint screenPoint);
    void ShowProfile(const std::wstring& key, const std::wstring& name);

    CImageButton m_btnLeft;
    CImageButton m_btnRight;
    int m_nFirstVisible = 0;
    int m_nSlideOffset = 0;
    int m_bHover = 0;
    int m_bTrackingLeave = 0;
    std::wstring m_strRememberedKey;
    std::wstring m_strRememberedName;
};
