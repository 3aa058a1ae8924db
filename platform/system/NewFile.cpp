#include "platform/system/NewFile.h"

#include <QString>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>
#include <set>
#include <utility>

namespace {

std::string Utf8(const std::wstring& path) {
    return QString::fromStdWString(path).toStdString();
}

// Renames without replacing where the kernel and the file system can; -1 with EINVAL or ENOSYS where they cannot.
int RenameNoReplace(const std::string& from, const std::string& to) {
#ifdef RENAME_NOREPLACE
    return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
#else
    errno = ENOSYS;
    return -1;
#endif
}

// The program's own partial files: ".vorbel-", twelve lower-case hexadecimal digits, ".part".
constexpr char kPartPrefix[] = ".vorbel-";
constexpr char kPartSuffix[] = ".part";
constexpr std::size_t kPartDigits = 12;

bool IsPartName(const char* name) {
    const std::size_t prefix = sizeof kPartPrefix - 1;
    const std::size_t suffix = sizeof kPartSuffix - 1;
    if (std::strlen(name) != prefix + kPartDigits + suffix || std::strncmp(name, kPartPrefix, prefix) != 0 ||
        std::strcmp(name + prefix + kPartDigits, kPartSuffix) != 0)
        return false;
    for (std::size_t i = prefix; i < prefix + kPartDigits; ++i) {
        if (!((name[i] >= '0' && name[i] <= '9') || (name[i] >= 'a' && name[i] <= 'f')))
            return false;
    }
    return true;
}

// What every thread that writes files shares. It is never destroyed: a transfer thread may still end its file while
// the program's statics are being torn down at exit.
struct PartsRecord {
    // Guards the two sets below.
    std::mutex lock;
    // The partial files this process is writing, by device and inode. Some file systems keep these locks per process
    // rather than per open file: there a writer's lock would not keep its file from the clean-up of the same process,
    // and closing the clean-up's descriptor could end the lock. So the clean-up never opens a file listed here.
    std::set<std::pair<dev_t, ino_t>> ownParts;
    // The folders already cleaned in this run, as named: the clean-up reads the whole folder, so it is done at the
    // first file of a run in each folder. (A name, not the inode: a folder removed and made again may get the same
    // one.)
    std::set<std::string> cleanedFolders;
};
PartsRecord& Parts() {
    static PartsRecord* const record = new PartsRecord;
    return *record;
}

bool IsOwnPart(const struct stat& status) {
    std::lock_guard<std::mutex> guard(Parts().lock);
    return Parts().ownParts.count({status.st_dev, status.st_ino}) != 0;
}

// Removes the partial files of transfers that ended without cleaning up (a killed or crashed program, lost power),
// once a run in each folder.
// A running writer holds a lock on its file for as long as the file has its temporary name, so a file whose lock
// can be had has no writer. Only regular files of this user with exactly the program's pattern go, each checked
// through its own descriptor and removed by name within the folder, never through a link.
void RemoveAbandonedParts(int folder, const std::string& folderName) {
    {
        std::lock_guard<std::mutex> guard(Parts().lock);
        if (!Parts().cleanedFolders.insert(folderName).second)
            return;
    }
    const int listing = ::dup(folder);
    if (listing < 0)
        return;
    DIR* directory = ::fdopendir(listing);
    if (!directory) {
        ::close(listing);
        return;
    }
    const uid_t user = ::geteuid();
    while (const dirent* entry = ::readdir(directory)) {
        const char* name = entry->d_name;
        if (!IsPartName(name))
            continue;
        struct stat seen {};
        if (::fstatat(folder, name, &seen, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(seen.st_mode) || seen.st_uid != user ||
            IsOwnPart(seen))
            continue;
        const int descriptor = ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (descriptor < 0)
            continue;
        struct stat opened {};
        struct stat named {};
        // A file system without locks gives none to the writers either: then nothing is taken for abandoned.
        if (::fstat(descriptor, &opened) == 0 && opened.st_dev == seen.st_dev && opened.st_ino == seen.st_ino &&
            ::flock(descriptor, LOCK_EX | LOCK_NB) == 0 && ::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
            ::unlinkat(folder, name, 0);
        ::close(descriptor);
    }
    ::closedir(directory);
}

// Copies the whole file into a new file of the target name, made only if no entry has that name. The new file is
// removed again when the copy fails; the source stays as it was.
NewFileMove CopyNoReplace(const std::string& from, const std::string& to) {
    const int in = ::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0)
        return NewFileMove::Failed;
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (out < 0) {
        const int error = errno;
        ::close(in);
        errno = error;
        return error == EEXIST ? NewFileMove::Taken : NewFileMove::Failed;
    }
    struct stat made {};
    ::fstat(out, &made);
    bool copied = true;
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            copied = got == 0;
            break;
        }
        for (ssize_t done = 0; copied && done < got;) {
            const ssize_t written = ::write(out, buffer + done, static_cast<std::size_t>(got - done));
            if (written < 0 && errno == EINTR)
                continue;
            if (written == 0)
                errno = ENOSPC;
            if (written <= 0)
                copied = false;
            else
                done += written;
        }
        if (!copied)
            break;
    }
    int error = copied ? 0 : errno;
    if (::close(out) != 0 && copied) {
        copied = false;
        error = errno;
    }
    ::close(in);
    if (!copied) {
        // Only the file made here goes, not one that took its name meanwhile.
        struct stat named {};
        if (made.st_ino != 0 && ::lstat(to.c_str(), &named) == 0 && named.st_dev == made.st_dev &&
            named.st_ino == made.st_ino)
            ::unlink(to.c_str());
        errno = error;
        return NewFileMove::Failed;
    }
    ::unlink(from.c_str());
    return NewFileMove::Moved;
}

// The answers of a file system (or a kernel, or a sandbox) that does not offer a call at all, as opposed to one
// that refused this particular file.
bool IsUnsupported(int error) {
    return error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP || error == EPERM;
}

// The folder as the clean-up remembers it: with its trailing separator, "./" for the working folder.
std::string FolderName(const std::wstring& folder) {
    std::wstring directory = folder;
    if (!directory.empty() && directory.back() != L'/')
        directory += L'/';
    return directory.empty() ? std::string("./") : Utf8(directory);
}

}  // namespace

void RemoveAbandonedPartialFiles(const std::wstring& folder) {
    if (folder.empty())
        return;
    const std::string folderName = FolderName(folder);
    // A trailing separator would make the open follow a link, so the folder is opened by its bare name.
    std::string bare = folderName;
    while (bare.size() > 1 && bare.back() == '/')
        bare.pop_back();
    const int descriptor = ::open(bare.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0)
        return;
    RemoveAbandonedParts(descriptor, folderName);
    ::close(descriptor);
}

CNewFile::~CNewFile() {
    Discard();
}

bool CNewFile::Create(const std::wstring& folder) {
    Discard();
    const std::string folderName = FolderName(folder);
    const int folderDescriptor = ::open(folderName.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderDescriptor < 0)
        return false;
    RemoveAbandonedParts(folderDescriptor, folderName);
    static thread_local std::mt19937_64 random{std::random_device{}()};
    bool created = false;
    for (int attempt = 0; attempt < 100 && !created; ++attempt) {
        char name[32];
        std::snprintf(name, sizeof name, "%s%012llx%s", kPartPrefix,
                      static_cast<unsigned long long>(random() & 0xFFFFFFFFFFFFull), kPartSuffix);
        const int descriptor =
            ::openat(folderDescriptor, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (descriptor < 0) {
            if (errno != EEXIST)
                break;
            continue;
        }
        // The lock tells every other run of the program that a writer is at work on this file. Another run that
        // looked at the file between its creation and the lock takes it for abandoned and removes it: a new name
        // is made then. Where the file system has no locks, the file stays unlocked and nobody ever removes it.
        struct stat status {};
        if ((::flock(descriptor, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) ||
            ::fstat(descriptor, &status) != 0 || status.st_nlink == 0) {
            ::close(descriptor);
            continue;
        }
        // The lock belongs to the open file, so a second descriptor of it keeps the lock after Close, until the
        // file has its final name.
        const int lock = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
        if (lock < 0) {
            ::unlinkat(folderDescriptor, name, 0);
            ::close(descriptor);
            break;
        }
        m_descriptor = descriptor;
        m_lock = lock;
        m_file = {status.st_dev, status.st_ino};
        {
            std::lock_guard<std::mutex> guard(Parts().lock);
            Parts().ownParts.insert(m_file);
        }
        m_path =
            (folder.empty() || folder.back() == L'/' ? folder : folder + L'/') + QString::fromUtf8(name).toStdWString();
        created = true;
    }
    ::close(folderDescriptor);
    return created;
}

bool CNewFile::Write(const char* data, std::size_t length) {
    while (length > 0) {
        if (m_descriptor < 0)
            return false;
        const ssize_t written = ::write(m_descriptor, data, length);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        length -= static_cast<std::size_t>(written);
    }
    return true;
}

bool CNewFile::Close() {
    if (m_descriptor < 0)
        return false;
    const int descriptor = m_descriptor;
    m_descriptor = -1;
    return ::close(descriptor) == 0;
}

void CNewFile::Discard() {
    if (m_descriptor >= 0) {
        ::close(m_descriptor);
        m_descriptor = -1;
    }
    // Removed while still locked, so that no other run of the program looks at it in between.
    if (!m_path.empty()) {
        ::unlink(Utf8(m_path).c_str());
        m_path.clear();
    }
    Unlock();
}

void CNewFile::Released() {
    m_path.clear();
    Unlock();
}

void CNewFile::Unlock() {
    if (m_lock >= 0) {
        {
            std::lock_guard<std::mutex> guard(Parts().lock);
            Parts().ownParts.erase(m_file);
        }
        ::close(m_lock);
        m_lock = -1;
    }
}

NewFileMove MoveNoReplace(const std::wstring& from, const std::wstring& to) {
    const std::string source = Utf8(from);
    const std::string target = Utf8(to);
    if (RenameNoReplace(source, target) == 0)
        return NewFileMove::Moved;
    if (errno == EEXIST)
        return NewFileMove::Taken;
    if (!IsUnsupported(errno))
        return NewFileMove::Failed;
    // A file system without the no-replace rename: a hard link fails just as atomically when the name is taken.
    if (::link(source.c_str(), target.c_str()) == 0) {
        ::unlink(source.c_str());
        return NewFileMove::Moved;
    }
    if (errno == EEXIST)
        return NewFileMove::Taken;
    if (!IsUnsupported(errno))
        return NewFileMove::Failed;
    // Neither (some shared and removable file systems): the name is taken by creating it exclusively, and the
    // complete file is copied into it.
    return CopyNoReplace(source, target);
}

bool MoveReplacing(const std::wstring& from, const std::wstring& to) {
    return ::rename(Utf8(from).c_str(), Utf8(to).c_str()) == 0;
}
