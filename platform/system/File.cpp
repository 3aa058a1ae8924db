/*
 * Wraps one descriptor, stored as a HANDLE, in read, write and seek calls that throw. Open sets it
 * and the path; later calls fetch it through Descriptor, which throws when no file is open, and
 * turn a failed system call into an exception through Throw. CauseOf maps errno to the cause.
 * Close and Abort both reset the handle before closing, so either may be called again.
 */
#include "platform/system/File.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/base/TextFormat.h"

const HANDLE CFile::hFileNull = INVALID_HANDLE_VALUE;

namespace {

// Descriptor 0 becomes a null HANDLE and is still a valid file, so a closed file is recognised by
// INVALID_HANDLE_VALUE and not by null.
HANDLE ToHandle(int fd) {
    return reinterpret_cast<HANDLE>(static_cast<INT_PTR>(fd));
}
int FromHandle(HANDLE h) {
    return h == INVALID_HANDLE_VALUE ? -1 : static_cast<int>(reinterpret_cast<INT_PTR>(h));
}
std::string Native(LPCWSTR path) {
    return path ? platform::WideToUtf8(std::wstring(path)) : std::string();
}

}  // namespace

int CFileException::CauseOf(int osError) {
    switch (osError) {
        case 0:
            return none;
        case ENOENT:
            return fileNotFound;
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return badPath;
        case EMFILE:
        case ENFILE:
            return tooManyOpenFiles;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
            return accessDenied;
        case EBADF:
            return invalidFile;
        // EINVAL counts as a seek error, since lseek gives it for a position before the start.
        case ESPIPE:
        case EINVAL:
            return badSeek;
        case EIO:
            return hardIO;
        case ENOSPC:
        case EDQUOT:
            return diskFull;
        default:
            return genericException;
    }
}

CFile::CFile(LPCWSTR fileName, UINT openFlags) {
    auto* error = new CFileException;
    // On failure the record passes to the catcher; on success it is freed here.
    if (!Open(fileName, openFlags, error))
        throw error;
    error->Delete();
}

CFile::~CFile() {
    Abort();
}

int CFile::Descriptor() const {
    int fd = FromHandle(m_hFile);
    if (fd < 0)
        throw new CFileException(CFileException::invalidFile, EBADF, m_path);
    return fd;
}

void CFile::Throw(int osError) const {
    throw new CFileException(CFileException::CauseOf(osError), osError, m_path);
}

BOOL CFile::Open(LPCWSTR fileName, UINT openFlags, CFileException* error) {
    // A file already open is closed first, so even a failed Open leaves the object closed.
    Abort();
    int flags = O_CLOEXEC;
    // Access is a two-bit field with read as 0; the sharing, inheritance and type flags change
    // nothing here.
    switch (openFlags & 3) {
        case modeWrite:
            flags |= O_WRONLY;
            break;
        case modeReadWrite:
            flags |= O_RDWR;
            break;
        default:
            flags |= O_RDONLY;
            break;
    }
    if (openFlags & modeCreate) {
        flags |= O_CREAT;
        if (!(openFlags & modeNoTruncate))
            flags |= O_TRUNC;
    }
    const std::string path = Native(fileName);
    int fd = path.empty() ? -1 : ::open(path.c_str(), flags, 0644);
    if (fd < 0) {
        // An empty path never reaches open, so errno would be stale and ENOENT is used.
        int osError = path.empty() ? ENOENT : errno;
        if (error) {
            error->m_cause = CFileException::CauseOf(osError);
            error->m_lOsError = osError;
            error->m_strFileName = fileName;
        }
        return FALSE;
    }
    m_hFile = ToHandle(fd);
    m_path = fileName;
    return TRUE;
}

UINT CFile::Read(void* buffer, UINT count) {
    int fd = Descriptor();
    UINT done = 0;
    // read may deliver less than asked, so the loop goes on; a result below count means the end of
    // the file was reached.
    while (done < count) {
        ssize_t n = ::read(fd, static_cast<char*>(buffer) + done, count - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            Throw(errno);
        if (n == 0)
            break;
        done += static_cast<UINT>(n);
    }
    return done;
}

void CFile::Write(const void* buffer, UINT count) {
    int fd = Descriptor();
    UINT done = 0;
    while (done < count) {
        ssize_t n = ::write(fd, static_cast<const char*>(buffer) + done, count - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes sets no errno; treating it as a full disk also keeps the loop from
        // spinning.
        if (n <= 0)
            Throw(n < 0 ? errno : ENOSPC);
        done += static_cast<UINT>(n);
    }
}

ULONGLONG CFile::Seek(LONGLONG offset, UINT from) {
    int whence = from == current ? SEEK_CUR : from == end ? SEEK_END : SEEK_SET;
    off_t at = ::lseek(Descriptor(), static_cast<off_t>(offset), whence);
    if (at < 0)
        Throw(errno);
    return static_cast<ULONGLONG>(at);
}

ULONGLONG CFile::GetLength() const {
    struct stat st {};
    if (::fstat(Descriptor(), &st) != 0)
        Throw(errno);
    return static_cast<ULONGLONG>(st.st_size);
}

void CFile::SetLength(ULONGLONG length) {
    if (::ftruncate(Descriptor(), static_cast<off_t>(length)) != 0)
        Throw(errno);
}

ULONGLONG CFile::GetPosition() const {
    off_t at = ::lseek(Descriptor(), 0, SEEK_CUR);
    if (at < 0)
        Throw(errno);
    return static_cast<ULONGLONG>(at);
}

void CFile::Flush() {
    // EINVAL means the descriptor's kind, such as a pipe, cannot be synchronised, and is not
    // treated as a failure.
    if (::fsync(Descriptor()) != 0 && errno != EINVAL)
        Throw(errno);
}

void CFile::Close() {
    int fd = FromHandle(m_hFile);
    // Reset before closing, so if Throw runs, the destructor does not close the same number again.
    m_hFile = hFileNull;
    if (fd >= 0 && ::close(fd) != 0)
        Throw(errno);
}

void CFile::Abort() {
    int fd = FromHandle(m_hFile);
    m_hFile = hFileNull;
    if (fd >= 0)
        ::close(fd);
}

CString CFile::GetFileName() const {
    int slash = m_path.ReverseFind(L'/');
    return m_path.Mid(slash + 1);
}

CString CFile::GetFileTitle() const {
    CString name = GetFileName();
    int dot = name.ReverseFind(L'.');
    // "a.tar.gz" gives "a.tar"; a dot at index 0, as in ".profile", stays part of the title.
    return dot > 0 ? name.Left(dot) : name;
}

void CFile::Remove(LPCWSTR fileName) {
    if (::unlink(Native(fileName).c_str()) != 0)
        throw new CFileException(CFileException::CauseOf(errno), errno, fileName);
}

void CFile::Rename(LPCWSTR oldName, LPCWSTR newName) {
    // POSIX rename replaces an existing file at newName; the exception carries oldName.
    if (::rename(Native(oldName).c_str(), Native(newName).c_str()) != 0)
        throw new CFileException(CFileException::CauseOf(errno), errno, oldName);
}
