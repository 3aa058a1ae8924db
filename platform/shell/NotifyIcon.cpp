#include "platform/shell/NotifyIcon.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QFileInfo>
#include <QIcon>
#include <QObject>
#include <QPixmap>
#include <QPointer>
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
#include "platform/windows/X11Selection.h"

namespace {

// Tray hosts of the session bus register their icons through this watcher; it says whether a host (a panel's
// notification area) is there and announces each one that starts.
constexpr char kWatcherService[] = "org.kde.StatusNotifierWatcher";
constexpr char kWatcherPath[] = "/StatusNotifierWatcher";
constexpr char kWatcherInterface[] = "org.kde.StatusNotifierWatcher";
// The question is asynchronous, so a watcher that hangs holds nothing up; it only counts as having no host.
constexpr int kWatcherAnswerMs = 5000;

struct Icon {
    platform::NotifyIconRecord record;
    std::unique_ptr<QSystemTrayIcon> tray;  // only while a real host runs
};

using Key = std::pair<HWND, UINT>;

struct Tray {
    std::map<Key, Icon> icons;
    std::optional<bool> testHost;
    bool lastHost = false;
    bool watching = false;
    // The session bus's watcher last said it has a host. Questions are numbered so that an answer overtaken by a
    // later event (the watcher went, another question was asked) changes nothing.
    bool busHost = false;
    unsigned question = 0;
    QPointer<QObject> busWatch;  // the name watcher and the pending questions; goes with the application
};

Tray& TheTray() {
    static Tray tray;
    return tray;
}

// Never blocks on the bus: the bus side is what the watcher last told. The X11 tray is one round trip to the
// display, as every window operation is.
bool RealHost() {
    return TheTray().busHost || platform::detail::X11SelectionOwned("_NET_SYSTEM_TRAY_S0").value_or(false);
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

void RealHostMayHaveChanged() {
    Tray& t = TheTray();
    if (t.testHost)
        return;
    const bool present = RealHost();
    if (present != t.lastHost)
        HostChanged(present);
}

// Only a session the desktop started is used: an unset address must not make the bus library start a bus of its
// own.
bool SessionBusConfigured() {
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
}

// Asks the watcher whether a host has registered with it; the answer arrives later on the GUI thread.
void AskWatcher() {
    Tray& t = TheTray();
    if (!t.busWatch)
        return;
    QDBusMessage get =
        QDBusMessage::createMethodCall(QString::fromLatin1(kWatcherService), QString::fromLatin1(kWatcherPath),
                                       QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QString::fromLatin1(kWatcherInterface) << QStringLiteral("IsStatusNotifierHostRegistered");
    const unsigned asked = ++t.question;
    auto* answer =
        new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(get, kWatcherAnswerMs), t.busWatch);
    QObject::connect(answer, &QDBusPendingCallWatcher::finished, [asked](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        Tray& tray = TheTray();
        if (asked != tray.question)
            return;
        const QDBusPendingReply<QDBusVariant> reply = *call;
        tray.busHost = !reply.isError() && reply.value().variant().toBool();
        RealHostMayHaveChanged();
    });
}

// From the first icon call on, the tray host is followed through the session bus: the watcher's name coming and
// going, and a host registering with a watcher that runs already. Nothing here waits for the bus.
void WatchHost() {
    Tray& t = TheTray();
    // A test's stand-in host keeps the program off the session bus, which the test may want for itself.
    if (t.watching || t.testHost || !platform::IsGuiThread() || !QCoreApplication::instance())
        return;
    t.watching = true;
    t.lastHost = HostPresent();
    if (!SessionBusConfigured())
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    t.busWatch = new QObject(QCoreApplication::instance());
    auto* names = new QDBusServiceWatcher(QString::fromLatin1(kWatcherService), bus,
                                          QDBusServiceWatcher::WatchForOwnerChange, t.busWatch);
    QObject::connect(names, &QDBusServiceWatcher::serviceOwnerChanged,
                     [](const QString&, const QString&, const QString& newOwner) {
                         Tray& tray = TheTray();
                         ++tray.question;
                         tray.busHost = false;
                         RealHostMayHaveChanged();
                         if (!newOwner.isEmpty())
                             AskWatcher();
                     });
    // A bus signal can only reach a slot by name, and this library has no meta-object compiler: the watcher's
    // announcement restarts a zero-length timer whose time-out asks the question (several announcements, one question).
    auto* announced = new QTimer(t.busWatch);
    announced->setSingleShot(true);
    announced->setInterval(0);
    QObject::connect(announced, &QTimer::timeout, [] { AskWatcher(); });
    bus.connect(QString::fromLatin1(kWatcherService), QString::fromLatin1(kWatcherPath),
                QString::fromLatin1(kWatcherInterface), QStringLiteral("StatusNotifierHostRegistered"), announced,
                SLOT(start()));
    AskWatcher();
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

void UseRealTrayHostForTesting() {
    Tray& t = TheTray();
    t.testHost.reset();
    t.lastHost = RealHost();
    WatchHost();
}

}  // namespace platform
