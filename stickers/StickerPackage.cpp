// Unpacking a downloaded sticker package, a gzip-compressed tar from outside. The package streams from its file
// through the inflater into the archive reader and from there into the files: nothing holds the whole package, the
// whole archive or a whole entry, and every cap is checked as the bytes come, so a small file that inflates without
// end is refused as soon as it passes a cap.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <archive.h>
#include <archive_entry.h>
#include <cryptopp/gzip.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "core/TextConversions.h"
#include "stickers/StickerMngr.h"

namespace {

namespace fs = std::filesystem;

// The decompressed tar holds the entries' data plus a header and padding per entry (a few blocks with extended
// headers) and its end blocks.
constexpr std::uintmax_t kMaxArchiveBytes =
    CStickerMngr::kMaxUnpackedBytes + (CStickerMngr::kMaxPackageEntries + 1) * 4096;
// What a tar writer may put after the archive's end blocks: zeros up to its record size (10 KiB by default; a
// larger blocking factor is allowed for).
constexpr std::uintmax_t kMaxTrailingBytes = 1u << 20;
// The file is read in large pieces, but handed to the inflater in small steps: one step of highly compressible
// input inflates to about a thousand times its size, which is what stays in memory at once.
constexpr std::size_t kFileStep = 64 * 1024;
constexpr std::size_t kInflateStep = 1024;
constexpr std::size_t kBlock = 64 * 1024;

// Closes a file descriptor when it goes out of scope.
struct FileDescriptor {
    explicit FileDescriptor(int value) : fd(value) {}
    ~FileDescriptor() {
        if (fd >= 0)
            ::close(fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int fd;
};

// Reads the package file and inflates it on demand: the archive reader pulls the inflated bytes block by block. The
// gzip checksum and length are checked when the file ends; the inflated total is capped.
class InflatingSource {
public:
    explicit InflatingSource(int fd) : m_fd(fd), m_input(kFileStep), m_output(kBlock) {}

    // The next inflated bytes (count > 0), 0 at the end of a whole, sound gzip stream, -1 on any fault.
    la_ssize_t Next(const void** data) {
        try {
            for (;;) {
                const auto ready = static_cast<std::size_t>(m_gunzip.MaxRetrievable());
                if (ready > 0) {
                    const std::size_t n = std::min(ready, m_output.size());
                    if (m_total + n > m_limit)
                        return Fault();
                    m_gunzip.Get(reinterpret_cast<CryptoPP::byte*>(m_output.data()), n);
                    m_total += n;
                    *data = m_output.data();
                    return static_cast<la_ssize_t>(n);
                }
                if (m_ended)
                    return 0;
                if (m_inputAt == m_inputEnd && !Refill())
                    return -1;
                if (m_inputAt == m_inputEnd) {
                    // The file is read whole: this checks the trailer and throws on a bad one.
                    m_gunzip.MessageEnd();
                    m_ended = true;
                    continue;
                }
                const std::size_t step = std::min(kInflateStep, m_inputEnd - m_inputAt);
                m_gunzip.Put(reinterpret_cast<const CryptoPP::byte*>(m_input.data() + m_inputAt), step);
                m_inputAt += step;
            }
        } catch (const std::exception&) {
            return Fault();
        }
    }

    // After the archive's end: what is left must be a little padding, and the stream must end soundly.
    bool DrainTrailer() {
        m_limit = std::min(m_limit, m_total + kMaxTrailingBytes);
        const void* ignored = nullptr;
        la_ssize_t n;
        while ((n = Next(&ignored)) > 0) {
        }
        return n == 0;
    }

    bool Failed() const { return m_failed; }

private:
    la_ssize_t Fault() {
        m_failed = true;
        return -1;
    }
    // More of the file, or false when it cannot be read or is bigger than a package may be.
    bool Refill() {
        for (;;) {
            const ssize_t n = ::read(m_fd, m_input.data(), m_input.size());
            if (n < 0 && errno == EINTR)
                continue;
            m_read += n > 0 ? static_cast<std::uintmax_t>(n) : 0;
            if (n < 0 || m_read > CStickerMngr::kMaxPackageBytes) {
                m_failed = true;
                return false;
            }
            m_inputAt = 0;
            m_inputEnd = static_cast<std::size_t>(n);
            return true;
        }
    }

    int m_fd;
    CryptoPP::Gunzip m_gunzip;
    std::vector<char> m_input;
    std::size_t m_inputAt = 0, m_inputEnd = 0;
    std::vector<char> m_output;
    std::uintmax_t m_read = 0;
    std::uintmax_t m_total = 0;
    std::uintmax_t m_limit = kMaxArchiveBytes;
    bool m_ended = false;
    bool m_failed = false;
};

la_ssize_t ReadInflated(archive*, void* source, const void** data) {
    return static_cast<InflatingSource*>(source)->Next(data);
}

// The name an entry is written under: a tar made of a folder ("tar czf p.tgz -C dir .") names its files "./name".
std::wstring EntryName(const wchar_t* pathname) {
    std::wstring name = pathname ? pathname : L"";
    while (name.compare(0, 2, L"./") == 0)
        name.erase(0, 2);
    return name;
}

bool Stopped(const std::atomic<bool>* stop) {
    return stop && stop->load();
}

// Streams the current entry's data into a new file of the staging folder, never executable, never through a link;
// false when it cannot be written, the archive is damaged, a cap is passed, or the unpack is told to stop.
bool WriteEntry(archive* reader, const fs::path& file, std::uintmax_t& total, std::vector<char>& block,
                const std::atomic<bool>* stop) {
    FileDescriptor out(::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (out.fd < 0)
        return false;
    std::uintmax_t size = 0;
    for (;;) {
        const la_ssize_t n = archive_read_data(reader, block.data(), block.size());
        if (n < 0)
            return false;
        if (n == 0)
            break;
        if (Stopped(stop))
            return false;
        size += static_cast<std::uintmax_t>(n);
        total += static_cast<std::uintmax_t>(n);
        if (size > CStickerMngr::kMaxEntryBytes || total > CStickerMngr::kMaxUnpackedBytes)
            return false;
        for (la_ssize_t written = 0; written < n;) {
            const ssize_t w = ::write(out.fd, block.data() + written, static_cast<std::size_t>(n - written));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                return false;
            written += w;
        }
    }
    const int fd = out.fd;
    out.fd = -1;
    return ::close(fd) == 0;
}

// Reads the package and writes its plain regular files into the staging folder; false when the package cannot be
// read, is no sound gzip, the archive is damaged, a cap is passed, it holds no such file, or the unpack is told to
// stop.
bool ExtractPackage(const fs::path& package, const fs::path& staging, const std::atomic<bool>* stop) {
    FileDescriptor in(::open(package.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat status {};
    if (in.fd < 0 || ::fstat(in.fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size == 0 ||
        static_cast<std::uintmax_t>(status.st_size) > CStickerMngr::kMaxPackageBytes)
        return false;
    InflatingSource source(in.fd);
    std::unique_ptr<archive, int (*)(archive*)> reader(archive_read_new(), archive_read_free);
    if (!reader || archive_read_support_format_tar(reader.get()) != ARCHIVE_OK ||
        archive_read_open(reader.get(), &source, nullptr, ReadInflated, nullptr) != ARCHIVE_OK)
        return false;
    std::uintmax_t total = 0;
    std::size_t entries = 0, written = 0;
    std::vector<char> block(kBlock);
    for (;;) {
        archive_entry* entry = nullptr;
        const int header = archive_read_next_header(reader.get(), &entry);
        if (header == ARCHIVE_EOF)
            break;
        if ((header != ARCHIVE_OK && header != ARCHIVE_WARN) || source.Failed() || Stopped(stop))
            return false;
        if (++entries > CStickerMngr::kMaxPackageEntries)
            return false;
        // Only a regular file with a plain name is written: no folder part, absolute name, "..", link or device.
        const std::wstring name = EntryName(archive_entry_pathname_w(entry));
        if (archive_entry_filetype(entry) != AE_IFREG || archive_entry_hardlink(entry) ||
            archive_entry_symlink(entry) || !IsPlainStickerName(name))
            continue;
        if (archive_entry_size_is_set(entry) &&
            static_cast<std::uintmax_t>(archive_entry_size(entry)) > CStickerMngr::kMaxEntryBytes)
            return false;
        if (!WriteEntry(reader.get(), staging / WideToUtf8(name), total, block, stop))
            return false;
        ++written;
    }
    // The gzip stream ends soundly after the archive (its checksum and length are checked only there), and a
    // package that leaves nothing to show installs nothing.
    return !source.Failed() && source.DrainTrailer() && written > 0;
}

// A new, empty folder beside the category folder whose name no category can take.
fs::path MakeSideFolder(const fs::path& root, const std::string& name, const char* purpose) {
    std::string pattern = (root / ("." + name + "." + purpose + "-XXXXXX")).string();
    return ::mkdtemp(pattern.data()) ? fs::path(pattern) : fs::path();
}

// Removes what an unpack of this category that was cut off (by a crash or power loss) left beside its folder.
void RemoveSideFolders(const fs::path& root, const std::string& name) {
    std::error_code error;
    std::vector<fs::path> stale;
    for (const auto& item : fs::directory_iterator(root, error)) {
        const std::string entry = item.path().filename().string();
        for (const char* purpose : {"unpack", "previous"}) {
            const std::string prefix = "." + name + "." + purpose + "-";
            if (entry.size() == prefix.size() + 6 && entry.compare(0, prefix.size(), prefix) == 0)
                stale.push_back(item.path());
        }
    }
    for (const fs::path& path : stale)
        fs::remove_all(path, error);
}

// Puts the staging folder in the category folder's place; the previous category folder goes only when that worked.
bool ReplaceFolder(const fs::path& staging, const fs::path& target, const fs::path& root, const std::string& name) {
    std::error_code error;
    if (!fs::exists(fs::symlink_status(target, error)))
        return ::rename(staging.c_str(), target.c_str()) == 0;
    const fs::path previous = MakeSideFolder(root, name, "previous");
    if (previous.empty())
        return false;
    // Renaming a folder onto an empty one replaces it.
    if (::rename(target.c_str(), previous.c_str()) != 0) {
        fs::remove(previous, error);
        return false;
    }
    if (::rename(staging.c_str(), target.c_str()) != 0) {
        ::rename(previous.c_str(), target.c_str());
        return false;
    }
    fs::remove_all(previous, error);
    return true;
}

}  // namespace

bool CStickerMngr::UnpackPackage(const std::wstring& name, const std::wstring& packagePath, const std::wstring& folder,
                                 const std::atomic<bool>* stop) {
    // The name comes from the server and becomes one path component beside the program's own folders.
    if (!IsCategoryFolderName(name) || folder.empty())
        return false;
    const fs::path root(WideToUtf8(folder));
    const std::string category = WideToUtf8(name);
    std::error_code error;
    fs::create_directories(root, error);
    if (!fs::is_directory(root, error))
        return false;

    RemoveSideFolders(root, category);
    const fs::path staging = MakeSideFolder(root, category, "unpack");
    if (staging.empty())
        return false;
    const bool unpacked = ExtractPackage(fs::path(WideToUtf8(packagePath)), staging, stop) &&
                          ReplaceFolder(staging, root / category, root, category);
    if (!unpacked)
        fs::remove_all(staging, error);
    return unpacked;
}
