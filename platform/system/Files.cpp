/*
 * Maps desktop file calls to POSIX calls and reduces the outcome to TRUE or FALSE, a number or an
 * attribute mask. Paths are converted by NativePath, where null becomes an empty text that then
 * counts as failure. A move tries link or rename first and falls back to CopyBytes only between
 * file systems. New file names are claimed with link or O_EXCL where possible, so that the check
 * and the creation are one step.
 */
#include "platform/system/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cwchar>
#include <cstdio>
#include <string>

#include "platform/base/TextFormat.h"

namespace {

std::string NativePath(LPCWSTR path) {
    return path ? platform::WideToUtf8(std::wstring(path)) : std::string();
}

// Copies through a temporary file beside the target, so a reader never sees half a file.
bool CopyBytes(const std::string& from, const std::string& to, bool failIfExists) {
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    struct stat st {};
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(in);
        return false;
    }
    // The same folder normally means the same file system, which link and rename both need.
    std::string temp = to + ".copying";
    int out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, st.st_mode & 0777);
    if (out < 0) {
        ::close(in);
        return false;
    }
    bool ok = true;
    char buffer[64 * 1024];
    for (;;) {
        ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            ok = false;
        if (n <= 0)
            break;
        for (ssize_t done = 0; done < n;) {
            ssize_t w = ::write(out, buffer + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0) {
                ok = false;
                break;
            }
            done += w;
        }
        if (!ok)
            break;
    }
    ::close(in);
    // Some file systems report a failed write only at close, so the target is not put in place
    // before this succeeds.
    if (::close(out) != 0)
        ok = false;
    if (ok) {
        if (failIfExists) {
            // link() fails when the target exists, which makes the check and the creation one step.
            ok = ::link(temp.c_str(), to.c_str()) == 0;
            ::unlink(temp.c_str());
        } else {
            ok = ::rename(temp.c_str(), to.c_str()) == 0;
        }
    }
    if (!ok)
        ::unlink(temp.c_str());
    return ok;
}

}  // namespace

BOOL PathFileExistsW(LPCWSTR path) {
    if (!path || !*path)
        return FALSE;
    // access follows links, so a link whose target is gone counts as missing.
    return ::access(NativePath(path).c_str(), F_OK) == 0 ? TRUE : FALSE;
}

BOOL DeleteFileW(LPCWSTR path) {
    std::string native = NativePath(path);
    struct stat st {};
    // lstat looks at a link itself, so a link to a folder is removed as a file.
    if (native.empty() || ::lstat(native.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return FALSE;
    return ::unlink(native.c_str()) == 0 ? TRUE : FALSE;
}

namespace {

// Flushes a file or folder to the disk; false when it cannot be opened or flushed.
bool SyncPath(const std::string& path, bool folder) {
    const int fd = ::open(path.c_str(), (folder ? O_RDONLY | O_DIRECTORY : O_RDONLY) | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// "/x/a" gives "/x", "/a" gives "/" and "a" gives ".".
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

BOOL MoveFileExW(LPCWSTR from, LPCWSTR to, DWORD flags) {
    std::string source = NativePath(from), target = NativePath(to);
    if (source.empty() || target.empty())
        return FALSE;
    struct stat st {};
    if (::lstat(source.c_str(), &st) != 0)
        return FALSE;
    if (!(flags & MOVEFILE_REPLACE_EXISTING)) {
        // Without replacing, an existing target is an error; link+unlink does this atomically for files.
        if (S_ISREG(st.st_mode)) {
            // The file has both names for a moment; if removing the old one fails, both stay and
            // the result is FALSE.
            if (::link(source.c_str(), target.c_str()) == 0)
                return ::unlink(source.c_str()) == 0 ? TRUE : FALSE;
            // These errors mean a hard link is not possible here, so the move goes on to rename;
            // others, such as EEXIST, end it.
            if (errno != EXDEV && errno != EPERM && errno != EMLINK)
                return FALSE;
        }
        if (::access(target.c_str(), F_OK) == 0)
            return FALSE;
    } else {
        // rename would let a folder replace an empty folder, so a folder as target is refused
        // beforehand.
        struct stat tt {};
        if (::stat(target.c_str(), &tt) == 0 && S_ISDIR(tt.st_mode))
            return FALSE;
    }
    // The bytes are flushed before the rename, so that the new name does not reach the disk ahead
    // of the content.
    if ((flags & MOVEFILE_WRITE_THROUGH) && S_ISREG(st.st_mode) && !SyncPath(source, false))
        return FALSE;
    if (::rename(source.c_str(), target.c_str()) == 0) {
        // The new name is an entry in the target's folder, which needs its own flush.
        if (flags & MOVEFILE_WRITE_THROUGH)
            SyncPath(FolderOf(target), true);
        return TRUE;
    }
    // EXDEV means the two paths lie on different file systems, where rename cannot work; folders
    // are not copied.
    if (errno == EXDEV && (flags & MOVEFILE_COPY_ALLOWED) && S_ISREG(st.st_mode)) {
        if (!CopyBytes(source, target, !(flags & MOVEFILE_REPLACE_EXISTING)))
            return FALSE;
        return ::unlink(source.c_str()) == 0 ? TRUE : FALSE;
    }
    return FALSE;
}

BOOL MoveFileW(LPCWSTR from, LPCWSTR to) {
    return MoveFileExW(from, to, MOVEFILE_COPY_ALLOWED);
}

BOOL CopyFileW(LPCWSTR from, LPCWSTR to, BOOL failIfExists) {
    std::string source = NativePath(from), target = NativePath(to);
    if (source.empty() || target.empty())
        return FALSE;
    // Spares a full copy when the target is already there; the link in CopyBytes catches one that
    // appears meanwhile.
    if (failIfExists && ::access(target.c_str(), F_OK) == 0)
        return FALSE;
    return CopyBytes(source, target, failIfExists != FALSE) ? TRUE : FALSE;
}

DWORD GetFileAttributesW(LPCWSTR path) {
    std::string native = NativePath(path);
    struct stat st {};
    if (native.empty() || ::stat(native.c_str(), &st) != 0)
        return INVALID_FILE_ATTRIBUTES;
    DWORD attributes = 0;
    if (S_ISDIR(st.st_mode))
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    if (::access(native.c_str(), W_OK) != 0)
        attributes |= FILE_ATTRIBUTE_READONLY;
    std::size_t slash = native.find_last_of('/');
    std::string name = slash == std::string::npos ? native : native.substr(slash + 1);
    // "/home/.cache" gives the name ".cache" and is hidden; "." and ".." are not.
    if (name.size() > 1 && name[0] == '.' && name != "..")
        attributes |= FILE_ATTRIBUTE_HIDDEN;
    if (attributes == 0)
        attributes = FILE_ATTRIBUTE_NORMAL;
    return attributes;
}

BOOL CreateDirectoryW(LPCWSTR path, void*) {
    std::string native = NativePath(path);
    if (native.empty())
        return FALSE;
    return ::mkdir(native.c_str(), 0700) == 0 ? TRUE : FALSE;
}

BOOL RemoveDirectoryW(LPCWSTR path) {
    std::string native = NativePath(path);
    if (native.empty())
        return FALSE;
    return ::rmdir(native.c_str()) == 0 ? TRUE : FALSE;
}

UINT GetTempFileNameW(LPCWSTR pathName, LPCWSTR prefix, UINT unique, LPWSTR tempFileName) {
    if (!pathName || !tempFileName)
        return 0;
    tempFileName[0] = L'\0';
    std::wstring folder(pathName);
    if (!folder.empty() && folder.back() != L'/')
        folder += L'/';
    const std::wstring start = folder + std::wstring(prefix ? prefix : L"").substr(0, 3);
    auto compose = [&](UINT number) {
        wchar_t digits[8];
        // Keeps the low 16 bits: 0x1A gives "001A", which fits the 8 places with its terminator.
        std::swprintf(digits, 8, L"%04X", number & 0xFFFF);
        return start + digits + L".tmp";
    };
    auto hand = [&](const std::wstring& path) {
        // MAX_PATH counts the terminator, so the path itself may have at most MAX_PATH - 1
        // characters.
        if (path.size() >= MAX_PATH)
            return false;
        path.copy(tempFileName, path.size());
        tempFileName[path.size()] = L'\0';
        return true;
    };
    if (unique != 0)
        return hand(compose(unique)) ? unique : 0;
    // Starting from a number that differs between processes and calls keeps the probing short.
    static std::atomic<unsigned> counter{static_cast<unsigned>(::getpid())};
    for (int attempt = 0; attempt < 0x10000; ++attempt) {
        const UINT number = (++counter) & 0xFFFF;
        // 0 is the failure result, so it cannot serve as a file's number.
        if (number == 0)
            continue;
        const std::wstring path = compose(number);
        // Tested before the file is made, so no file is left behind whose name the caller never
        // gets.
        if (path.size() >= MAX_PATH)
            return 0;
        const int fd = ::open(NativePath(path.c_str()).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return hand(path) ? number : 0;
        }
        // Only a taken name is worth another number; a missing or read-only folder would fail each
        // time.
        if (errno != EEXIST)
            return 0;
    }
    return 0;
}
