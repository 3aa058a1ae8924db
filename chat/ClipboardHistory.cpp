#include "chat/ClipboardHistory.h"

#include "platform/base/Win32Constants.h"
#include "platform/windows/WinUser.h"
#include "platform/windows/Wnd.h"

CClipboardHistory* CClipboardHistory::GetInstance() {
    static CClipboardHistory instance;
    return &instance;
}

void CClipboardHistory::CaptureClipboard(CWnd* window) {
    // A picture copied in another program often comes with a text as well; the picture is what was copied.
    if (HBITMAP picture = platform::ClipboardBitmap())
        AddPicture(picture);
    else
        AddText(CString(platform::ClipboardText().c_str()));
    if (m_hNextViewer && ::IsWindow(m_hNextViewer) && (!window || m_hNextViewer != window->GetSafeHwnd()))
        ::SendMessageW(m_hNextViewer, WM_DRAWCLIPBOARD, 0, 0);
}

int CClipboardHistory::AddText(const CString& text) {
    if (text.IsEmpty())
        return -1;
    if (!m_items.empty() && m_items.front()->kind == CF_UNICODETEXT && m_items.front()->text == text)
        return -1;
    auto item = std::make_unique<tagClipboardItem>();
    item->kind = CF_UNICODETEXT;
    item->text = text;
    AddItem(std::move(item));
    return m_items.front()->id;
}

int CClipboardHistory::AddPicture(HBITMAP bitmap) {
    if (!bitmap)
        return -1;
    auto item = std::make_unique<tagClipboardItem>();
    item->kind = CF_BITMAP;
    item->bitmap.Attach(bitmap);
    AddItem(std::move(item));
    return m_items.front()->id;
}

void CClipboardHistory::AddItem(std::unique_ptr<tagClipboardItem> item) {
    item->id = m_nNextId++;
    m_items.push_front(std::move(item));
    if (m_items.size() > kMaxItems)
        m_items.pop_back();
}

const tagClipboardItem* CClipboardHistory::FindItem(int id) const {
    for (const auto& item : m_items)
        if (item->id == id)
            return item.get();
    return nullptr;
}

void CClipboardHistory::Release(CWnd* window) {
    if (window && window->GetSafeHwnd())
        ::ChangeClipboardChain(window->GetSafeHwnd(), m_hNextViewer);
    m_hNextViewer = nullptr;
    m_items.clear();
}
