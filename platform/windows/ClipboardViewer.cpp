// The clipboard viewer chain: the process keeps the head of the chain and sends it WM_DRAWCLIPBOARD whenever the
// desktop's clipboard changes; each viewer passes the message on to the next one it was given.
#include <QClipboard>
#include <QGuiApplication>
#include <QObject>

#include "platform/base/Win32Constants.h"
#include "platform/windows/Clipboard.h"
#include "platform/windows/WinUser.h"

namespace {

HWND g_head = nullptr;
bool g_watching = false;

void WatchClipboard() {
    if (g_watching) return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return;
    g_watching = true;
    QObject::connect(clipboard, &QClipboard::dataChanged, [] {
        if (g_head && IsWindow(g_head)) SendMessageW(g_head, WM_DRAWCLIPBOARD, 0, 0);
    });
}

}  // namespace

HWND SetClipboardViewer(HWND hwnd) {
    if (!hwnd || !IsWindow(hwnd)) return nullptr;
    WatchClipboard();
    HWND previous = g_head;
    g_head = hwnd;
    return previous;
}

BOOL ChangeClipboardChain(HWND remove, HWND next) {
    if (!remove) return FALSE;
    HWND head = g_head;
    if (head == remove) {
        g_head = next;
        return TRUE;
    }
    if (head && IsWindow(head))
        SendMessageW(head, WM_CHANGECBCHAIN, reinterpret_cast<WPARAM>(remove), reinterpret_cast<LPARAM>(next));
    return TRUE;
}

namespace platform {
std::wstring ClipboardText() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->text().toStdWString() : std::wstring();
}
}  // namespace platform
