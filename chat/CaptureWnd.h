// CCaptureWnd: the overlay over the whole screen in which the user marks the region of a screenshot for the chat
// window that made it; it reports the result to its parent with UWM_CAPTURE_DONE.
#pragma once

#include <string>

#include "platform/windows/Afx.h"

class CCaptureWnd : public CWnd {
    DECLARE_DYNAMIC(CCaptureWnd)
public:
    CCaptureWnd() = default;
    ~CCaptureWnd() override;

    // Creates the overlay as a top-most pop-up of parent; it covers the screen and takes the keyboard.
    BOOL Create(CWnd* parent);
    // The file the last captured region was saved to; empty until one was.
    const std::wstring& GetCaptureFilePath() const { return m_strCaptureFile; }

protected:
    afx_msg void OnPaint();
    afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
    DECLARE_MESSAGE_MAP()

private:
    CWnd* m_pNotify = nullptr;
    std::wstring m_strCaptureFile;
};
