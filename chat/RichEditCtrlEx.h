// CRichEditCtrlEx: the box in which the user composes a chat message. It shows emoticons as small pictures, counts
// its length on the text as it will be sent (each picture as its code), keeps pictures out of the clipboard (they
// leave the box as their codes) and tells its parent of every change with UWM_CHAT_INPUT_CHANGED.
#pragma once

#include <string>
#include <vector>

#include "platform/windows/Controls.h"

class CRichEditCtrlEx : public CEdit {
    DECLARE_DYNAMIC(CRichEditCtrlEx)
public:
    // The longest text the box lets through to the send path, counted on the text to send.
    static constexpr int kMaxLength = 400;

    CRichEditCtrlEx() = default;
    ~CRichEditCtrlEx() override;

    // Creates the box as a child of parent (the chat window uses WS_CHILD | WS_VSCROLL | ES_MULTILINE |
    // ES_WANTRETURN).
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    // The text to send: every picture as its code. Adds one to pictures for every picture found.
    CString GetPlainText(int& pictures);
    // Inserts text at the selection under the length rule.
    void InsertText(std::wstring text);
    // Inserts the picture of the emoticon with that index at the selection; an unknown index does nothing.
    void InsertEmoticon(int index);
    void Copy();
    void Cut();
    void Paste();
    void SelectAll();
    // Empties the box.
    void ResetInput();

protected:
    DECLARE_MESSAGE_MAP()

private:
    std::vector<CString> m_units;  // one entry per character position as last read by GetPlainText
    [[maybe_unused]] int m_limitBoxOpen = 0;  // 1 while a length-limit message box is open
};
