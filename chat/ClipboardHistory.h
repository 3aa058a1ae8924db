// The clipboard history: the texts and pictures copied while the program runs, newest first, each under an id that
// is never given twice, and the main frame's place in the clipboard viewer chain (the next viewer, to which every
// chain message is passed on).
#pragma once

#include <deque>
#include <memory>

#include "platform/base/String.h"
#include "platform/base/Win32Types.h"
#include "platform/gdi/Bitmap.h"
#include "platform/windows/Clipboard.h"

class CWnd;

// One entry of the history, owned by it.
struct tagClipboardItem {
    int id = 0;
    int kind = CF_UNICODETEXT;  // CF_BITMAP: a picture in bitmap; CF_UNICODETEXT: a text in text
    CString text;
    CBitmap bitmap;
};

class CClipboardHistory {
public:
    static CClipboardHistory* GetInstance();
    static constexpr std::size_t kMaxItems = 30;

    // Takes the clipboard's picture, or else its text, as the newest item (an empty or repeated text adds nothing),
    // then passes WM_DRAWCLIPBOARD on to the next viewer.
    void CaptureClipboard(CWnd* window);
    // Leaves the viewer chain and frees the items.
    void Release(CWnd* window);

    // Stores a text / a picture (the history takes the bitmap and deletes it) as the newest item; returns its id,
    // or -1 when nothing was stored.
    int AddText(const CString& text);
    int AddPicture(HBITMAP bitmap);
    // The item with that id, or null when the history holds none (any more).
    const tagClipboardItem* FindItem(int id) const;

    HWND m_hNextViewer = nullptr;
    std::deque<std::unique_ptr<tagClipboardItem>> m_items;

private:
    CClipboardHistory() = default;
    void AddItem(std::unique_ptr<tagClipboardItem> item);
    int m_nNextId = 0;
};
