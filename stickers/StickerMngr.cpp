#include "stickers/StickerMngr.h"

#include "platform/windows/Wnd.h"

CStickerMngr* CStickerMngr::GetInstance() {
    static CStickerMngr instance;
    return &instance;
}

void CStickerMngr::DestroyShopDlg() {
    if (!m_pShopDlg) return;
    if (m_pShopDlg->GetSafeHwnd()) m_pShopDlg->DestroyWindow();
    delete m_pShopDlg;
    m_pShopDlg = nullptr;
}

bool CStickerMngr::RequestCategoryList() {
    if (m_bCategoryListLoaded) return false;
    // The catalogue's web request belongs to the sticker shop; until it exists the request is only counted.
    ++m_nCategoryRequests;
    return true;
}
