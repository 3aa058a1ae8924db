/*
 * Starts a detached program and swaps or checks whole folders, through QProcess and direct system
 * calls. The functions share no state; the two for folders both drop trailing slashes first, and a
 * caller can ask CanReplaceFolder before it tries ExchangeFolders.
 */
#include "platform/system/ProgramStart.h"

#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/base/TextFormat.h"

namespace platform {

namespace {

// The size test keeps "/" itself from becoming empty.
std::string WithoutTrailingSlash(const std::wstring& path) {
    std::string text = WideToUtf8(path);
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

}  // namespace

bool StartProgram(const std::wstring& program, const std::vector<std::wstring>& arguments) {
    const QString path = QString::fromStdWString(program);
    const QFileInfo info(path);
    // An absolute path is required, so the search path is never consulted.
    if (!info.isAbsolute() || !info.isFile() || !info.isExecutable())
        return false;
    QStringList list;
    for (const std::wstring& argument : arguments)
        list << QString::fromStdWString(argument);
    return QProcess::startDetached(path, list, info.absolutePath());
}

bool ExchangeFolders(const std::wstring& first, const std::wstring& second) {
    const std::string a = WithoutTrailingSlash(first), b = WithoutTrailingSlash(second);
    // The C library of the oldest supported systems has no wrapper for the exchanging rename.
    return ::syscall(SYS_renameat2, AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0;
}

bool CanReplaceFolder(const std::wstring& folder) {
    const std::string path = WithoutTrailingSlash(folder);
    const std::size_t slash = path.find_last_of('/');
    if (path.empty() || slash == std::string::npos)
        return false;
    // For "/opt/app" the last slash is at 4 and the parent is "/opt"; for "/app" it is at 0 and
    // the parent is "/". A trailing slash would make the folder its own parent.
    const std::string parent = slash == 0 ? std::string("/") : path.substr(0, slash);
    // A folder another user owns is someone else's installation (a system package), even for the superuser.
    struct stat info {};
    // The parent must be writable as well, because a rename changes the entries of the folder that
    // holds the name.
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
           ::access(path.c_str(), W_OK) == 0 && ::access(parent.c_str(), W_OK) == 0;
}

}  // namespace platform
