/*
 * Checks which paths and addresses the launcher hands to the desktop, and how it shows a file in
 * its folder. URL handlers inside the process catch what would be opened, so no real program
 * starts. The file manager case needs a session bus of its own: the last test starts a private
 * dbus-daemon and runs the helper test as a second process on it, first without a file manager and
 * then with a fake one. Environment variables tell the helper which file to show and which outcome
 * to expect.
 */
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDesktopServices>
#include <QProcess>
#include <QStringList>
#include <QTextBrowser>
#include <QUrl>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/shell/DesktopLauncher.h"
#include "tests/support/HelperProcess.h"
#include "tests/support/TempHome.h"
#include "tests/support/WindowTesting.h"

namespace {

namespace fs = std::filesystem;
using testing_support::WaitFor;

// Catches the addresses the desktop would be asked to open, for every scheme a faulty check could let through.
class OpenedUrls {
public:
    // QDesktopServices calls the named member on the receiver for each registered scheme. Here
    // that member is the browser's own anchorClicked signal, and the connected lambda turns it
    // into an entry in urls.
    OpenedUrls() {
        QObject::connect(&m_receiver, &QTextBrowser::anchorClicked, [this](const QUrl& url) { urls.push_back(url); });
        for (const char* scheme : kSchemes)
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &m_receiver, "anchorClicked");
    }
    // The handlers are registered for the whole process and point at m_receiver, so they have to
    // go before it is destroyed.
    ~OpenedUrls() {
        for (const char* scheme : kSchemes)
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    std::vector<QUrl> urls;

private:
    static constexpr const char* kSchemes[] = {"http", "https", "file", "ftp", "javascript"};
    QTextBrowser m_receiver;
};

// QString::fromStdString reads the bytes as UTF-8, which keeps the Korean file names intact.
std::wstring Wide(const fs::path& path) {
    return QString::fromStdString(path.string()).toStdWString();
}

QUrl FileUrl(const fs::path& path) {
    return QUrl::fromLocalFile(QString::fromStdString(path.string()));
}

TEST(DesktopLauncher, OpensDocumentsFoldersAndWebPagesOnly) {
    TempHome home;
    OpenedUrls opened;
    // The space and the Korean letters make the path depend on correct conversion to a URL and
    // back.
    const fs::path document = home.Root() / "사진 1.jpg";
    std::ofstream(document) << "x";
    IDesktopLauncher& desktop = GetDesktopLauncher();

    EXPECT_TRUE(desktop.OpenDocument(Wide(document)));
    EXPECT_FALSE(desktop.OpenDocument(Wide(home.Root()))) << "a folder is no document";
    EXPECT_FALSE(desktop.OpenDocument(Wide(home.Root() / "missing.pdf")));
    EXPECT_FALSE(desktop.OpenDocument(L"relative.txt"));
    EXPECT_TRUE(desktop.OpenWebAddress(L"https://example.com/a"));
    EXPECT_FALSE(desktop.OpenWebAddress(L"ftp://example.com/"));
    EXPECT_FALSE(desktop.OpenWebAddress(L"javascript:alert(1)"));
    // A file that is gone shows its folder; a folder that is gone shows nothing.
    EXPECT_TRUE(desktop.ShowInFolder(Wide(home.Root() / "gone.txt")));
    EXPECT_FALSE(desktop.ShowInFolder(Wide(home.Root() / "no" / "gone.txt")));
    const std::vector<QUrl> expected = {FileUrl(document), QUrl(QStringLiteral("https://example.com/a")),
                                        FileUrl(home.Root())};
    // Comparing the whole list also proves that the refused requests opened nothing: only the
    // document, the web page and the folder of the missing file appear, in call order.
    EXPECT_EQ(opened.urls, expected);
}

// The file manager's side of the bus: records every ShowItems call and answers it.
class FakeFileManager : public QDBusVirtualObject {
public:
    explicit FakeFileManager(QDBusConnection bus) : m_bus(bus) {}
    QString introspect(const QString&) const override { return {}; }
    // Returning false marks the message as unhandled, so QtDBus answers the caller with an error.
    // A virtual object gets no automatic reply, so ShowItems is answered by hand.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.member() != QLatin1String("ShowItems"))
            return false;
        calls.push_back(message.arguments());
        connection.send(message.createReply());
        return true;
    }
    std::vector<QVariantList> calls;

private:
    QDBusConnection m_bus;
};

// Runs only as the second process of the test below, on its private bus: shows the file named by the test and, when
// no file manager is on the bus, expects its folder to open.
TEST(DesktopLauncherHelper, ShowsTheFile) {
    // An ordinary run of the whole test program reaches this test too, where there is neither a
    // private bus nor a file to show.
    if (qEnvironmentVariableIsEmpty("VORBEL_LAUNCHER_BUS_CHILD"))
        GTEST_SKIP() << "runs only as the second process of DesktopLauncher.ShowsTheFileSelected...";
    OpenedUrls opened;
    const QString file = qEnvironmentVariable("VORBEL_LAUNCHER_FILE");
    EXPECT_TRUE(GetDesktopLauncher().ShowInFolder(file.toStdWString()));
    if (qEnvironmentVariableIsSet("VORBEL_LAUNCHER_EXPECT_FOLDER")) {
        // The folder opens only after the bus has answered with an error, so the request is not
        // expected to be in urls as soon as ShowInFolder returns.
        ASSERT_TRUE(WaitFor([&] { return !opened.urls.empty(); }, 10000)) << "the folder did not open";
        EXPECT_EQ(opened.urls.front(), QUrl::fromLocalFile(qEnvironmentVariable("VORBEL_LAUNCHER_EXPECT_FOLDER")));
        return;
    }
    // The bus handles a connection's messages in order: once it answers, the call above has reached it.
    const QDBusMessage answer = QDBusConnection::sessionBus().call(
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                       QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId")),
        QDBus::Block, 60000);
    EXPECT_EQ(answer.type(), QDBusMessage::ReplyMessage);
}

TEST(DesktopLauncher, ShowsTheFileSelectedThroughTheFileManagerOrElseItsFolder) {
    TempHome home;
    const fs::path file = home.Root() / "받은 파일.pdf";
    std::ofstream(file) << "x";
    QProcess daemon;
    // With --nofork the daemon stays the direct child of this process, so the kill at the end
    // reaches it. It prints its address on standard output, where the lines below read it.
    daemon.start(QStringLiteral("dbus-daemon"),
                 {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    ASSERT_TRUE(daemon.waitForStarted(60000));
    // Also stops waiting when the daemon exits early; the address is then empty and the check
    // below reports it.
    ASSERT_TRUE(WaitFor([&] { return daemon.canReadLine() || daemon.state() != QProcess::Running; }, 10000));
    const QString address = QString::fromUtf8(daemon.readLine()).trimmed();
    ASSERT_FALSE(address.isEmpty()) << "dbus-daemon did not start";
    qputenv("VORBEL_LAUNCHER_FILE", QByteArray::fromStdString(file.string()));

    // No file manager on the bus: its error answer opens the folder.
    qputenv("VORBEL_LAUNCHER_EXPECT_FOLDER", QByteArray::fromStdString(home.Root().string()));
    EXPECT_EQ(testing_support::RunHelperOnBus(address, QStringLiteral("VORBEL_LAUNCHER_BUS_CHILD"),
                                              QStringLiteral("DesktopLauncherHelper.ShowsTheFile")),
              "");
    // Cleared so that the second helper run takes the other branch and does not wait for a folder
    // to open.
    qunsetenv("VORBEL_LAUNCHER_EXPECT_FOLDER");

    {
        QDBusConnection bus = QDBusConnection::connectToBus(address, QStringLiteral("fake-file-manager"));
        ASSERT_TRUE(bus.isConnected());
        FakeFileManager manager(bus);
        ASSERT_TRUE(bus.registerVirtualObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager));
        // The object is registered before the name, so a caller that finds the service also finds
        // something to answer it.
        ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.FileManager1")));
        EXPECT_EQ(testing_support::RunHelperOnBus(address, QStringLiteral("VORBEL_LAUNCHER_BUS_CHILD"),
                                                  QStringLiteral("DesktopLauncherHelper.ShowsTheFile")),
                  "");
        // The call arrives through this process's event loop, so it may still be on its way when
        // the helper has finished.
        ASSERT_TRUE(WaitFor([&] { return !manager.calls.empty(); }, 10000));
        ASSERT_EQ(manager.calls.size(), 1u);
        // ShowItems takes a list of file URIs and a startup id; the launcher is expected to send
        // one URI and an empty id.
        ASSERT_EQ(manager.calls[0].size(), 2);
        EXPECT_EQ(manager.calls[0][0].toStringList(), QStringList{FileUrl(file).toString()});
        EXPECT_EQ(manager.calls[0][1].toString(), QString());
        // The manager is a local of this block, so the bus must let go of it before the block
        // ends.
        bus.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
    }
    // Qt keeps a named connection open until it is disconnected by name, even after the local
    // copies are gone.
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-file-manager"));
    qunsetenv("VORBEL_LAUNCHER_FILE");
    daemon.kill();
    daemon.waitForFinished(60000);
}

}  // namespace
