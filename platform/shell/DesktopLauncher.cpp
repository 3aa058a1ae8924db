// The desktop's own launcher: Qt's desktop services (xdg-open and the like) for documents, folders and web pages,
// and the file manager's freedesktop ShowItems call over the session bus to select a file in its folder.
#include "platform/shell/DesktopLauncher.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace {

// How long the file manager may take to answer before the folder is opened instead.
constexpr int kFileManagerTimeoutMs = 5000;

bool OpenFolder(const QString& folder) {
    const QFileInfo info(folder);
    if (!info.isDir())
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
}

class DesktopLauncher : public IDesktopLauncher {
public:
    bool OpenDocument(const std::wstring& path) override {
        const QString file = QString::fromStdWString(path);
        if (!QDir::isAbsolutePath(file) || !QFileInfo(file).isFile())
            return false;
        return QDesktopServices::openUrl(QUrl::fromLocalFile(file));
    }

    bool ShowInFolder(const std::wstring& path) override {
        const QString file = QString::fromStdWString(path);
        if (!QDir::isAbsolutePath(file))
            return false;
        const QFileInfo info(file);
        const QString folder = info.absolutePath();
        if (!info.exists())
            return OpenFolder(folder);
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            return OpenFolder(folder);
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
        call << QStringList{QUrl::fromLocalFile(info.absoluteFilePath()).toString()} << QString();
        // Asked without waiting: no file manager on the bus, or one that does not answer in time, opens the folder.
        // The application owns the watcher while the answer is out, so one still awaited at exit is freed too.
        auto* watcher =
            new QDBusPendingCallWatcher(bus.asyncCall(call, kFileManagerTimeoutMs), QCoreApplication::instance());
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [folder](QDBusPendingCallWatcher* finished) {
            if (finished->isError())
                OpenFolder(folder);
            finished->deleteLater();
        });
        return QFileInfo(folder).isDir();
    }

    bool OpenWebAddress(const std::wstring& address) override {
        const QUrl url(QString::fromStdWString(address), QUrl::StrictMode);
        const QString scheme = url.scheme().toLower();
        if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
            return false;
        return QDesktopServices::openUrl(url);
    }
};

DesktopLauncher& Desktop() {
    static DesktopLauncher desktop;
    return desktop;
}

IDesktopLauncher* g_launcher = nullptr;

}  // namespace

IDesktopLauncher& GetDesktopLauncher() {
    return g_launcher ? *g_launcher : Desktop();
}

IDesktopLauncher* SetDesktopLauncher(IDesktopLauncher* launcher) {
    IDesktopLauncher* previous = g_launcher;
    g_launcher = launcher;
    return previous;
}
