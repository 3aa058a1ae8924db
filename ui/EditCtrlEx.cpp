#include "ui/EditCtrlEx.h"

BEGIN_MESSAGE_MAP(CEditCtrlEx, CEdit)
ON_CONTROL_REFLECT(EN_SETFOCUS, OnSetFocusReflect)
ON_CONTROL_REFLECT(EN_CHANGE, OnChangeReflect)
END_MESSAGE_MAP()

// The caret goes whenever the field takes the focus or its text changes, the two moments it would reappear.
void CEditCtrlEx::OnSetFocusReflect() {
    ::HideCaret(m_hWnd);
}
void CEditCtrlEx::OnChangeReflect() {
    ::HideCaret(m_hWnd);
}
