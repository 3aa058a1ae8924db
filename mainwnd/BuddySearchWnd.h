// CBuddySearchWnd: the search strip above the friend list: a hint-showing edit in a skinned search box, a reset
// button, an optional group-add button and an optional search button. Typing is reported to the parent as
// UWM_BUDDY_SEARCH 200 ms after the text last changed (live search), with the input method's composition counted
// in; the dialogs that embed a strip search on Enter or the search button instead.
#pragma once

#include <memory>

#include "platform/windows/Afx.h"
#include "ui/ImageTextButton.h"
#include "ui/SearchEdit.h"

class CBuddySearchWnd : public CWnd {
    DECLARE_DYNAMIC(CBuddySearchWnd)
public:
    static constexpr UINT kSearchEditId = 1003;
    static constexpr UINT kSearchButtonId = 1007;
    static constexpr UINT_PTR kSearchTimerId = 100;
    static constexpr UINT kSearchDelayMs = 200;

    CBuddySearchWnd();
    ~CBuddySearchWnd() override;

    void SetHintText(const CString& text);
    void LayoutControls(int width);
    // Sends the typed text to the parent unless it is the one sent last (forced: always).
    void NotifySearch(int forced);
    // Back to the hint with nothing searched, as the reset button does.
    void ResetSearch();
    BOOL PreTranslateMessage(MSG* pMsg) override;

    int m_bShowGroupAddButton = 1;
    int m_bHideSearchButton = 1;
    int m_bOnMainView = 0;
    CSearchEdit m_edit;
    CRect m_rcGroupAdd{0, 0, 0, 0};
    CRect m_rcMagnifier{0, 0, 0, 0};
    CRect m_rcReset{0, 0, 0, 0};
    int m_bResetShown = 0;
    int m_bGroupAddPressed = 0;
    CString m_strLastSearch;
    // Shown only while m_bHideSearchButton is 0.
    std::unique_ptr<CImageTextButton> m_pSearchButton;
    int m_bLiveSearch = 1;
    // What is searched for, and the text last seen while composing.
    CString m_strTyped;
    CString m_strLastSeen;
    // Whether the typing timer runs.
    int m_bTimerRunning = 0;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnSearchButton();
    afx_msg LRESULT OnSearchEditChanged(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnIgnored(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSkinChanged(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    void StartTimer();
    void StopTimer();
    void ShowReset(int shown);
    // Tells the parent the edit's text as it stands, whether or not it was searched before.
    void SendCurrentText();
};
