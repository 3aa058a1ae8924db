/*
 * Works out folder paths from environment variables, the password database, Qt's standard
 * locations and the link to the running executable, and offers them again through functions with
 * Win32 signatures. The platform functions build on each other: install folders start from the
 * install root, and the XDG folders fall back to the home folder. Names are joined by plain
 * concatenation, which relies on the left part already ending in a slash. The Win32-style
 * functions turn the results into caller buffers, lengths and error codes. The install root
 * override is shared state, guarded by a mutex.
 */
#include "platform/system/Folders.h"

#include <limits.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QStandardPaths>
#include <QString>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <mutex>

#include "platform/base/Win32Constants.h"
#include "platform/base/TextFormat.h"

namespace platform {
namespace {

std::mutex g_rootLock;
std::wstring g_installRoot;  // guarded by g_rootLock

// Empty stays empty instead of becoming "/", which lets SetInstallRoot clear the override with an
// empty text rather than point it at the file system root.
std::wstring WithSlash(std::wstring folder) {
    if (!folder.empty() && folder.back() != L'/')
        folder.push_back(L'/');
    return folder;
}

std::wstring WithoutSlash(std::wstring folder) {
    // The size test protects the root: "/a//" becomes "/a", but "/" stays "/".
    while (folder.size() > 1 && folder.back() == L'/')
        folder.pop_back();
    return folder;
}

// An XDG variable counts only when it holds an absolute path, as the base-directory rules say.
std::wstring XdgFolder(const char* variable, const wchar_t* fallbackBelowHome) {
    const char* value = std::getenv(variable);
    if (value && value[0] == '/')
        return WithSlash(Utf8ToWide(std::string(value)));
    return WithSlash(GetHomeFolder() + fallbackBelowHome);
}

bool MakeOneFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0700) == 0)
        return true;
    // A folder that already exists counts as success, also through a link, since stat follows it;
    // a file of that name does not.
    struct stat st {};
    return errno == EEXIST && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::wstring GetExecutablePath() {
    char buffer[PATH_MAX + 1];
    ssize_t n = ::readlink("/proc/self/exe", buffer, PATH_MAX);
    if (n <= 0)
        return std::wstring();
    // readlink writes no terminator, so the length is passed along.
    return Utf8ToWide(buffer, static_cast<std::size_t>(n));
}

std::wstring GetInstallRoot() {
    {
        std::lock_guard<std::mutex> lock(g_rootLock);
        if (!g_installRoot.empty())
            return g_installRoot;
    }
    std::wstring exe = GetExecutablePath();
    std::size_t slash = exe.find_last_of(L'/');
    // The slash is kept: in "/opt/app/run" the last one has index 8, so the first nine characters,
    // "/opt/app/", are returned.
    return slash == std::wstring::npos ? std::wstring() : exe.substr(0, slash + 1);
}

void SetInstallRoot(const std::wstring& folder) {
    std::lock_guard<std::mutex> lock(g_rootLock);
    g_installRoot = WithSlash(folder);
}

std::wstring GetInstallFolder(const wchar_t* name) {
    return WithSlash(GetInstallRoot() + (name ? name : L""));
}

std::wstring GetHomeFolder() {
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return WithSlash(Utf8ToWide(std::string(home)));
    struct passwd entry {};
    struct passwd* found = nullptr;
    char buffer[4096];
    // getpwuid_r also returns 0 when the user has no entry, hence the test of found. pw_dir points
    // into the local buffer, so it is copied before returning.
    if (::getpwuid_r(::getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir)
        return WithSlash(Utf8ToWide(std::string(found->pw_dir)));
    return L"/";
}

std::wstring GetDataHome() {
    return XdgFolder("XDG_DATA_HOME", L".local/share");
}
std::wstring GetConfigHome() {
    return XdgFolder("XDG_CONFIG_HOME", L".config");
}

std::wstring GetDocumentsFolder() {
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty())
        return WithSlash(GetHomeFolder() + L"Documents");
    return WithSlash(documents.toStdWString());
}

std::wstring GetAppDataFolder() {
    return GetDataHome() + L"Quillfen/";
}

bool CreateFolderTree(const std::wstring& folder) {
    std::string path = WideToUtf8(WithoutSlash(folder));
    if (path.empty())
        return false;
    // Starting at 1 skips the leading slash, whose prefix would be an empty path that mkdir
    // refuses. For "/a/b" the loop makes "/a" and the final call makes "/a/b".
    for (std::size_t i = 1; i < path.size(); ++i) {
        if (path[i] == '/' && !MakeOneFolder(path.substr(0, i)))
            return false;
    }
    return MakeOneFolder(path);
}

}  // namespace platform

BOOL SHGetSpecialFolderPathW(HWND, LPWSTR path, int csidl, BOOL create) {
    if (!path)
        return FALSE;
    std::wstring folder;
    // The create flag shares the integer with the folder number: 0x801a selects CSIDL_APPDATA.
    switch (csidl & ~CSIDL_FLAG_CREATE) {
        case CSIDL_APPDATA:
        case CSIDL_LOCAL_APPDATA:
            folder = platform::GetDataHome();
            break;
        case CSIDL_PERSONAL:
            folder = platform::GetDocumentsFolder();
            break;
        case CSIDL_DESKTOP:
        case CSIDL_DESKTOPDIRECTORY: {
            QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
            folder = desktop.isEmpty() ? platform::GetHomeFolder() + L"Desktop" : desktop.toStdWString();
            break;
        }
        case CSIDL_MYPICTURES: {
            QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
            folder = pictures.isEmpty() ? platform::GetHomeFolder() + L"Pictures" : pictures.toStdWString();
            break;
        }
        default:
            return FALSE;
    }
    folder = platform::WithoutSlash(folder);
    // A length equal to MAX_PATH is refused too, because the terminator needs a place.
    if (folder.size() >= MAX_PATH)
        return FALSE;
    if ((create || (csidl & CSIDL_FLAG_CREATE)) && !platform::CreateFolderTree(folder))
        return FALSE;
    std::wmemcpy(path, folder.c_str(), folder.size() + 1);
    return TRUE;
}

int SHCreateDirectoryExW(HWND, LPCWSTR path, const void*) {
    if (!path || path[0] != L'/')
        return ERROR_BAD_PATHNAME;
    std::string native = platform::WideToUtf8(platform::WithoutSlash(path));
    // CreateFolderTree also succeeds for a folder that was there before, so this earlier stat is
    // what tells "already exists" from "created".
    struct stat st {};
    if (::stat(native.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode) ? ERROR_ALREADY_EXISTS : ERROR_FILE_EXISTS;
    if (platform::CreateFolderTree(path))
        return ERROR_SUCCESS;
    // CreateFolderTree returns only a bool, so the reason comes from errno; no other system call
    // may be put in between.
    if (errno == EACCES || errno == EPERM || errno == EROFS)
        return ERROR_ACCESS_DENIED;
    return ERROR_PATH_NOT_FOUND;
}

DWORD GetModuleFileNameW(HMODULE, LPWSTR buffer, DWORD size) {
    if (!buffer || size == 0)
        return 0;
    std::wstring exe = platform::GetExecutablePath();
    DWORD n = static_cast<DWORD>(exe.size());
    // A path of exactly size characters is cut as well: 20 characters into a buffer of 20 give 19
    // plus the terminator, and 20 is returned.
    if (n >= size) {
        std::wmemcpy(buffer, exe.c_str(), size - 1);
        buffer[size - 1] = 0;
        return size;
    }
    std::wmemcpy(buffer, exe.c_str(), n + 1);
    return n;
}

DWORD GetTempPathW(DWORD size, LPWSTR buffer) {
    const char* tmp = std::getenv("TMPDIR");
    std::wstring folder = (tmp && tmp[0] == '/') ? platform::Utf8ToWide(std::string(tmp)) : std::wstring(L"/tmp");
    folder = platform::WithSlash(folder);
    DWORD n = static_cast<DWORD>(folder.size());
    // For "/tmp/" n is 5: a size of 5 returns 6, the room needed, while a size of 6 fits and
    // returns 5.
    if (!buffer || size <= n)
        return n + 1;
    std::wmemcpy(buffer, folder.c_str(), n + 1);
    return n;
}
