/*
 * Checks a signed update package held in memory, unpacks its archive into a folder and keeps the
 * list of installed files that decides what may be replaced or removed. The calls build on each
 * other: ReadTrustedKeys gives the keys, VerifyUpdatePackage tests the package and returns the
 * offset of its archive, UnpackUpdateArchive extracts from there, and WriteInstallManifest lists
 * the result. HoldsOnlyInstalledFiles and RemoveInstalledFiles read that list back later. The
 * functions share no state but the files on disk, and IsSafeEntryName filters the names from both
 * the archive and the list.
 */
#include "settings/UpdatePackage.h"

#include <algorithm>
#include <archive.h>
#include <archive_entry.h>
#include <cryptopp/sha.h>
#include <cryptopp/xed25519.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/Config.h"
#include "core/Digests.h"
#include "core/TextConversions.h"
#include "core/VorbelApp.h"
#include "settings/UpgradeMngr.h"

namespace {

// The array carries a terminating zero, so the text is sizeof - 1 = 16 characters long with its
// line feed. The line is part of the signed text; changing it invalidates existing signatures.
constexpr char kMagicLine[] = "VORBEL-UPDATE 1\n";
constexpr std::size_t kSignatureBytes = 64;
// Covers the manifest with its closing empty line, and is tested before the text is copied.
constexpr std::size_t kMaxManifestBytes = 4096;
// An install folder is some thousands of files and a few hundred megabytes at most; a package that unpacks to more
// is refused before it fills the disk.
constexpr std::size_t kMaxEntries = 20000;
// Applies to the file data of the whole archive, not to one entry: 1,073,741,824 bytes.
constexpr std::uint64_t kMaxUnpackedBytes = 1024ull * 1024 * 1024;

// Takes exactly two digits a byte, high digit first: "3f" gives 3 * 16 + 15 = 63. A bad digit
// further on leaves the front of out already filled, so its content counts only after true.
bool DecodeHex(const std::string& text, std::uint8_t* out, std::size_t bytes) {
    if (text.size() != bytes * 2)
        return false;
    for (std::size_t i = 0; i < bytes; ++i) {
        const int high = HexDigitValue(text[2 * i]), low = HexDigitValue(text[2 * i + 1]);
        if (high < 0 || low < 0)
            return false;
        out[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return true;
}

// Both sides of the digest comparison in VerifyUpdatePackage are written by this function, so
// digits of either case that DecodeHex takes end up comparing equal.
std::string ToHex(const std::uint8_t* data, std::size_t size) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < size; ++i) {
        text += digits[data[i] >> 4];
        text += digits[data[i] & 15];
    }
    return text;
}

CString Refused(LPCWSTR key, LPCWSTR compiled) {
    return LangText(key, compiled);
}

// Reads "key=value" lines of the manifest; every key once, all three present, nothing else.
bool ParseManifest(const std::string& text, UpdateManifest& manifest) {
    // The flags prove that a key was present and also send a repeated key to the last branch,
    // where it is refused like an unknown one.
    bool haveVersion = false, haveDigest = false, haveSize = false;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        // A last line without a line feed is refused, so the caller has to pass the text with its
        // final line feed.
        if (end == std::string::npos)
            return false;
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos)
            return false;
        const std::string key = line.substr(0, equals), value = line.substr(equals + 1);
        if (key == "version" && !haveVersion) {
            if (value.empty() || value.find_first_not_of("0123456789,") != std::string::npos)
                return false;
            manifest.version = AnsiToWide(value);
            haveVersion = true;
        } else if (key == "sha256" && !haveDigest) {
            std::uint8_t digest[32];
            if (!DecodeHex(value, digest, sizeof digest))
                return false;
            manifest.sha256 = ToHex(digest, sizeof digest);
            haveDigest = true;
        } else if (key == "size" && !haveSize) {
            // Twelve digits reach at most 999,999,999,999, which fits 64 bits, so std::stoull
            // cannot throw for range. The digit test keeps out signs and leading spaces, which
            // std::stoull would accept.
            if (value.empty() || value.size() > 12 || value.find_first_not_of("0123456789") != std::string::npos)
                return false;
            manifest.size = std::stoull(value);
            haveSize = true;
        } else {
            return false;
        }
    }
    return haveVersion && haveDigest && haveSize;
}

// A name inside the archive that stays inside the folder it is unpacked into: relative, no "." or ".." parts, no
// empty parts but a trailing '/' of a folder, no control characters or backslashes.
bool IsSafeEntryName(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.size() > 1024)
        return false;
    // Read as unsigned, so that the bytes of UTF-8 letters (0x80 and up) do not turn into negative
    // values below 0x20.
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F || c == '\\')
            return false;
    std::string path = name;
    if (path.back() == '/')
        path.pop_back();
    // Walks the parts between slashes: "Bin/skin/" has lost its last slash and gives "Bin" and
    // "skin", while "a//b" fails at the empty part and "a/../b" at "..".
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = path.find('/', start);
        const std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        if (slash == std::string::npos)
            return true;
        start = slash + 1;
    }
}

// libarchive has one handle type for reading and writing but a separate release function for each,
// hence two deleters. They also cover the early returns of UnpackUpdateArchive.
struct ArchiveDeleter {
    void operator()(archive* a) const {
        if (a)
            archive_read_free(a);
    }
};
struct DiskDeleter {
    void operator()(archive* a) const {
        if (a)
            archive_write_free(a);
    }
};

}  // namespace

// Stops at 64 keys. Line ends and trailing blanks are cut because DecodeHex wants exactly 64
// digits; a blank in front makes the line too long and drops it. An empty result makes
// VerifyUpdatePackage refuse the package.
std::vector<UpdateKey> ReadTrustedKeys(const std::wstring& file) {
    std::vector<UpdateKey> keys;
    std::ifstream in(std::filesystem::path(file), std::ios::binary);
    std::string line;
    while (keys.size() < 64 && std::getline(in, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.pop_back();
        UpdateKey key{};
        if (!line.empty() && line[0] != '#' && DecodeHex(line, key.data(), key.size()))
            keys.push_back(key);
    }
    return keys;
}

// The signature covers the manifest, and the manifest names the archive's size and digest, so the
// archive is vouched for through it. The manifest argument is written after the last test has
// passed; archiveOffset is set before the size and digest tests and means nothing after false.
bool VerifyUpdatePackage(const std::string& package, const std::vector<UpdateKey>& keys,
                         const std::wstring& expectedVersion, UpdateManifest& manifest, std::size_t& archiveOffset,
                         CString& reason) {
    const CString notPackage =
        Refused(L"lang.upgrade.not_package", L"내려받은 파일이 보벨 업데이트가 아니어서 삭제했습니다.");
    if (keys.empty()) {
        reason = Refused(L"lang.upgrade.no_key", L"신뢰할 업데이트 서명 키가 없어 업데이트할 수 없습니다.");
        return false;
    }
    const std::size_t magicSize = sizeof kMagicLine - 1;
    // compare clips its range, so a package shorter than 16 bytes is unequal and refused. After
    // this test magicSize is a valid position in the package.
    if (package.compare(0, magicSize, kMagicLine) != 0) {
        reason = notPackage;
        return false;
    }
    const std::string signaturePrefix = "signature ";
    // In a well-formed package this is 16 + 10 + 128 = 154. The order of the tests below matters:
    // the prefix holds no line feed, so once it has matched, the line ends at 26 or later and the
    // length given to substr cannot wrap below zero.
    const std::size_t signatureLineEnd = package.find('\n', magicSize);
    std::uint8_t signature[kSignatureBytes];
    if (signatureLineEnd == std::string::npos ||
        package.compare(magicSize, signaturePrefix.size(), signaturePrefix) != 0 ||
        !DecodeHex(
            package.substr(magicSize + signaturePrefix.size(), signatureLineEnd - magicSize - signaturePrefix.size()),
            signature, kSignatureBytes)) {
        reason = notPackage;
        return false;
    }
    const std::size_t manifestStart = signatureLineEnd + 1;
    // The first empty line closes the manifest, so two line feeds within the archive data after it
    // do no harm.
    const std::size_t manifestEnd = package.find("\n\n", manifestStart);
    if (manifestEnd == std::string::npos || manifestEnd + 2 - manifestStart > kMaxManifestBytes) {
        reason = notPackage;
        return false;
    }
    // Keeps the line feed of the last manifest line, which ParseManifest needs, but not the empty
    // line; signedText adds that one back.
    const std::string manifestText = package.substr(manifestStart, manifestEnd + 1 - manifestStart);

    // The signature is checked before anything the manifest says is believed.
    const std::string signedText = std::string(kMagicLine) + manifestText + "\n";
    bool signedByTrustedKey = false;
    // One matching key is enough, so an old and a new key can be listed side by side.
    for (const UpdateKey& key : keys) {
        CryptoPP::ed25519Verifier verifier(key.data());
        if (verifier.VerifyMessage(reinterpret_cast<const CryptoPP::byte*>(signedText.data()), signedText.size(),
                                   signature, kSignatureBytes)) {
            signedByTrustedKey = true;
            break;
        }
    }
    if (!signedByTrustedKey) {
        reason = Refused(L"lang.upgrade.bad_signature",
                         L"업데이트 파일의 서명이 올바르지 않아 삭제했습니다. 보벨이 만든 파일이 아닙니다.");
        return false;
    }
    UpdateManifest parsed;
    if (!ParseManifest(manifestText, parsed)) {
        reason = notPackage;
        return false;
    }
    archiveOffset = manifestEnd + 2;
    CryptoPP::byte digest[CryptoPP::SHA256::DIGESTSIZE];
    CryptoPP::SHA256().CalculateDigest(digest, reinterpret_cast<const CryptoPP::byte*>(package.data()) + archiveOffset,
                                       package.size() - archiveOffset);
    // The size must match exactly, so bytes appended to the archive are refused as well as missing
    // ones.
    if (package.size() - archiveOffset != parsed.size || ToHex(digest, sizeof digest) != parsed.sha256) {
        reason = Refused(L"lang.upgrade.damaged", L"업데이트 파일이 손상되어 삭제했습니다.");
        return false;
    }
    // An empty expectedVersion skips the first comparison, but not the second: a correctly signed
    // package that is no newer than the client is still refused.
    if ((!expectedVersion.empty() && parsed.version != expectedVersion) || !IsNewerClientVersion(parsed.version)) {
        reason =
            Refused(L"lang.upgrade.wrong_version", L"업데이트 파일의 버전이 알려진 최신 버전과 달라 삭제했습니다.");
        return false;
    }
    manifest = parsed;
    return true;
}

// Streams the archive from memory to disk entry by entry and checks each header before writing it.
// A refusal part-way leaves the earlier entries in the folder, so the caller has to clear it.
bool UnpackUpdateArchive(const char* data, std::size_t size, const std::wstring& folder, CString& reason) {
    const CString refused =
        Refused(L"lang.upgrade.bad_entry",
                L"업데이트 파일에 설치 폴더 밖을 가리키거나 허용되지 않는 항목이 있어 삭제했습니다.");
    std::error_code error;
    // Extraction refuses paths through symbolic links, so the folder is named by its real path.
    const std::filesystem::path base = std::filesystem::canonical(std::filesystem::path(folder), error);
    if (error) {
        reason = refused;
        return false;
    }
    std::unique_ptr<archive, ArchiveDeleter> in(archive_read_new());
    std::unique_ptr<archive, DiskDeleter> out(archive_write_disk_new());
    if (!in || !out) {
        reason = refused;
        return false;
    }
    archive_read_support_filter_gzip(in.get());
    archive_read_support_format_tar(in.get());
    // Modes and times are restored, links and ".." in a path are refused by libarchive itself, and
    // a file that already exists is not overwritten.
    archive_write_disk_set_options(out.get(), ARCHIVE_EXTRACT_PERM | ARCHIVE_EXTRACT_TIME |
                                                  ARCHIVE_EXTRACT_SECURE_SYMLINKS | ARCHIVE_EXTRACT_SECURE_NODOTDOT |
                                                  ARCHIVE_EXTRACT_NO_OVERWRITE);
    if (archive_read_open_memory(in.get(), data, size) != ARCHIVE_OK) {
        reason = refused;
        return false;
    }
    std::size_t entries = 0;
    std::uint64_t written = 0;
    archive_entry* entry = nullptr;
    int status;
    // A warning ends the loop just as an error does; status is then not ARCHIVE_EOF and the test
    // after the loop refuses the archive.
    while ((status = archive_read_next_header(in.get(), &entry)) == ARCHIVE_OK) {
        const char* name = archive_entry_pathname(entry);
        // The type also picks the mode: a folder gets 0755, and a file stored as 0444 gets (0444 &
        // 0755) | 0600 = 0644.
        const mode_t type = archive_entry_filetype(entry);
        // The counter stands first in the condition so that each entry is counted; number 20,001
        // is refused. Hard links need their own test because the link target is a field beside the
        // type.
        if (++entries > kMaxEntries || !name || !IsSafeEntryName(name) || archive_entry_hardlink(entry) ||
            (type != AE_IFREG && type != AE_IFDIR)) {
            reason = refused;
            return false;
        }
        // Nobody's special bits travel: plain files and folders readable by all, writable by their owner.
        archive_entry_set_perm(entry, type == AE_IFDIR ? 0755 : (archive_entry_perm(entry) & 0755) | 0600);
        // Joining an absolute name would replace base altogether; IsSafeEntryName has already
        // ruled that out.
        archive_entry_set_pathname(entry, (base / name).c_str());
        if (archive_write_header(out.get(), entry) != ARCHIVE_OK) {
            reason = refused;
            return false;
        }
        const void* block = nullptr;
        std::size_t blockSize = 0;
        la_int64_t offset = 0;
        int read;
        while ((read = archive_read_data_block(in.get(), &block, &blockSize, &offset)) == ARCHIVE_OK) {
            // Counted before the write, so the block that passes the cap never reaches the disk.
            // The sum uses the data as unpacked, not the size a header claims.
            written += blockSize;
            if (written > kMaxUnpackedBytes ||
                archive_write_data_block(out.get(), block, blockSize, offset) != ARCHIVE_OK) {
                reason = refused;
                return false;
            }
        }
        if (read != ARCHIVE_EOF || archive_write_finish_entry(out.get()) != ARCHIVE_OK) {
            reason = refused;
            return false;
        }
    }
    // libarchive puts off some folder modes and times until the close, so its result is part of
    // the extraction.
    if (status != ARCHIVE_EOF || archive_write_close(out.get()) != ARCHIVE_OK) {
        reason = refused;
        return false;
    }
    // symlink_status looks at the entry itself, so a link in this place does not count as the
    // program. The execute bit has to come from the archive: a program stored as 0644 is refused.
    const std::filesystem::path program = base / std::filesystem::path(kProgramFileName);
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(program, error)) ||
        (std::filesystem::status(program, error).permissions() & std::filesystem::perms::owner_exec) ==
            std::filesystem::perms::none) {
        reason = Refused(L"lang.upgrade.not_package", L"내려받은 파일이 보벨 업데이트가 아니어서 삭제했습니다.");
        return false;
    }
    return true;
}

namespace {

// Closes a file descriptor when it goes out of scope.
struct Descriptor {
    // Takes ownership of the descriptor; a negative value from a failed open is kept for the
    // caller to test and is not closed.
    explicit Descriptor(int value) : fd(value) {}
    ~Descriptor() {
        if (fd >= 0)
            ::close(fd);
    }
    // A copy would close the same number twice, and by then it could belong to another open file.
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int fd;
};

// The entries of the install manifest of the open folder, or nothing when it has none (a link is none).
bool ReadInstallManifest(int folder, std::set<std::string>& entries) {
    Descriptor in(::openat(folder, WideToUtf8(kInstallManifestFileName).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (in.fd < 0)
        return false;
    std::string text;
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(in.fd, buffer, sizeof buffer);
        // A signal may interrupt the read before data arrives, which is no failure. Other errors
        // discard what was read, so a partial list is not used.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // Unlike ParseManifest, this accepts a last line without a line feed.
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // A refused name is skipped, not an error: HoldsOnlyInstalledFiles then sees the entry as
        // unlisted, and RemoveInstalledFiles does not touch it.
        if (!line.empty() && IsSafeEntryName(line))
            entries.insert(line);
    }
    return true;
}

// Opens the folder that holds an entry of the manifest, one name at a time from the base folder and never through
// a link, so that nothing outside the base is reached; -1 when a folder on the way is a link, is no folder or is
// missing. `last` receives the entry's own name.
int OpenEntryFolder(int base, const std::string& entry, std::string& last) {
    std::string path = entry;
    if (!path.empty() && path.back() == '/')
        path.pop_back();
    // Works on a duplicate, so the loop can close each folder it leaves without closing the
    // caller's base. The caller owns the descriptor returned.
    int folder = ::fcntl(base, F_DUPFD_CLOEXEC, 0);
    std::size_t start = 0;
    // "Bin/skin/a.png" opens "Bin", then "skin", and leaves "a.png" in last; "Bin/skin/" stops in
    // "Bin" with "skin". A failed open yields -1 and ends the loop, and last is then of no use.
    for (std::size_t slash; folder >= 0 && (slash = path.find('/', start)) != std::string::npos; start = slash + 1) {
        const std::string name = path.substr(start, slash - start);
        const int next = ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(folder);
        folder = next;
    }
    last = path.substr(start);
    return folder;
}

// The folder without its trailing '/', so that names relative to it come out plain.
std::filesystem::path FolderPath(const std::wstring& folder) {
    // "/opt/app//" becomes "/opt/app", while "/" stays. RemoveInstalledFiles depends on this: with
    // a trailing slash the system would follow a link in the last place despite O_NOFOLLOW.
    std::wstring text = folder;
    while (text.size() > 1 && text.back() == L'/')
        text.pop_back();
    return std::filesystem::path(text);
}

// The name of an entry under the folder as the manifest writes it: relative, folders with a trailing '/'.
std::string ManifestName(const std::filesystem::path& folder, const std::filesystem::directory_entry& entry) {
    std::string name = std::filesystem::path(entry.path()).lexically_relative(folder).generic_string();
    std::error_code error;
    // is_directory follows links, so the second test is needed. If a listed "Bin/" has been
    // swapped for a link, its name comes out as "Bin", which the list does not hold.
    if (entry.is_directory(error) && !entry.is_symlink(error))
        name += '/';
    return name;
}

}  // namespace

// The list is complete before the temporary file is created, so that file is not in it. The walk
// does not enter linked folders, and a failed step ends it with error set, so no partial list is
// written.
bool WriteInstallManifest(const std::wstring& folder) {
    const std::filesystem::path base = FolderPath(folder);
    std::error_code error;
    std::string text;
    for (auto it = std::filesystem::recursive_directory_iterator(base, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        const std::string name = ManifestName(base, *it);
        if (name != WideToUtf8(kInstallManifestFileName))
            text += name + "\n";
    }
    if (error)
        return false;
    const std::filesystem::path target = base / std::filesystem::path(kInstallManifestFileName);
    // Placed beside the target so that the rename stays in one file system and replaces an older
    // list in one step.
    const std::filesystem::path temporary = base / (".InstallManifest." + std::to_string(::getpid()) + ".tmp");
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        // Flushing before the test brings out errors, such as a full disk, that buffering would
        // hide. The block then closes the file before it is renamed.
        out.flush();
        if (!out) {
            out.close();
            std::filesystem::remove(temporary, error);
            return false;
        }
    }
    std::filesystem::rename(temporary, target, error);
    if (error) {
        std::filesystem::remove(temporary, error);
        return false;
    }
    return true;
}

// Looks for extra entries; listed files that are gone do not matter. An unlisted empty folder is
// enough for false, and so is a file turned folder, since the trailing slash changes its name.
bool HoldsOnlyInstalledFiles(const std::wstring& folder) {
    const std::filesystem::path base = FolderPath(folder);
    std::set<std::string> entries;
    Descriptor opened(::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (opened.fd < 0 || !ReadInstallManifest(opened.fd, entries))
        return false;
    std::error_code error;
    const std::string manifestName = WideToUtf8(kInstallManifestFileName);
    for (auto it = std::filesystem::recursive_directory_iterator(base, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        const std::string name = ManifestName(base, *it);
        if (name != manifestName && !entries.count(name))
            return false;
    }
    // A folder that cannot be read to the end may hold anything.
    return !error;
}

// Goes as far as it can and reports nothing: an entry that is missing, has changed its kind or
// cannot be removed is passed over.
void RemoveInstalledFiles(const std::wstring& folder) {
    const std::filesystem::path base = FolderPath(folder);
    // Every name is resolved from the folder itself, one step at a time and never through a link: a linked folder
    // inside (or the folder being a link) would otherwise lead the removal to files elsewhere.
    Descriptor root(::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    std::set<std::string> entries;
    if (root.fd < 0 || !ReadInstallManifest(root.fd, entries))
        return;
    // Longest names first: what a folder holds goes before the folder itself.
    std::vector<std::string> ordered(entries.begin(), entries.end());
    // A path inside a folder begins with the folder's name and is longer: "Bin/skin/a.png" (14)
    // goes before "Bin/skin/" (9), and that before "Bin/" (4).
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    for (const std::string& name : ordered) {
        std::string last;
        Descriptor parent(OpenEntryFolder(root.fd, name, last));
        struct stat status {};
        if (parent.fd < 0 || ::fstatat(parent.fd, last.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        // back() is defined here because ReadInstallManifest drops empty lines. With AT_REMOVEDIR
        // the call fails on a folder that still holds something, which keeps unlisted files in
        // place.
        const bool isFolder = name.back() == '/';
        // Only what is still the kind of thing the install laid down; a folder only once empty.
        if (isFolder ? S_ISDIR(status.st_mode) : S_ISREG(status.st_mode))
            ::unlinkat(parent.fd, last.c_str(), isFolder ? AT_REMOVEDIR : 0);
    }
    // The list does not name itself, so it is removed separately, and last: a run cut short before
    // this can be repeated from it.
    const std::string manifest = WideToUtf8(kInstallManifestFileName);
    struct stat status {};
    if (::fstatat(root.fd, manifest.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode))
        ::unlinkat(root.fd, manifest.c_str(), 0);
    // Removes only an empty folder, and never a link put in its place.
    ::rmdir(base.c_str());
}
