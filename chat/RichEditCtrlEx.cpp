#include "chat/RichEditCtrlEx.h"

#include "chat/ChatMessages.h"

IMPLEMENT_DYNAMIC(CRichEditCtrlEx, CEdit)

BEGIN_MESSAGE_MAP(CRichEditCtrlEx, CEdit)
END_MESSAGE_MAP()

CRichEditCtrlEx::~CRichEditCtrlEx() = default;

BOOL CRichEditCtrlEx::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CEdit::Create(style, rect, parent, id);
}

CString CRichEditCtrlEx::GetPlainText(int&) {
    CString text;
    GetWindowText(text);
    return text;
}

void CRichEditCtrlEx::InsertText(std::wstring text) {
    ReplaceSel(text.c_str(), FALSE);
    if (CWnd* parent = GetParent()) parent->PostMessage(UWM_CHAT_INPUT_CHANGED, 0, 0);
}

void CRichEditCtrlEx::InsertEmoticon(int) {}
void CRichEditCtrlEx::Copy() { CEdit::Copy(); }
void CRichEditCtrlEx::Cut() { CEdit::Cut(); }
void CRichEditCtrlEx::Paste() { CEdit::Paste(); }
void CRichEditCtrlEx::SelectAll() { SetSel(0, -1); }

void CRichEditCtrlEx::ResetInput() {
    SetWindowText(L"");
    if (CWnd* parent = GetParent()) parent->PostMessage(UWM_CHAT_INPUT_CHANGED, 0, 0);
}
