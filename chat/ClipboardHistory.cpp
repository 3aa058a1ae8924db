#include "chat/ClipboardHistory.h"

#include <algorithm>

#include "chat/ChatMessages.h"
#include "chat/ClipboardDlg.h"
#include "chat/ClipboardWnd.h"
#include "platform/base/GlobalMemory.h"
#include "platform/base/Win32Constants.h"
#include "platform/gdi/Gdi.h"
#include "platform/windows/WinUser.h"
#include "platform/windows/Wnd.h"

namespace {

// A password manager marks the passwords it puts on the clipboard so that clipboard histories leave them out.
bool MarkedSecret() {
    return platform::ClipboardFormatData("x-kde-passwordManagerHint") == "secret";
}

CString ReadClipboardText() {
    HANDLE block = ::GetClipboardData(CF_UNICODETEXT);
    if (!block)
        return CString();
    const auto* text = static_cast<const wchar_t*>(::GlobalLock(block));
    if (!text)
        return CString();
    const std::size_t capacity = ::GlobalSize(block) / sizeof(wchar_t);
    std::size_t length = 0;
    while (length < capacity && text[length] != 0)
        ++length;
    CString copy(std::wstring(text, length).c_str());
    ::GlobalUnlock(block);
    return copy;
}

}  // namespace

CClipboardHistory* CClipboardHistory::GetInstance() {
    static CClipboardHistory instance;
    return &instance;
}

void CClipboardHistory::CaptureClipboard(CWnd* window) {
    const HWND owner = window ? window->GetSafeHwnd() : nullptr;
    // A picture copied in another program often comes with a text as well; the picture is what was copied.
    const bool picture = ::IsClipboardFormatAvailable(CF_BITMAP) != FALSE;
    const bool text = !picture && ::IsClipboardFormatAvailable(CF_UNICODETEXT) != FALSE;
    if ((picture || text) && !MarkedSecret() && ::OpenClipboard(owner)) {
        if (picture) {
            if (HBITMAP copy = DuplicateBitmap(static_cast<HBITMAP>(::GetClipboardData(CF_BITMAP))))
                AddPicture(copy);
        } else {
            AddText(ReadClipboardText());
        }
        ::CloseClipboard();
    }
    NotifyDialogs();
    PassOnChange(window);
}

void CClipboardHistory::PassOnChange(CWnd* window) {
    const HWND owner = window ? window->GetSafeHwnd() : nullptr;
    if (m_hNextViewer && ::IsWindow(m_hNextViewer) && m_hNextViewer != owner)
        ::SendMessageW(m_hNextViewer, WM_DRAWCLIPBOARD, 0, 0);
}

bool CClipboardHistory::ContainsText(const CString& text) const {
    return std::any_of(m_items.begin(), m_items.end(),
                       [&](const auto& item) { return item->kind == CF_UNICODETEXT && item->text == text; });
}

int CClipboardHistory::AddText(const CString& text) {
    CString trimmed = text;
    trimmed.Trim();
    if (trimmed.IsEmpty() || ContainsText(trimmed))
        return -1;
    auto item = std::make_unique<tagClipboardItem>();
    item->kind = CF_UNICODETEXT;
    item->text = trimmed;
    item->rowText = CClipboardWnd::MakeRowText(trimmed);
    item->tipText = CClipboardWnd::MakeTipText(trimmed);
    return AddItem(std::move(item));
}

int CClipboardHistory::AddPicture(HBITMAP bitmap) {
    if (!bitmap)
        return -1;
    auto item = std::make_unique<tagClipboardItem>();
    item->kind = CF_BITMAP;
    item->bitmap.Attach(bitmap);
    return AddItem(std::move(item));
}

int CClipboardHistory::AddItem(std::unique_ptr<tagClipboardItem> item) {
    const int id = item->id = m_nNextId++;
    m_items.push_back(std::move(item));
    if (m_items.size() > kMaxItems)
        m_items.erase(m_items.begin());
    return id;
}

const tagClipboardItem* CClipboardHistory::FindItem(int id) const {
    for (const auto& item : m_items)
        if (item->id == id)
            return item.get();
    return nullptr;
}

void CClipboardHistory::RemoveItem(int id) {
    const auto found = std::find_if(m_items.begin(), m_items.end(), [id](const auto& item) { return item->id == id; });
    if (found == m_items.end())
        return;
    m_items.erase(found);
    NotifyDialogs();
}

void CClipboardHistory::NotifyDialogs() {
    for (CClipboardDlg* dialog : m_dialogs)
        if (dialog && dialog->GetSafeHwnd())
            dialog->PostMessage(UWM_CLIPBOARD_CHANGED, 0, 0);
}

void CClipboardHistory::RegisterDialog(CClipboardDlg* dialog) {
    if (dialog && std::find(m_dialogs.begin(), m_dialogs.end(), dialog) == m_dialogs.end())
        m_dialogs.push_back(dialog);
}

void CClipboardHistory::UnregisterDialog(CClipboardDlg* dialog) {
    m_dialogs.erase(std::remove(m_dialogs.begin(), m_dialogs.end(), dialog), m_dialogs.end());
}

void CClipboardHistory::Clear() {
    m_items.clear();
    NotifyDialogs();
}

void CClipboardHistory::Release(CWnd* window) {
    if (window && window->GetSafeHwnd())
        ::ChangeClipboardChain(window->GetSafeHwnd(), m_hNextViewer);
    m_hNextViewer = nullptr;
    m_items.clear();
}

HBITMAP DuplicateBitmap(HBITMAP source) {
    BITMAP info{};
    if (!source || !::GetObjectW(source, sizeof info, &info) || info.bmWidth <= 0 || info.bmHeight <= 0)
        return nullptr;
    HBITMAP copy = ::CreateBitmap(info.bmWidth, info.bmHeight, info.bmPlanes, info.bmBitsPixel, nullptr);
    if (!copy)
        return nullptr;
    HDC from = ::CreateCompatibleDC(nullptr);
    HDC to = ::CreateCompatibleDC(nullptr);
    HGDIOBJ oldFrom = ::SelectObject(from, source);
    HGDIOBJ oldTo = ::SelectObject(to, copy);
    const BOOL copied = ::BitBlt(to, 0, 0, info.bmWidth, info.bmHeight, from, 0, 0, SRCCOPY);
    ::SelectObject(from, oldFrom);
    ::SelectObject(to, oldTo);
    ::DeleteDC(from);
    ::DeleteDC(to);
    if (!copied) {
        ::DeleteObject(copy);
        return nullptr;
    }
    return copy;
}
