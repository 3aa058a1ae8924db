#include "platform/windows/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QString>

namespace {
bool g_open = false;
}  // namespace

BOOL OpenClipboard(HWND) {
    if (g_open || !QGuiApplication::clipboard())
        return FALSE;
    g_open = true;
    return TRUE;
}

BOOL EmptyClipboard() {
    if (!g_open)
        return FALSE;
    QGuiApplication::clipboard()->clear();
    return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
    if (!g_open || format != CF_UNICODETEXT || !data)
        return nullptr;
    const auto* text = static_cast<const wchar_t*>(GlobalLock(data));
    if (!text)
        return nullptr;
    const std::size_t capacity = GlobalSize(data) / sizeof(wchar_t);
    std::size_t length = 0;
    while (length < capacity && text[length] != 0)
        ++length;
    QGuiApplication::clipboard()->setText(QString::fromWCharArray(text, static_cast<qsizetype>(length)));
    GlobalUnlock(data);
    GlobalFree(data);
    return data;
}

BOOL CloseClipboard() {
    if (!g_open)
        return FALSE;
    g_open = false;
    return TRUE;
}
