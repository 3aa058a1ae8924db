// CEmoticonWnd: the pop-up from which the user picks an emoticon or a sticker for the chat window that owns it. It
// is made on demand at 272 by 220 pixels and tells its owner with UWM_EMOTICON_PICKER_CLOSED when it should go.
#pragma once

#include "platform/windows/Afx.h"

class CEmoticonWnd : public CWnd {
    DECLARE_DYNAMIC(CEmoticonWnd)
public:
    static constexpr int kWidth = 272;
    static constexpr int kHeight = 220;

    CEmoticonWnd() = default;
    ~CEmoticonWnd() override;

    // Creates the pop-up, owned by owner, at (5, 5) and hidden.
    BOOL Create(CWnd* owner);

protected:
    afx_msg void OnPaint();
    afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
    DECLARE_MESSAGE_MAP()
};
