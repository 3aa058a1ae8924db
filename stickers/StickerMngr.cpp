#include "stickers/StickerMngr.h"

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

}  // namespace

CStickerMngr* CStickerMngr::GetInstance() {
    static CStickerMngr instance;
    return &instance;
}

void CStickerMngr::DestroyShopDlg() {
    if (!m_pShopDlg)
        return;
    if (m_pShopDlg->GetSafeHwnd())
        m_pShopDlg->DestroyWindow();
    delete m_pShopDlg;
    m_pShopDlg = nullptr;
}

bool CStickerMngr::RequestCategoryList() {
    if (m_bCategoryListLoaded)
        return false;
    // The catalogue's web request belongs to the sticker shop; until it exists the request is only counted.
    ++m_nCategoryRequests;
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
