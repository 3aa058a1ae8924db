// The sticker manager. Here: its sticker shop window, which the main frame closes at log-out and at exit, and the
// category-list request made when the main view appears; the shop and the catalogue come with their own windows.
#pragma once

class CWnd;

class CStickerMngr {
public:
    static CStickerMngr* GetInstance();

    // Destroys the shop window when it has one, deletes it and forgets it.
    void DestroyShopDlg();
    // Asks for the sticker category list unless it has been loaded; returns whether a request was made.
    bool RequestCategoryList();

    CWnd* m_pShopDlg = nullptr;
    bool m_bCategoryListLoaded = false;
    int m_nCategoryRequests = 0;

private:
    CStickerMngr() = default;
};
