// The clipboard history: the texts copied while the program runs, newest first, and the main frame's place in the
// clipboard viewer chain (the next viewer, to which every chain message is passed on).
#pragma once

#include <deque>

#include "platform/base/String.h"
#include "platform/base/Win32Types.h"

class CWnd;

class CClipboardHistory {
public:
    static CClipboardHistory* GetInstance();
    static constexpr std::size_t kMaxItems = 30;

    // Takes the clipboard's text as the newest item (an empty or repeated text adds nothing), then passes
    // WM_DRAWCLIPBOARD on to the next viewer.
    void CaptureClipboard(CWnd* window);
    // Leaves the viewer chain and frees the items.
    void Release(CWnd* window);

    HWND m_hNextViewer = nullptr;
    std::deque<CString> m_items;

private:
    CClipboardHistory() = default;
};
