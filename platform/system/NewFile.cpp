#include "platform/system/NewFile.h"

#include <QString>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>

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

}  // namespace

CNewFile::~CNewFile() {
    Discard();
}

bool CNewFile::Create(const std::wstring& folder) {
    Discard();
    std::wstring directory = folder;
    if (!directory.empty() && directory.back() != L'/')
        directory += L'/';
    static thread_local std::mt19937_64 random{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
        wchar_t suffix[32];
        std::swprintf(suffix, 32, L"%012llx", static_cast<unsigned long long>(random() & 0xFFFFFFFFFFFFull));
        const std::wstring path = directory + L".vorbel-" + suffix + L".part";
        const int descriptor = ::open(Utf8(path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (descriptor >= 0) {
            m_descriptor = descriptor;
            m_path = path;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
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
    if (!m_path.empty()) {
        ::unlink(Utf8(m_path).c_str());
        m_path.clear();
    }
}

NewFileMove MoveNoReplace(const std::wstring& from, const std::wstring& to) {
    const std::string source = Utf8(from);
    const std::string target = Utf8(to);
    if (RenameNoReplace(source, target) == 0)
        return NewFileMove::Moved;
    if (errno == EEXIST)
        return NewFileMove::Taken;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return NewFileMove::Failed;
    // A file system without the no-replace rename: a hard link fails just as atomically when the name is taken.
    if (::link(source.c_str(), target.c_str()) == 0) {
        ::unlink(source.c_str());
        return NewFileMove::Moved;
    }
    if (errno == EEXIST)
        return NewFileMove::Taken;
    if (errno != EPERM && errno != EOPNOTSUPP)
        return NewFileMove::Failed;
    // Neither (some shared and removable file systems): look, then rename; only a writer in that very instant can
    // still lose its file.
    struct stat info {};
    if (::lstat(target.c_str(), &info) == 0)
        return NewFileMove::Taken;
    if (errno != ENOENT)
        return NewFileMove::Failed;
    return ::rename(source.c_str(), target.c_str()) == 0 ? NewFileMove::Moved : NewFileMove::Failed;
}

bool MoveReplacing(const std::wstring& from, const std::wstring& to) {
    return ::rename(Utf8(from).c_str(), Utf8(to).c_str()) == 0;
}
