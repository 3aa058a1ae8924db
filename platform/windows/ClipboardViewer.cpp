// The clipboard viewer chain: the process keeps the head of the chain and sends it WM_DRAWCLIPBOARD whenever the
// desktop's clipboard changes; each viewer passes the message on to the next one it was given.
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QObject>
#include <QTimer>

#include "platform/base/Win32Constants.h"
#include "platform/gdi/Gdi.h"
#include "platform/windows/Clipboard.h"
#include "platform/windows/WinUser.h"

namespace {

HWND g_head = nullptr;
bool g_watching = false;
bool g_changed = false;  // a change the viewers have not heard of yet
bool g_queued = false;   // the notice of it waits in the event loop

void NotifyViewers();

// The toolkit reports a change the program itself makes at once, from inside the call that made it: while the
// copying window still holds the clipboard open, so a viewer could not open it to read what was copied. The viewers
// hear of a change from the event loop, once the clipboard is closed, several changes in a row as one.
void QueueNotice() {
    if (!g_changed || g_queued || platform::detail::ClipboardIsOpen())
        return;
    g_queued = true;
    QTimer::singleShot(0, QGuiApplication::instance(), NotifyViewers);
}

void NotifyViewers() {
    g_queued = false;
    if (!g_changed || platform::detail::ClipboardIsOpen())
        return;
    g_changed = false;
    if (g_head && IsWindow(g_head))
        SendMessageW(g_head, WM_DRAWCLIPBOARD, 0, 0);
}

void WatchClipboard() {
    if (g_watching)
        return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return;
    g_watching = true;
    QObject::connect(clipboard, &QClipboard::dataChanged, [] {
        g_changed = true;
        QueueNotice();
    });
}

}  // namespace

HWND SetClipboardViewer(HWND hwnd) {
    if (!hwnd || !IsWindow(hwnd))
        return nullptr;
    WatchClipboard();
    HWND previous = g_head;
    g_head = hwnd;
    return previous;
}

BOOL ChangeClipboardChain(HWND remove, HWND next) {
    if (!remove)
        return FALSE;
    HWND head = g_head;
    if (head == remove) {
        g_head = next;
        return TRUE;
    }
    if (head && IsWindow(head))
        SendMessageW(head, WM_CHANGECBCHAIN, reinterpret_cast<WPARAM>(remove), reinterpret_cast<LPARAM>(next));
    return TRUE;
}

namespace platform::detail {
void ClipboardClosed() {
    QueueNotice();
}
}  // namespace platform::detail

namespace platform {
std::wstring ClipboardText() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->text().toStdWString() : std::wstring();
}

HBITMAP ClipboardBitmap() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return nullptr;
    const QImage copied = clipboard->image();
    // Another program decides the picture's size: one beyond any screen's is not copied again.
    constexpr long long kMaxPixels = 64LL * 1024 * 1024;
    if (copied.isNull() || static_cast<long long>(copied.width()) * copied.height() > kMaxPixels)
        return nullptr;
    const QImage picture = copied.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull())
        return nullptr;
    // Rows of a 32-bit image are whole pixels apart, so the image's rows are the bitmap's bits as they stand.
    return ::CreateBitmap(picture.width(), picture.height(), 1, 32, picture.constBits());
}
}  // namespace platform
