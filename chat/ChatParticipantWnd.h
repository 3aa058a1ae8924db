// CChatParticipantWnd: the band at the top of a chat window that shows who is in the room. Its 38-pixel header
// carries the room's title over the skin's background with a separator line at its foot; the chat window gives it
// 88 pixels while it is expanded.
#pragma once

#include <string>

#include "platform/windows/Afx.h"

class CChatParticipantWnd : public CWnd {
    DECLARE_DYNAMIC(CChatParticipantWnd)
public:
    static constexpr int kHeaderHeight = 38;

    CChatParticipantWnd() = default;
    ~CChatParticipantWnd() override;

    // Creates the panel as a child of parent with a zero rectangle.
    BOOL Create(CWnd* parent, UINT id);
    void SetRoomId(const std::wstring& roomId) { m_strRoomId = roomId; }
    const std::wstring& GetRoomId() const { return m_strRoomId; }
    // Repaints the panel's buttons over a background painted anew (after a skin change or a list change).
    void RefreshButtons();

protected:
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnSize(UINT type, int cx, int cy);
    DECLARE_MESSAGE_MAP()

private:
    std::wstring m_strRoomId;
};
