#include "stickers/StickerShopDlg.h"

IMPLEMENT_DYNAMIC(CStickerShopDlg, CBaseDlg)

CStickerShopDlg::CStickerShopDlg(CWnd* pParent) : CBaseDlg(IDD, pParent, TRUE) {}

CStickerShopDlg::~CStickerShopDlg() = default;

void CStickerShopDlg::OnDownloadState(int result) {
    (void)result;
    m_nProgress = 0;
    if (GetSafeHwnd())
        EnableWindow(TRUE);
}
