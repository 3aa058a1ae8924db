#include "stickers/StickerMngr.h"

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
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
#include "platform/system/NewFile.h"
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

// The path of a complete file of the sticker temporary folder, or empty. A file takes its name there only once it
// is whole, so a regular file that is not empty is complete; an empty one is what a broken transfer left before
// transfers wrote beside their target. Hidden names are the transfers' partial files, and a link is nothing the
// program put there.
std::wstring CachedFile(const std::wstring& folder, const std::wstring& fileName) {
    if (fileName.empty() || fileName.front() == L'.')
        return {};
    const std::wstring path = folder + fileName;
    struct stat info {};
    if (::lstat(WideToUtf8(path).c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size == 0)
        return {};
    return path;
}

// A numbered copy of a plain name: "stem (N).ext" where "stem.ext" is plain and N a number.
bool IsNumberedCopyName(const std::string& name) {
    const std::size_t open = name.rfind(" (");
    if (open == std::string::npos)
        return false;
    const std::size_t close = name.find(')', open);
    if (close == std::string::npos || close == open + 2 ||
        !std::all_of(name.begin() + open + 2, name.begin() + close, [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    const std::string extension = name.substr(close + 1);
    if (!extension.empty() && (extension.front() != '.' || extension.find('.', 1) != std::string::npos))
        return false;
    return IsPlainStickerName(Utf8ToWide(name.substr(0, open) + extension));
}

// Removes the folder's regular files of this user whose names the leftover check accepts, found and removed
// relative to the folder opened without following a link.
void RemoveFilesIn(const std::wstring& folder, bool (*leftover)(const std::string&)) {
    std::string path = WideToUtf8(folder);
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    if (path.empty())
        return;
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0)
        return;
    DIR* directory = ::fdopendir(descriptor);
    if (!directory) {
        ::close(descriptor);
        return;
    }
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(directory)) {
        const std::string name = entry->d_name;
        struct stat info {};
        if (leftover(name) && ::fstatat(descriptor, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(info.st_mode) && info.st_uid == ::geteuid())
            names.push_back(name);
    }
    // Removing a name never follows it, even one that became a link meanwhile.
    for (const std::string& name : names)
        ::unlinkat(descriptor, name.c_str(), 0);
    ::closedir(directory);
}

}  // namespace

void CStickerMngr::CleanTemporaryFolders(const std::wstring& stickerTemp, const std::wstring& packageFolder) {
    RemoveAbandonedPartialFiles(stickerTemp);
    RemoveAbandonedPartialFiles(packageFolder);
    RemoveFilesIn(stickerTemp, &IsNumberedCopyName);
}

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

// Whether a shop picture is already in the temporary folder. An empty file is what a transfer that broke off left
// there before transfers wrote beside their target; it goes, so that the picture is fetched again.
bool HasShopPicture(const std::wstring& path) {
    const fs::path file(WideToUtf8(path));
    std::error_code error;
    if (!fs::is_regular_file(fs::symlink_status(file, error)))
        return fs::exists(fs::symlink_status(file, error));
    if (fs::file_size(file, error) != 0 || error)
        return true;
    fs::remove(file, error);
    return false;
}

}  // namespace

bool CStickerMngr::LoadCategories(const std::string& body, const tagStickerFolders& folders, tagCatalogueLoad& out) {
    out = tagCatalogueLoad();
    // The listed categories join the built-in ones only once the whole reply has been read.
    std::vector<tagStickerCategory> listed;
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
            if (!IsPlainStickerName(name) || folders.temp.empty() || HasShopPicture(folders.temp + name) ||
                !asked.insert(name).second)
                return;
            tagStickerFileRequest download;
            download.request.mode = TCPFileRequest::kDownloadFile;
            download.request.localFolder = folders.temp;
            download.request.fileKey = file;
            download.request.localFileName = name;
            // The temporary folder is the program's own cache: a fetched picture takes its own name.
            download.request.replaceExisting = true;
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
            if (IsCategoryFolderName(name) && !folders.downloaded.empty() && FileExists(document)) {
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
            listed.push_back(std::move(category));
        }
    } catch (const std::exception&) {
        // The built-in categories read so far ship with the program and stay; nothing of the reply is kept.
        out.downloads.clear();
        return false;
    }
    out.categories.insert(out.categories.end(), std::make_move_iterator(listed.begin()),
                          std::make_move_iterator(listed.end()));
    out.listed = true;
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

bool IsCategoryFolderName(const std::wstring& name) {
    if (!IsPlainStickerName(name) || name.front() == L'.')
        return false;
    std::wstring lower = name;
    for (wchar_t& c : lower)
        c = (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c;
    // Unpacking a category swaps its folder whole: one named like the temporary folder would take the shop pictures
    // and the single stickers with it.
    return lower != L"temp";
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
    const bool builtIn = category.categoryprice == "default";
    if (builtIn ? !IsPlainStickerName(name) : !IsCategoryFolderName(name))
        return {};
    const std::wstring root = builtIn ? BuiltInStickerFolder() : DownloadedStickerFolder();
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
    // Fetched on its own, in this run or an earlier one: the cache holds it whole under its own name.
    const std::wstring folder = StickerTempFolder();
    return folder.empty() ? std::wstring() : CachedFile(folder, fileName);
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
