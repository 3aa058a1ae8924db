/*
 * Reads and clears the execute bits through POSIX mode calls; each function converts the wide path
 * to UTF-8 first and answers false when the file's status cannot be read.
 */
#include "platform/system/ExecutePermission.h"

#include <QString>

#include <sys/stat.h>

#include <string>

namespace {

std::string Utf8(const std::wstring& path) {
    return QString::fromStdWString(path).toStdString();
}

}  // namespace

bool HasExecutePermission(const std::wstring& path) {
    struct stat info {};
    return ::stat(Utf8(path).c_str(), &info) == 0 && (info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
}

bool RemoveExecutePermission(const std::wstring& path) {
    const std::string name = Utf8(path);
    struct stat info {};
    // lstat describes a link itself, so a link fails the regular-file test.
    if (::lstat(name.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    const mode_t kExecute = S_IXUSR | S_IXGRP | S_IXOTH;
    if ((info.st_mode & kExecute) == 0)
        return true;
    // Keeps the other permission bits and drops the file type: 0755 becomes 0644.
    return ::chmod(name.c_str(), info.st_mode & 07777 & ~kExecute) == 0;
}
