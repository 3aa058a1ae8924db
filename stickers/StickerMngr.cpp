#include "stickers/StickerMngr.h"

#include "platform/windows/Wnd.h"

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
    std::size_t close = code.find(L')');
    return close == std::wstring::npos ? std::wstring() : code.substr(0, close + 1);
}

bool IsPlainStickerName(const std::wstring&) {
    return false;
}
tagStickerCategory* CStickerMngr::FindCategoryByName(const std::wstring&) {
    return nullptr;
}
tagStickerCategory* CStickerMngr::FindCategoryByCode(const std::wstring&) {
    return nullptr;
}
std::wstring CStickerMngr::FindStickerFileByCode(const std::wstring&) {
    return {};
}
std::wstring CStickerMngr::GetStickerFilePath(const std::wstring&, const std::wstring&) {
    return {};
}
std::wstring CStickerMngr::BuiltInStickerFolder() const {
    return m_strBuiltInFolder;
}
std::wstring CStickerMngr::DownloadedStickerFolder() const {
    return m_strDownloadedFolder;
}
std::wstring CStickerMngr::StickerTempFolder() const {
    return m_strTempFolder;
}
std::wstring CStickerMngr::CategoryFolder(const tagStickerCategory&) const {
    return {};
}
