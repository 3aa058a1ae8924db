// The sticker manager: the sticker catalogue (the categories and their stickers), the lookups that find the file a
// received sticker code stands for, and the sticker shop window, which the main frame closes at log-out and at exit.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CWnd;

// A category's stickers: each caption is a sticker's full code, which begins with the category's code prefix.
struct tagStickerList {
    std::string icon;
    std::string categoryname;
    std::string stickerfile;
    std::map<std::string, std::string> captions;  // caption -> file name
};

// One sticker category. The texts are UTF-8.
struct tagStickerCategory {
    std::string categorytitle;
    std::string categoryname;
    std::string categoryname_Android;  // the code prefix, e.g. "(sticker_name)"
    std::string categoryprice;         // "default" marks a built-in category
    std::string categorycontent;
    std::string categorythumbnail;
    std::string categorypreview;
    bool installed = false;
    tagStickerList stickers;

    std::string GetCategoryName() const { return categoryname; }
    std::string GetCategoryCode() const { return categoryname_Android; }
    std::string GetCategoryPrice() const { return categoryprice; }
    std::string GetCategoryThumbnail() const { return categorythumbnail; }
    std::string GetCategoryPreview() const { return categorypreview; }
    tagStickerList& GetStickerList() { return stickers; }
    const tagStickerList& GetStickerList() const { return stickers; }
};

// The code up to and including its first ')'; empty when it has none.
std::wstring ExtractStickerCategoryCode(const std::wstring& code);
// Whether a name from a message or the catalogue may become one component of a path: only ASCII letters, digits,
// '.', '_' and '-', neither empty nor ".", and no "..".
bool IsPlainStickerName(const std::wstring& name);

class CStickerMngr {
public:
    static CStickerMngr* GetInstance();

    // Destroys the shop window when it has one, deletes it and forgets it.
    void DestroyShopDlg();
    // Asks for the sticker category list unless it has been loaded; returns whether a request was made.
    bool RequestCategoryList();

    // The first category whose name (or code prefix) equals the given text; null when none does.
    tagStickerCategory* FindCategoryByName(const std::wstring& name);
    tagStickerCategory* FindCategoryByCode(const std::wstring& codePrefix);

    // The file on disk a sticker code stands for (a caption of an installed category), or empty.
    std::wstring FindStickerFileByCode(const std::wstring& code);
    // The file named by a received or chosen sticker: in its installed category's folder, else (for a sticker
    // fetched on its own) in the sticker temporary folder; empty when it is in neither.
    std::wstring GetStickerFilePath(const std::wstring& code, const std::wstring& fileName);

    // The folders the lookups search (each ending with '/'): the built-in one under the install root, the
    // downloaded one and its temporary folder under the application-data folder. Empty: the application's.
    std::wstring BuiltInStickerFolder() const;
    std::wstring DownloadedStickerFolder() const;
    std::wstring StickerTempFolder() const;

    // Unpacks a downloaded package (a gzip-compressed tar) into folder/name/, returning whether it unpacked. A
    // package comes from outside: only regular files with a plain name are written (other entries are skipped and
    // the rest still written), nothing gets the executable bit, and the sizes are capped. Everything is unpacked
    // into a staging folder beside the category folder, which replaces the category folder only on success; a
    // failure leaves the previous category folder (or none) as it was.
    static bool UnpackPackage(const std::wstring& name, const std::wstring& packagePath, const std::wstring& folder);
    // The caps on a package: its file, one entry, all entries together, and the number of entries.
    static constexpr std::uintmax_t kMaxPackageBytes = 64u << 20;
    static constexpr std::uintmax_t kMaxEntryBytes = 16u << 20;
    static constexpr std::uintmax_t kMaxUnpackedBytes = 128u << 20;
    static constexpr std::size_t kMaxPackageEntries = 4096;

    CWnd* m_pShopDlg = nullptr;
    bool m_bCategoryListLoaded = false;
    int m_nCategoryRequests = 0;
    std::vector<tagStickerCategory> m_categories;
    // Sticker code -> file name of every sticker fetched on its own into the temporary folder.
    std::map<std::wstring, std::wstring> m_temporaryStickers;
    // Overrides of the folders (tests); empty means the application object's.
    std::wstring m_strBuiltInFolder;
    std::wstring m_strDownloadedFolder;
    std::wstring m_strTempFolder;

private:
    CStickerMngr() = default;
    // The folder of an installed category's files, or empty when its name cannot be one path component.
    std::wstring CategoryFolder(const tagStickerCategory& category) const;
};
