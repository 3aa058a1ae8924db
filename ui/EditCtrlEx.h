// CEditCtrlEx: an edit field that never shows its caret, for read-only texts the user may still select and scroll.
#pragma once

#include "platform/windows/Afx.h"

class CEditCtrlEx : public CEdit {
public:
    CEditCtrlEx() = default;

protected:
    afx_msg void OnSetFocusReflect();
    afx_msg void OnChangeReflect();
    DECLARE_MESSAGE_MAP()
};
