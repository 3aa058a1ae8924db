#include "chat/ClipboardHistory.h"

#include "platform/base/Win32Constants.h"
#include "platform/windows/Clipboard.h"
#include "platform/windows/WinUser.h"
#include "platform/windows/Wnd.h"

CClipboardHistory* CClipboardHistory::GetInstance() {
    static CClipboardHistory instance;
    return &instance;
}

void CClipboardHistory::CaptureClipboard(CWnd* window) {
    CString text = platform::ClipboardText().c_str();
    if (!text.IsEmpty() && (m_items.empty() || m_items.front() != text)) {
        m_items.push_front(text);
        if (m_items.size() > kMaxItems) m_items.pop_back();
    }
    if (m_hNextViewer && ::IsWindow(m_hNextViewer) && (!window || m_hNextViewer != window->GetSafeHwnd()))
        ::SendMessageW(m_hNextViewer, WM_DRAWCLIPBOARD, 0, 0);
}

void CClipboardHistory::Release(CWnd* window) {
    if (window && window->GetSafeHwnd()) ::ChangeClipboardChain(window->GetSafeHwnd(), m_hNextViewer);
    m_hNextViewer = nullptr;
    m_items.clear();
}
