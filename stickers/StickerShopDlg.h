// CStickerShopDlg: the sticker shop. It lists the packages the server offers, shows the chosen one's description and
// preview, and hands its download to the sticker manager, which reports the progress and the end back to it.
#pragma once

#include <memory>
#include <string>

#include "platform/windows/ListCtrl.h"
#include "ui/BaseDlg.h"

struct tagStickerCategory;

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

    // The package list takes the left 250 pixels; the details pane the rest.
    static constexpr int kListWidth = 250;
    static constexpr int kRowHeight = 39;
    static constexpr int kWidth = 640;
    static constexpr int kMinHeight = 450;
    static constexpr int kMaxHeight = 600;

    explicit CStickerShopDlg(CWnd* pParent = nullptr);
    ~CStickerShopDlg() override;

    // The end of a package download: the progress returns to 0, the user is told, and the list and the download
    // button are enabled again; after a success the list is built anew from the catalogue.
    void OnDownloadState(int result);
    // Whether a download of this shop runs (its list and button wait; the shop can still be closed).
    bool IsWaiting() const { return m_bWaiting; }

    // The row whose details are shown, or null.
    tagStickerShopItem* m_pShownItem = nullptr;
    CListCtrl m_listPackage;
    CButton m_btnDownload;
    // The progress bar, in the details pane's coordinates.
    int m_nProgressLeft = 0;
    int m_nProgressTop = 0;
    int m_nProgressWidth = 0;
    int m_nProgressHeight = 0;
    // Percent of the running package download (0: none runs); written by the sticker manager, which then
    // invalidates the window.
    int m_nProgress = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    afx_msg void OnDownload();
    afx_msg void OnListClick(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnListCustomDraw(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnListItemChanged(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnPaint();
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* info);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    // One row for every category of the catalogue that is not built in, in catalogue order.
    void FillList();
    // Frees every row's record (the last row first) and deletes the rows.
    void ClearList();
    void LayoutControls(int cx, int cy);
    // Selects the first row and shows it.
    void SelectFirstRow();
    void DrawRow(HDC hdc, int item, UINT itemState);
    // Disables the list and the download button while a download runs, and enables them after it.
    void SetWaiting(bool waiting);
    // Enables the download button only for a shown package that can be downloaded, and not while a download runs.
    void UpdateDownloadButton();

    bool m_bWaiting = false;
    // Cleared when the object goes, so a message box that returns after the window was torn down touches nothing.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
