// CStickerShopDlg: the sticker shop. It lists the packages the server offers, shows the chosen one's description and
// preview, and hands its download to the sticker manager, which reports the progress and the end back to it.
#pragma once

#include <string>

#include "ui/BaseDlg.h"

// One row of the package list; owned by the row.
struct tagStickerShopItem {
    std::wstring title;
    std::wstring price;
    std::wstring description;
    std::wstring thumbnail;
    std::wstring preview;
    std::wstring name;
    int installed = 0;
};

class CStickerShopDlg : public CBaseDlg {
    DECLARE_DYNAMIC(CStickerShopDlg)
public:
    enum { IDD = 313 };

    // What the sticker manager reports at the end of a package download: 0 done, anything else a failure.
    static constexpr int kDownloadDone = 0;
    static constexpr int kDownloadFailed = 1;
    // The server does not know the category (or its sticker list could not be read): nothing will come.
    static constexpr int kDownloadUnknownCategory = 2;

    explicit CStickerShopDlg(CWnd* pParent = nullptr);
    ~CStickerShopDlg() override;

    // The end of a package download: the progress returns to 0, the user is told, and the dialog is enabled again.
    void OnDownloadState(int result);

    // Percent of the running package download (0: none runs); written by the sticker manager, which then
    // invalidates the window.
    int m_nProgress = 0;
};
