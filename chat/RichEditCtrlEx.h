// CRichEditCtrlEx: the box in which the user composes a chat message. It shows emoticons as small pictures, counts
// its length on the text as it will be sent (each picture as its Korean code), keeps pictures out of the clipboard
// (they leave the box as their codes) and tells its parent of every change with UWM_CHAT_INPUT_CHANGED.
#pragma once

#include <string>
#include <vector>

#include "platform/windows/RichEdit.h"

class CRichEditCtrlEx : public CRichEditCtrl {
    DECLARE_DYNAMIC(CRichEditCtrlEx)
public:
    // The longest text the box lets through to the send path, counted on the text to send.
    static constexpr int kMaxLength = 400;
    // The side of an emoticon picture in the box.
    static constexpr int kEmoticonSize = 27;
    // Change, update, scroll and key notices.
    static constexpr DWORD kEventMask = 0x10703;

    CRichEditCtrlEx() = default;
    ~CRichEditCtrlEx() override;

    // The text to send: every picture as its Korean code, every paragraph break as "\n". Adds one to pictures for
    // every picture found.
    CString GetPlainText(int& pictures);
    // Inserts text at the selection under the length rule; does nothing while a length message box is open.
    void InsertText(std::wstring text);
    // Inserts the picture of the emoticon with that index at the selection; an unknown index does nothing.
    void InsertEmoticon(int index);
    // The clipboard gets the selection as Unicode text only, pictures as their codes.
    void Copy();
    void Cut();
    // Takes only Unicode text from the clipboard, under the length rule.
    void Paste();
    void SelectAll();
    // Empties the box.
    void ResetInput();

    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    afx_msg void OnKeyDown(UINT ch, UINT repeat, UINT flags);
    afx_msg void OnRButtonUp(UINT flags, CPoint point);
    afx_msg void OnChar(UINT ch, UINT repeat, UINT flags);
    afx_msg void OnEditCopy();
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnShowWindow(BOOL show, UINT status);
    afx_msg void OnTextChange();
    afx_msg void OnSize(UINT type, int cx, int cy);
    DECLARE_MESSAGE_MAP()

private:
    // Kind 0 asks whether to insert a text that is too long (OK, Cancel); kind 1 says the box is full (OK).
    int ShowLimitMessage(int kind);
    // Inserts text at the selection when it fits; otherwise asks, and on OK inserts as much of it as fits.
    void InsertUnderLimit(std::wstring text, bool scrollToBottom);
    // The characters (counted on the codes) that text replacing the selection may have.
    int RoomBesideSelection();
    // Takes the text an input method commits under the length rule; true when it was handled here (cut or refused),
    // false when it fits and the control takes it as it is.
    bool CommitUnderLimit();
    BOOL InsertBitmapObject(HBITMAP bitmap, int index);
    void PostInputChanged();

    std::vector<CString> m_units;  // one entry per character position as last read by GetPlainText
    int m_limitBoxOpen = 0;        // 1 while a length-limit message box is open
};
