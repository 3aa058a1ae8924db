// CChatToolBox: the thin strip of a chat window with four picture buttons: send files, the emoticon and sticker
// picker, the clipboard history and a screen capture. Each click becomes one call on the chat window; the file button
// runs the open-file dialog itself.
#pragma once

#include <string>
#include <vector>

#include "platform/windows/Afx.h"
#include "ui/ImageButton.h"

class CFileDialog;

class CChatToolBox : public CWnd {
public:
    static constexpr UINT kFileButtonId = 1000;
    static constexpr UINT kEmoticonButtonId = 1001;
    static constexpr UINT kClipboardButtonId = 1002;
    static constexpr UINT kCaptureButtonId = 1003;

    CChatToolBox() = default;
    ~CChatToolBox() override;

    // Creates the strip as a hidden child of parent with a zero rectangle; the buttons come with it.
    BOOL Create(CWnd* parent, UINT id);
    // The buttons capture the strip's background anew at their next paint (after a skin change or a state change).
    void RefreshButtons();
    // The full paths of the files a finished dialog chose, in its order.
    static std::vector<std::wstring> ChosenPaths(const CFileDialog& dialog);

    CImageButton m_btnFile;
    CImageButton m_btnEmoticon;
    CImageButton m_btnClipboard;
    CImageButton m_btnCapture;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnAttachFile();
    afx_msg void OnEmoticon();
    afx_msg void OnClipboard();
    afx_msg void OnCapture();
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()
};
