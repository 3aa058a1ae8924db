#include "platform/shell/NotifyIcon.h"

#include <QIcon>
#include <QObject>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTimer>

#include <cwchar>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "platform/gdi/GdiInternal.h"
#include "platform/windows/Application.h"
#include "platform/windows/WinUser.h"

namespace {

// How often the program looks for a tray host that has come or gone; Qt has no signal for it.
constexpr int kHostPollMs = 5000;

struct Icon {
    platform::NotifyIconRecord record;
    std::unique_ptr<QSystemTrayIcon> tray;  // only while a real host runs
};

using Key = std::pair<HWND, UINT>;

struct Tray {
    std::map<Key, Icon> icons;
    std::optional<bool> testHost;
    bool lastHost = false;
    QTimer* poll = nullptr;
};

Tray& TheTray() {
    static Tray tray;
    return tray;
}

bool RealHost() {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

bool HostPresent() {
    Tray& t = TheTray();
    return t.testHost ? *t.testHost : RealHost();
}

std::wstring Field(const WCHAR* text, std::size_t size) {
    std::size_t n = 0;
    while (n < size && text[n])
        ++n;
    return std::wstring(text, n);
}

QIcon ToQIcon(HICON icon) {
    QImage image = platform::detail::IconImage(icon, 0, 0);
    return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
}

// The mouse messages a click on the icon stands for, in the order the desktop reports them.
void PostActivation(HWND hwnd, UINT id, QSystemTrayIcon::ActivationReason reason) {
    Tray& t = TheTray();
    auto it = t.icons.find({hwnd, id});
    if (it == t.icons.end() || it->second.record.callbackMessage == 0)
        return;
    const UINT message = it->second.record.callbackMessage;
    auto post = [&](UINT mouse) { ::PostMessageW(hwnd, message, id, static_cast<LPARAM>(mouse)); };
    switch (reason) {
        case QSystemTrayIcon::Context:
            post(WM_RBUTTONDOWN);
            post(WM_RBUTTONUP);
            break;
        case QSystemTrayIcon::DoubleClick:
            post(WM_LBUTTONDBLCLK);
            break;
        case QSystemTrayIcon::Trigger:
            post(WM_LBUTTONDOWN);
            post(WM_LBUTTONUP);
            break;
        case QSystemTrayIcon::MiddleClick:
            post(WM_MBUTTONDOWN);
            post(WM_MBUTTONUP);
            break;
        default:
            break;
    }
}

// Puts the record on the desktop's tray, when a real one runs.
void SyncTray(const Key& key, Icon& icon) {
    if (!RealHost() || TheTray().testHost) {
        icon.tray.reset();
        return;
    }
    if (!icon.tray) {
        icon.tray = std::make_unique<QSystemTrayIcon>();
        QObject::connect(icon.tray.get(), &QSystemTrayIcon::activated, [key](QSystemTrayIcon::ActivationReason reason) {
            PostActivation(key.first, key.second, reason);
        });
    }
    icon.tray->setIcon(ToQIcon(icon.record.icon));
    icon.tray->setToolTip(QString::fromStdWString(icon.record.tip));
    icon.tray->setVisible(!icon.record.hidden);
}

void HostChanged(bool present) {
    Tray& t = TheTray();
    t.lastHost = present;
    if (!present) {
        // The host took its icons with it.
        t.icons.clear();
        return;
    }
    ::PostMessageW(HWND_BROADCAST, ::RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
}

void WatchHost() {
    Tray& t = TheTray();
    if (t.poll || !platform::IsGuiThread())
        return;
    t.lastHost = HostPresent();
    t.poll = new QTimer();
    t.poll->setInterval(kHostPollMs);
    QObject::connect(t.poll, &QTimer::timeout, [] {
        Tray& tray = TheTray();
        if (tray.testHost)
            return;
        bool present = RealHost();
        if (present != tray.lastHost)
            HostChanged(present);
    });
    t.poll->start();
}

void ApplyFields(Icon& icon, const NOTIFYICONDATAW& data) {
    platform::NotifyIconRecord& r = icon.record;
    if (data.uFlags & NIF_MESSAGE)
        r.callbackMessage = data.uCallbackMessage;
    if (data.uFlags & NIF_ICON)
        r.icon = data.hIcon;
    if (data.uFlags & NIF_TIP)
        r.tip = Field(data.szTip, std::size(data.szTip));
    if ((data.uFlags & NIF_STATE) && (data.dwStateMask & NIS_HIDDEN))
        r.hidden = (data.dwState & NIS_HIDDEN) != 0;
}

void ShowBalloon(Icon& icon, const NOTIFYICONDATAW& data) {
    if (!(data.uFlags & NIF_INFO))
        return;
    std::wstring text = Field(data.szInfo, std::size(data.szInfo));
    if (text.empty())
        return;
    icon.record.balloonText = text;
    if (!icon.tray)
        return;
    QSystemTrayIcon::MessageIcon kind = QSystemTrayIcon::NoIcon;
    switch (data.dwInfoFlags & 0x0F) {
        case NIIF_INFO:
            kind = QSystemTrayIcon::Information;
            break;
        case NIIF_WARNING:
            kind = QSystemTrayIcon::Warning;
            break;
        case NIIF_ERROR:
            kind = QSystemTrayIcon::Critical;
            break;
        default:
            break;
    }
    icon.tray->showMessage(QString::fromStdWString(Field(data.szInfoTitle, std::size(data.szInfoTitle))),
                           QString::fromStdWString(text), kind, static_cast<int>(data.uTimeout));
}

}  // namespace

BOOL Shell_NotifyIconW(DWORD message, PNOTIFYICONDATAW data) {
    if (!data || data->cbSize != sizeof(NOTIFYICONDATAW) || !platform::IsGuiThread())
        return FALSE;
    WatchHost();
    Tray& t = TheTray();
    const Key key{data->hWnd, data->uID};
    auto it = t.icons.find(key);
    switch (message) {
        case NIM_ADD: {
            if (it != t.icons.end() || !data->hWnd || !::IsWindow(data->hWnd) || !HostPresent())
                return FALSE;
            Icon& icon = t.icons[key];
            ApplyFields(icon, *data);
            SyncTray(key, icon);
            ShowBalloon(icon, *data);
            return TRUE;
        }
        case NIM_MODIFY:
            if (it == t.icons.end())
                return FALSE;
            ApplyFields(it->second, *data);
            SyncTray(key, it->second);
            ShowBalloon(it->second, *data);
            return TRUE;
        case NIM_DELETE:
            if (it == t.icons.end())
                return FALSE;
            t.icons.erase(it);
            return TRUE;
        case NIM_SETFOCUS:
        case NIM_SETVERSION:
            return it != t.icons.end();
        default:
            return FALSE;
    }
}

UINT_PTR SHAppBarMessage(DWORD, PAPPBARDATA) {
    return 0;
}

namespace platform {

bool GetNotifyIcon(HWND hwnd, UINT id, NotifyIconRecord* record) {
    auto& icons = TheTray().icons;
    auto it = icons.find({hwnd, id});
    if (it == icons.end())
        return false;
    if (record)
        *record = it->second.record;
    return true;
}

bool IsTrayHostAvailable() {
    return HostPresent();
}

void SetTrayHostForTesting(bool present) {
    Tray& t = TheTray();
    const bool before = HostPresent();
    t.testHost = present;
    if (present != before)
        HostChanged(present);
    else
        t.lastHost = present;
}

}  // namespace platform
