/*
 * A second process finds the first through names alone: lock file and socket sit in one folder
 * under a hash of the instance name. Acquire takes the lock and, as holder, opens the local
 * server. SendNotice derives the same socket path and sends the line made by Encode; Serve checks
 * the peer, gathers the line, runs Decode, answers OK and calls the handler. The lock guards the
 * socket file, so the server is made after the lock is taken and closed before it is dropped.
 */
#include "platform/system/SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/base/TextFormat.h"

namespace platform {
namespace {

constexpr char kMagic[] = "VORBEL1";
constexpr qsizetype kMaxLine = 1024;
constexpr int kConnectionTimeoutMs = 5000;
constexpr std::size_t kMaxSocketPath = 100;  // sun_path holds 108 bytes

// A folder only this user can enter: a real directory (no link), owned by us, with no rights for others.
bool IsPrivateFolder(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

// Sixteen hex digits are the first 8 bytes of the digest, so the result is 23 characters for any
// name. RuntimeFolder's length check counts on this.
std::string HashedName(const std::wstring& name) {
    QByteArray digest = QCryptographicHash::hash(QString::fromStdWString(name).toUtf8(), QCryptographicHash::Sha256);
    return "vorbel-" + digest.toHex().left(16).toStdString();
}

std::string FolderOf() {
    return WideToUtf8(SingleInstance::RuntimeFolder());
}

// Code 5, parameter -1 and room "ab" become "VORBEL1 5 -1 6162" and a newline. Hex keeps spaces
// and newlines in a room id from being taken for the separators of the line.
QByteArray Encode(const SingleInstance::Notice& notice) {
    QByteArray room = QString::fromStdWString(notice.roomId.substr(0, SingleInstance::kMaxRoomIdLength)).toUtf8();
    return QByteArray(kMagic) + ' ' + QByteArray::number(static_cast<qulonglong>(notice.code)) + ' ' +
           QByteArray::number(static_cast<qlonglong>(notice.param)) + ' ' + room.toHex() + '\n';
}

bool Decode(const QByteArray& line, SingleInstance::Notice& notice) {
    QList<QByteArray> parts = line.trimmed().split(' ');
    if (parts.size() == 3)
        parts.append(QByteArray());  // an empty room id
    if (parts.size() != 4 || parts[0] != kMagic)
        return false;
    bool codeOk = false, paramOk = false;
    qulonglong code = parts[1].toULongLong(&codeOk);
    qlonglong param = parts[2].toLongLong(&paramOk);
    if (!codeOk || !paramOk)
        return false;
    // fromHex skips characters that are not hex digits, so bad input has to be refused before
    // decoding.
    for (char c : parts[3])
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    QString room = QString::fromUtf8(QByteArray::fromHex(parts[3]));
    if (static_cast<std::size_t>(room.size()) > SingleInstance::kMaxRoomIdLength)
        return false;
    for (QChar c : room)
        if (c.unicode() < 0x20)
            return false;
    notice.code = static_cast<WPARAM>(code);
    notice.param = static_cast<LPARAM>(param);
    notice.roomId = room.toStdWString();
    return true;
}

// The peer must be this user: the folder already keeps others out, and this makes sure of it.
bool PeerIsThisUser(QLocalSocket* socket) {
    struct ucred credentials {};
    socklen_t size = sizeof credentials;
    int fd = static_cast<int>(socket->socketDescriptor());
    return fd >= 0 && ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 &&
           credentials.uid == ::getuid();
}

}  // namespace

struct SingleInstance::Impl {
    std::wstring name;
    int lockFd = -1;
    QPointer<QLocalServer> server;
    std::shared_ptr<Handler> handler = std::make_shared<Handler>();
    // True while a notice handler runs: the server cannot be deleted under its own signal then.
    std::shared_ptr<bool> inHandler = std::make_shared<bool>(false);

    // Leaves server null when there is no application object, no folder or the listen fails.
    // Acquire still returns true then, but no notices arrive.
    void Listen() {
        if (!QCoreApplication::instance())
            return;
        const QString path = QString::fromStdWString(SocketPath(name));
        if (path.isEmpty())
            return;
        // Only the lock holder gets here, so a socket file left by a crashed instance can go.
        QLocalServer::removeServer(path);
        auto* s = new QLocalServer;
        s->setSocketOptions(QLocalServer::UserAccessOption);
        if (!s->listen(path)) {
            delete s;
            return;
        }
        // The connections share the handler object itself, so a function set later through
        // SetNoticeHandler reaches them too.
        std::shared_ptr<Handler> current = handler;
        std::shared_ptr<bool> busy = inHandler;
        QObject::connect(s, &QLocalServer::newConnection, s, [s, current, busy] {
            while (QLocalSocket* socket = s->nextPendingConnection())
                Serve(socket, current, busy);
        });
        server = s;
    }

    static void Serve(QLocalSocket* socket, std::shared_ptr<Handler> handler, std::shared_ptr<bool> busy) {
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!PeerIsThisUser(socket)) {
            socket->abort();
            socket->deleteLater();
            return;
        }
        // A peer that says nothing is cut off.
        QTimer::singleShot(kConnectionTimeoutMs, socket, [socket] { socket->abort(); });
        // A line can arrive in pieces, so its bytes gather here from one readyRead to the next.
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, buffer, handler, busy] {
            buffer->append(socket->readAll());
            qsizetype end = buffer->indexOf('\n');
            if (end < 0) {
                if (buffer->size() > kMaxLine)
                    socket->abort();
                return;
            }
            Notice notice;
            bool ok = end <= kMaxLine && Decode(buffer->left(end), notice);
            buffer->clear();
            if (!ok) {
                socket->abort();
                return;
            }
            // The answer goes out before the handler runs, so a slow handler does not use up the
            // sender's timeout. OK means the notice was read and decoded, not that it was acted
            // on.
            socket->write("OK\n");
            socket->flush();
            socket->disconnectFromServer();
            if (*handler)
                (*handler)(notice);
        });
    }
};

SingleInstance::SingleInstance(const std::wstring& name) : m_impl(std::make_unique<Impl>()) {
    m_impl->name = name;
}

SingleInstance::~SingleInstance() {
    Release();
}

std::wstring SingleInstance::RuntimeFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // The 30 covers what follows the folder: a slash, 23 characters of hashed name, ".sock" and
    // the terminating zero. A folder of 70 characters is the longest that passes.
    if (runtime && runtime[0] == '/' && IsPrivateFolder(runtime) && std::strlen(runtime) + 30 <= kMaxSocketPath)
        return Utf8ToWide(std::string(runtime)) + L"/";
    std::string own = "/tmp/vorbel-" + std::to_string(::getuid());
    // EEXIST is normal after a first run but says nothing about the owner or mode, so the folder
    // is checked below in both cases.
    if (::mkdir(own.c_str(), 0700) != 0 && errno != EEXIST)
        return std::wstring();
    if (!IsPrivateFolder(own))
        return std::wstring();  // someone else's folder, or a link: never use it
    return Utf8ToWide(own) + L"/";
}

std::wstring SingleInstance::SocketPath(const std::wstring& name) {
    std::string folder = FolderOf();
    if (folder.empty())
        return std::wstring();
    return Utf8ToWide(folder + HashedName(name) + ".sock");
}

bool SingleInstance::Acquire() {
    // flock treats a second descriptor as a rival even within one process, so without this test a
    // repeated call would fail against its own lock.
    if (m_impl->lockFd >= 0)
        return true;
    std::string folder = FolderOf();
    if (folder.empty())
        return false;
    std::string path = folder + HashedName(m_impl->name) + ".lock";
    // A child program that inherited the descriptor would keep the lock held after this process
    // ended; O_CLOEXEC prevents that.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    // Written after the lock is won, so an instance that loses does not wipe the holder's number.
    std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) == 0 && ::write(fd, pid.data(), pid.size()) < 0) {
        // The process id in the file is only for a person looking at it.
    }
    m_impl->lockFd = fd;
    m_impl->Listen();
    return true;
}

// The server goes first: closing it removes the socket file, and once the lock is dropped that
// path could already belong to the next holder. The lock file stays on disk, since deleting it
// would let two processes lock different files under one path.
void SingleInstance::Release() {
    if (m_impl->server) {
        m_impl->server->close();
        if (*m_impl->inHandler)
            m_impl->server->deleteLater();
        else
            delete m_impl->server.data();
    }
    if (m_impl->lockFd >= 0) {
        ::close(m_impl->lockFd);  // drops the lock
        m_impl->lockFd = -1;
    }
}

bool SingleInstance::IsHeld() const {
    return m_impl->lockFd >= 0;
}

void SingleInstance::SetNoticeHandler(Handler handler) {
    *m_impl->handler = std::move(handler);
}

// Blocks the calling thread in the socket's own waits. Only a failed connect is tried again; after
// that a failure ends the call, so a notice that may have arrived is not sent twice. A timeout of
// 0 returns false without an attempt.
bool SingleInstance::SendNotice(const std::wstring& name, const Notice& notice, int timeoutMs) {
    const QString path = QString::fromStdWString(SocketPath(name));
    if (path.isEmpty())
        return false;
    QDeadlineTimer deadline(timeoutMs);
    const QByteArray message = Encode(notice);
    // The running instance may still be starting: try again until the deadline.
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(path);
        // The floor of 1 ms covers a deadline that runs out between the loop's test and this call.
        if (!socket.waitForConnected(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())))) {
            QThread::msleep(50);
            continue;
        }
        socket.write(message);
        if (!socket.waitForBytesWritten(static_cast<int>(std::max<qint64>(1, deadline.remainingTime()))))
            return false;
        QByteArray reply;
        while (!reply.contains('\n') && !deadline.hasExpired()) {
            if (!socket.waitForReadyRead(static_cast<int>(std::max<qint64>(1, deadline.remainingTime()))))
                break;
            reply.append(socket.readAll());
        }
        return reply.startsWith("OK\n");
    }
    return false;
}

}  // namespace platform
