#include "stickers/StickerMngr.h"

#include <fcntl.h>
#include <unistd.h>

#include <archive.h>
#include <archive_entry.h>
#include <cryptopp/gzip.h>

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "core/DocumentDepth.h"
#include "core/TextConversions.h"
#include "core/VorbelApp.h"
#include "platform/system/Files.h"
#include "platform/windows/Wnd.h"

namespace {

std::wstring WithSeparator(std::wstring folder) {
    if (!folder.empty() && folder.back() != L'/')
        folder += L'/';
    return folder;
}

// The path when a file (not a folder) is there, else empty.
std::wstring ExistingFile(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    const bool file = attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    return file ? path : std::wstring();
}

namespace fs = std::filesystem;

// The decompressed tar holds the entries' data plus a header and padding per entry (a few blocks with extended
// headers) and its end blocks.
constexpr std::uintmax_t kMaxArchiveBytes =
    CStickerMngr::kMaxUnpackedBytes + (CStickerMngr::kMaxPackageEntries + 1) * 4096;
constexpr std::size_t kInflateStep = 4096;

// The whole package file, or false when it cannot be read or is empty or too big.
bool ReadPackage(const fs::path& path, std::string& bytes) {
    std::error_code error;
    if (!fs::is_regular_file(path, error))
        return false;
    const std::uintmax_t size = fs::file_size(path, error);
    if (error || size == 0 || size > CStickerMngr::kMaxPackageBytes)
        return false;
    std::ifstream in(path, std::ios::binary);
    bytes.assign(static_cast<std::size_t>(size), '\0');
    return in.read(bytes.data(), static_cast<std::streamsize>(size)) && in.gcount() == std::streamsize(size);
}

// Gunzips into out; false when the data is not gzip, fails its checksum or length, ends early, or inflates beyond
// the cap.
bool Inflate(const std::string& packed, std::string& out) {
    try {
        CryptoPP::Gunzip gunzip;
        out.clear();
        const auto drain = [&] {
            const auto ready = static_cast<std::size_t>(gunzip.MaxRetrievable());
            if (out.size() + ready > kMaxArchiveBytes)
                return false;
            const std::size_t at = out.size();
            out.resize(at + ready);
            gunzip.Get(reinterpret_cast<CryptoPP::byte*>(out.data() + at), ready);
            return true;
        };
        // Inflated step by step so that a small bomb never grows past the cap in memory.
        for (std::size_t pos = 0; pos < packed.size(); pos += kInflateStep) {
            const std::size_t n = std::min(kInflateStep, packed.size() - pos);
            gunzip.Put(reinterpret_cast<const CryptoPP::byte*>(packed.data() + pos), n);
            if (!drain())
                return false;
        }
        gunzip.MessageEnd();
        if (!drain())
            return false;
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

// Writes one entry's data into a new file of the staging folder, never executable, never through a link.
bool WriteEntry(const fs::path& file, const std::string& data) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    std::size_t written = 0;
    while (written < data.size()) {
        const ssize_t n = ::write(fd, data.data() + written, data.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += static_cast<std::size_t>(n);
    }
    const bool closed = ::close(fd) == 0;
    return closed && written == data.size();
}

// Reads the tar in memory and writes its plain regular files into the staging folder; false when the archive is
// damaged, breaks a cap or holds no such file.
bool ExtractArchive(const std::string& tar, const fs::path& staging) {
    std::unique_ptr<archive, int (*)(archive*)> reader(archive_read_new(), archive_read_free);
    if (!reader || archive_read_support_format_tar(reader.get()) != ARCHIVE_OK ||
        archive_read_open_memory(reader.get(), tar.data(), tar.size()) != ARCHIVE_OK)
        return false;
    std::uintmax_t total = 0;
    std::size_t entries = 0, written = 0;
    std::string data;
    for (;;) {
        archive_entry* entry = nullptr;
        const int header = archive_read_next_header(reader.get(), &entry);
        if (header == ARCHIVE_EOF)
            break;
        if (header != ARCHIVE_OK && header != ARCHIVE_WARN)
            return false;
        if (++entries > CStickerMngr::kMaxPackageEntries)
            return false;
        // Only a regular file with a plain name is written: no folder part, absolute name, "..", link or device.
        const wchar_t* wideName = archive_entry_pathname_w(entry);
        const std::wstring name = wideName ? wideName : L"";
        if (archive_entry_filetype(entry) != AE_IFREG || archive_entry_hardlink(entry) ||
            archive_entry_symlink(entry) || !IsPlainStickerName(name))
            continue;
        if (archive_entry_size_is_set(entry) &&
            static_cast<std::uintmax_t>(archive_entry_size(entry)) > CStickerMngr::kMaxEntryBytes)
            return false;
        data.clear();
        char block[16384];
        for (;;) {
            const la_ssize_t n = archive_read_data(reader.get(), block, sizeof block);
            if (n < 0)
                return false;
            if (n == 0)
                break;
            if (data.size() + static_cast<std::size_t>(n) > CStickerMngr::kMaxEntryBytes)
                return false;
            data.append(block, static_cast<std::size_t>(n));
        }
        total += data.size();
        if (total > CStickerMngr::kMaxUnpackedBytes)
            return false;
        if (!WriteEntry(staging / WideToUtf8(name), data))
            return false;
        ++written;
    }
    // A package that leaves nothing to show installs nothing.
    return written > 0;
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

namespace {

namespace pt = boost::property_tree;

// A category document or list reply larger than this is no sticker list.
constexpr std::uintmax_t kMaxDocumentBytes = 4u << 20;

// Parses JSON text from outside; throws on text that is no JSON or nests too deep.
pt::ptree ParseJson(const std::string& text) {
    if (!JsonDepthWithin(text))
        throw std::runtime_error("document nests too deep");
    std::istringstream in(text);
    pt::ptree tree;
    pt::read_json(in, tree);
    return tree;
}

// The whole file; throws when it cannot be read or is too big.
std::string ReadDocument(const std::wstring& path) {
    const fs::path file(WideToUtf8(path));
    std::error_code error;
    const std::uintmax_t size = fs::file_size(file, error);
    if (error || size > kMaxDocumentBytes)
        throw std::runtime_error("unreadable document");
    std::ifstream in(file, std::ios::binary);
    std::string text(static_cast<std::size_t>(size), '\0');
    if (!in.read(text.data(), static_cast<std::streamsize>(size)))
        throw std::runtime_error("unreadable document");
    return text;
}

// Fills a sticker list from a category document or a sticker-list reply; throws when a key is missing. The first
// entry of a repeated caption wins.
void ReadStickerList(const pt::ptree& document, tagStickerList& list, bool withStickerFile) {
    list.SetIcon(document.get<std::string>("icon"));
    if (withStickerFile)
        list.SetStickerFile(document.get<std::string>("stickerfile"));
    for (const auto& [key, sticker] : document.get_child("stickerlist")) {
        (void)key;
        list.captions.emplace(Utf8ToAnsi(sticker.get<std::string>("caption")),
                              Utf8ToAnsi(sticker.get<std::string>("filename")));
    }
}

bool FileExists(const std::wstring& path) {
    std::error_code error;
    return fs::is_regular_file(fs::path(WideToUtf8(path)), error);
}

}  // namespace

bool CStickerMngr::LoadCategories(const std::string& body, const tagStickerFolders& folders, tagCatalogueLoad& out) {
    out = tagCatalogueLoad();
    try {
        struct BuiltIn {
            const char* name;
            const char* code;
        };
        for (const BuiltIn& builtIn :
             {BuiltIn{"inza", "(스티커_인자한인자양)"}, BuiltIn{"monster", "(스티커_색색괴물)"}}) {
            tagStickerCategory category;
            category.SetCategoryTitle(builtIn.name);
            category.SetCategoryName(builtIn.name);
            category.SetCategoryCode(builtIn.code);
            category.SetCategoryPrice("default");
            const std::wstring name = Utf8ToWide(builtIn.name);
            const pt::ptree document = ParseJson(ReadDocument(folders.builtIn + name + L"/" + name + L".json"));
            category.stickers.SetCategoryName(builtIn.name);
            ReadStickerList(document, category.stickers, false);
            category.installed = true;
            out.categories.push_back(std::move(category));
        }

        std::set<std::wstring> asked;
        const auto fetch = [&](int kind, const std::string& file) {
            const std::wstring name = Utf8ToWide(file);
            // A picture name from the server becomes a file in the temporary folder only when it is a plain name.
            if (!IsPlainStickerName(name) || folders.temp.empty() || FileExists(folders.temp + name) ||
                !asked.insert(name).second)
                return;
            tagStickerFileRequest download;
            download.request.mode = TCPFileRequest::kDownloadFile;
            download.request.localFolder = folders.temp;
            download.request.fileKey = file;
            download.request.localFileName = name;
            download.record = std::make_unique<tagStickerDownload>();
            download.record->kind = kind;
            out.downloads.push_back(std::move(download));
        };
        const pt::ptree reply = ParseJson(body);
        for (const auto& [key, item] : reply.get_child("categorylist")) {
            (void)key;
            tagStickerCategory category;
            category.SetCategoryTitle(Utf8ToAnsi(item.get<std::string>("categorytitle")));
            category.SetCategoryName(Utf8ToAnsi(item.get<std::string>("categoryname")));
            category.SetCategoryCode(Utf8ToAnsi(item.get<std::string>("categoryname_Android")));
            category.SetCategoryPrice(Utf8ToAnsi(item.get<std::string>("categoryprice")));
            category.SetCategoryContent(Utf8ToAnsi(item.get<std::string>("categorycontent")));
            category.SetCategoryThumbnail(Utf8ToAnsi(item.get<std::string>("categorythumbnail")));
            category.SetCategoryPreview(Utf8ToAnsi(item.get<std::string>("categorypreview")));
            fetch(tagStickerDownload::kThumbnail, category.categorythumbnail);
            fetch(tagStickerDownload::kPreview, category.categorypreview);
            const std::wstring name = Utf8ToWide(category.categoryname);
            const std::wstring document = folders.downloaded + name + L"/" + name + L".json";
            if (IsPlainStickerName(name) && !folders.downloaded.empty() && FileExists(document)) {
                // The document is written only after its package unpacked, so it stands for a whole category. One
                // that cannot be read leaves its category offered for download again, not the catalogue unloaded.
                try {
                    tagStickerList list;
                    list.SetCategoryName(category.categoryname);
                    ReadStickerList(ParseJson(ReadDocument(document)), list, true);
                    category.stickers = std::move(list);
                    category.installed = true;
                } catch (const std::exception&) {
                }
            }
            out.categories.push_back(std::move(category));
        }
    } catch (const std::exception&) {
        out = tagCatalogueLoad();
        return false;
    }
    return true;
}

std::wstring ExtractStickerCategoryCode(const std::wstring& code) {
    const std::size_t close = code.find(L')');
    return close == std::wstring::npos ? std::wstring() : code.substr(0, close + 1);
}

bool IsPlainStickerName(const std::wstring& name) {
    // Names come from messages and from the server's catalogue; only a plain file name may reach the disk.
    if (name.empty() || name == L"." || name.find(L"..") != std::wstring::npos)
        return false;
    for (const wchar_t c : name) {
        const bool plain = (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') ||
                           c == L'.' || c == L'_' || c == L'-';
        if (!plain)
            return false;
    }
    return true;
}

tagStickerCategory* CStickerMngr::FindCategoryByName(const std::wstring& name) {
    const std::string wanted = WideToAnsi(name);
    for (tagStickerCategory& category : m_categories) {
        if (category.categoryname == wanted)
            return &category;
    }
    return nullptr;
}

tagStickerCategory* CStickerMngr::FindCategoryByCode(const std::wstring& codePrefix) {
    const std::string wanted = WideToAnsi(codePrefix);
    for (tagStickerCategory& category : m_categories) {
        if (category.categoryname_Android == wanted)
            return &category;
    }
    return nullptr;
}

std::wstring CStickerMngr::CategoryFolder(const tagStickerCategory& category) const {
    const std::wstring name = AnsiToWide(category.categoryname);
    if (!IsPlainStickerName(name))
        return {};
    const std::wstring root = category.categoryprice == "default" ? BuiltInStickerFolder() : DownloadedStickerFolder();
    return root.empty() ? std::wstring() : root + name + L"/";
}

std::wstring CStickerMngr::FindStickerFileByCode(const std::wstring& code) {
    const std::size_t first = code.find_first_not_of(L" \t\r\n\v\f");
    if (first == std::wstring::npos)
        return {};
    const std::wstring trimmed = code.substr(first, code.find_last_not_of(L" \t\r\n\v\f") - first + 1);
    const tagStickerCategory* category = FindCategoryByCode(ExtractStickerCategoryCode(trimmed));
    if (!category || !category->installed)
        return {};
    const auto& captions = category->stickers.captions;
    const auto caption = captions.find(WideToAnsi(trimmed));
    if (caption == captions.end())
        return {};
    const std::wstring fileName = AnsiToWide(caption->second);
    const std::wstring folder = CategoryFolder(*category);
    if (folder.empty() || !IsPlainStickerName(fileName))
        return {};
    return ExistingFile(folder + fileName);
}

std::wstring CStickerMngr::GetStickerFilePath(const std::wstring& code, const std::wstring& fileName) {
    if (!IsPlainStickerName(fileName))
        return {};
    const tagStickerCategory* category = FindCategoryByCode(ExtractStickerCategoryCode(code));
    if (category && category->installed) {
        const std::wstring folder = CategoryFolder(*category);
        if (!folder.empty()) {
            const std::wstring path = ExistingFile(folder + fileName);
            if (!path.empty())
                return path;
        }
    }
    if (m_temporaryStickers.count(code)) {
        const std::wstring folder = StickerTempFolder();
        if (!folder.empty())
            return ExistingFile(folder + fileName);
    }
    return {};
}

std::wstring CStickerMngr::BuiltInStickerFolder() const {
    return WithSeparator(m_strBuiltInFolder.empty() ? std::wstring(theApp.m_strStickerFolder.GetString())
                                                    : m_strBuiltInFolder);
}

std::wstring CStickerMngr::DownloadedStickerFolder() const {
    return WithSeparator(m_strDownloadedFolder.empty() ? std::wstring(theApp.m_strUserStickerFolder.GetString())
                                                       : m_strDownloadedFolder);
}

std::wstring CStickerMngr::StickerTempFolder() const {
    return WithSeparator(m_strTempFolder.empty() ? std::wstring(theApp.m_strUserStickerTempFolder.GetString())
                                                 : m_strTempFolder);
}

std::wstring CStickerMngr::PackageFolder() const {
    return WithSeparator(m_strPackageFolder.empty() ? std::wstring(theApp.m_strTempFolder.GetString())
                                                    : m_strPackageFolder);
}

CStickerMngr::tagStickerFolders CStickerMngr::Folders() const {
    return {BuiltInStickerFolder(), DownloadedStickerFolder(), StickerTempFolder()};
}

bool CStickerMngr::UnpackPackage(const std::wstring& name, const std::wstring& packagePath,
                                 const std::wstring& folder) {
    // The name comes from the server and becomes one path component.
    if (!IsPlainStickerName(name) || folder.empty())
        return false;
    const fs::path root(WideToUtf8(folder));
    const std::string category = WideToUtf8(name);
    std::error_code error;
    fs::create_directories(root, error);
    if (!fs::is_directory(root, error))
        return false;

    std::string packed, tar;
    if (!ReadPackage(fs::path(WideToUtf8(packagePath)), packed) || !Inflate(packed, tar))
        return false;
    packed = std::string();

    RemoveSideFolders(root, category);
    const fs::path staging = MakeSideFolder(root, category, "unpack");
    if (staging.empty())
        return false;
    const bool unpacked = ExtractArchive(tar, staging) && ReplaceFolder(staging, root / category, root, category);
    if (!unpacked)
        fs::remove_all(staging, error);
    return unpacked;
}
