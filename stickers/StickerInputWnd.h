// CStickerInputWnd: the small preview strip at the left of the chat window's input row that shows the sticker chosen
// in the picker until it is sent or cancelled. It keeps the sticker key the send command puts on the wire and tells
// its parent when its cancel button is clicked or its picture is clicked (to play the sticker).
#pragma once

#include <string>

#include "platform/windows/Afx.h"
#include "stickers/StickerMessages.h"
#include "ui/ImageButton.h"

class CStickerInputWnd : public CWnd {
    DECLARE_DYNAMIC(CStickerInputWnd)
public:
    static constexpr UINT kCancelButtonId = 1000;
    static constexpr int kCancelButtonSize = 12;

    CStickerInputWnd();
    ~CStickerInputWnd() override;

    // Loads the picture at path as the preview: true when it could be read. An empty or unreadable path clears the
    // key and leaves the strip empty (false); an empty path keeps the old picture in memory.
    bool SetStickerImage(const std::wstring& path);
    void SetStickerKey(const std::wstring& key) { m_strStickerKey = key; }
    std::wstring GetStickerKey() const { return m_strStickerKey; }
    // The path last handed to SetStickerImage, whether or not it could be loaded.
    std::wstring GetStickerImagePath() const { return m_strRequestedImagePath; }
    // The path of the picture now loaded as the preview (kept when the strip goes empty).
    std::wstring GetShownImagePath() const { return m_strShownImagePath; }
    bool HasSticker() const { return m_bHasSticker != 0; }

    Gdiplus::Image* m_pPreviewImage = nullptr;
    int m_bHasSticker = 0;
    CImageButton m_btnCancel;
    std::wstring m_strStickerKey;
    std::wstring m_strRequestedImagePath;
    std::wstring m_strShownImagePath;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnDestroy();
    afx_msg void OnCancel();
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    // Where a click on the picture hands the shown picture to the sticker player.
    void PlayShownSticker();
};
