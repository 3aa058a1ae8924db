/*
 * Carries Unicode text between global memory blocks and the toolkit's clipboard, and hands out its
 * picture as a bitmap. One process-wide flag, set by OpenClipboard and cleared by CloseClipboard,
 * gates emptying, setting and getting; asking whether a format is available works without it. What
 * GetClipboardData returns stays owned here and is released at the latest on closing, so callers
 * copy what they want to keep.
 */
#include "platform/windows/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QString>

#include <algorithm>
#include <string>

#include "platform/gdi/Gdi.h"

namespace {
bool g_open = false;
HGLOBAL g_readBlock = nullptr;   // the text GetClipboardData handed out; freed when the clipboard closes
HBITMAP g_readBitmap = nullptr;  // the picture GetClipboardData handed out; deleted when the clipboard closes

void FreeReadBlock() {
    if (g_readBlock)
        GlobalFree(g_readBlock);
    g_readBlock = nullptr;
    if (g_readBitmap)
        ::DeleteObject(g_readBitmap);
    g_readBitmap = nullptr;
}
}  // namespace

BOOL OpenClipboard(HWND) {
    // The flag records no owner, so a second open fails even for the window that already holds it.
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
    // The scan stops at the block's size, so text without a closing zero is taken whole and never
    // read past its end.
    while (length < capacity && text[length] != 0)
        ++length;
    QGuiApplication::clipboard()->setText(QString::fromWCharArray(text, static_cast<qsizetype>(length)));
    GlobalUnlock(data);
    // Ownership passes only on this path; after a null return the block is still the caller's to
    // free.
    GlobalFree(data);
    return data;
}

HANDLE GetClipboardData(UINT format) {
    if (!g_open || !IsClipboardFormatAvailable(format))
        return nullptr;
    if (format == CF_BITMAP) {
        // A repeated request invalidates the bitmap handed out before, but leaves a text block
        // alone.
        if (g_readBitmap)
            ::DeleteObject(g_readBitmap);
        g_readBitmap = platform::ClipboardBitmap();
        return g_readBitmap;
    }
    const std::wstring text = QGuiApplication::clipboard()->text().toStdWString();
    // This drops the earlier bitmap as well as the earlier text, so a handle from either request
    // is dead after this one.
    FreeReadBlock();
    // One unit more than the text for the closing zero: "abc" takes four.
    g_readBlock = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    auto* block = static_cast<wchar_t*>(GlobalLock(g_readBlock));
    if (!block) {
        FreeReadBlock();
        return nullptr;
    }
    std::copy(text.begin(), text.end(), block);
    block[text.size()] = 0;
    GlobalUnlock(g_readBlock);
    return g_readBlock;
}

BOOL IsClipboardFormatAvailable(UINT format) {
    const QMimeData* data = QGuiApplication::clipboard() ? QGuiApplication::clipboard()->mimeData() : nullptr;
    if (!data)
        return FALSE;
    if (format == CF_BITMAP)
        return data->hasImage() ? TRUE : FALSE;
    return format == CF_UNICODETEXT && data->hasText() ? TRUE : FALSE;
}

namespace platform {
std::string ClipboardFormatData(const std::string& mimeType) {
    const QMimeData* data = QGuiApplication::clipboard() ? QGuiApplication::clipboard()->mimeData() : nullptr;
    const QString type = QString::fromStdString(mimeType);
    if (!data || !data->hasFormat(type))
        return {};
    const QByteArray bytes = data->data(type);
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}
}  // namespace platform

BOOL CloseClipboard() {
    if (!g_open)
        return FALSE;
    FreeReadBlock();
    // The flag falls before the notice, because ClipboardClosed queues nothing for the viewers
    // while the clipboard still counts as open.
    g_open = false;
    platform::detail::ClipboardClosed();
    return TRUE;
}

namespace platform::detail {
bool ClipboardIsOpen() {
    return g_open;
}
}  // namespace platform::detail
