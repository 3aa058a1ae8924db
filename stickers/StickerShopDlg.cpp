/*
 * Fills an owner-drawn list from the sticker manager's catalogue, paints the selected package
 * beside it and runs one package download at a time. The item data of a row is a heap record; the
 * selection notification makes one of them m_pShownItem, which the pane, the download button and
 * OnDownload all read. OnDownload disables the list and the button, and OnDownloadState ends that
 * wait, rebuilding the rows after a success. Rebuilding or destroying the list frees the records,
 * so m_pShownItem must be dropped with them. The controls have to be attached before the rows are
 * filled, and the list window must still exist when they are freed.
 */
#include "stickers/StickerShopDlg.h"

#include <algorithm>
#include <memory>

#include "core/Config.h"
#include "core/TextConversions.h"
#include "stickers/StickerMngr.h"
#include "ui/InforDlg.h"
#include "ui/ResManager.h"
#include "ui/SkinMngr.h"

using namespace Gdiplus;

namespace {

constexpr UINT kListId = 1001;
constexpr UINT kDownloadId = 1002;
constexpr ARGB kTitleColor = 0xFF2F2F31;
constexpr ARGB kSelectedRow = 0xFF9B9B9B;
constexpr ARGB kPlainRow = 0xFFF9F9F9;
constexpr ARGB kBarColor = 0xFF0000FF;
constexpr ARGB kBarShade = 0x78000000;  // black at alpha 120

// A picture the sticker manager fetched into its temporary folder, or null when the name cannot be a file there
// or the file is missing or no picture.
std::unique_ptr<Image> LoadShopPicture(const std::wstring& name) {
    if (!IsPlainStickerName(name))
        return nullptr;
    const std::wstring path = CStickerMngr::GetInstance()->StickerTempFolder() + name;
    std::unique_ptr<Image> picture(Image::FromFile(path.c_str()));
    // FromFile can return an object for a file it failed to read, so the status is tested as well
    // as the pointer.
    if (!picture || picture->GetLastStatus() != Ok || picture->GetWidth() == 0 || picture->GetHeight() == 0)
        return nullptr;
    return picture;
}

// Stretches the whole picture to the rectangle without keeping its proportions. The file is read
// again on each call, so a picture that arrives after the list was filled shows at the next
// repaint.
void DrawPicture(Graphics& g, const std::wstring& name, const Rect& into) {
    // The preview's width is the client width less 320, so a narrow window passes a zero or
    // negative width here.
    if (into.Width <= 0 || into.Height <= 0)
        return;
    if (std::unique_ptr<Image> picture = LoadShopPicture(name)) {
        g.DrawImage(picture.get(), into, 0, 0, static_cast<INT>(picture->GetWidth()),
                    static_cast<INT>(picture->GetHeight()), UnitPixel);
    }
}

}  // namespace

IMPLEMENT_DYNAMIC(CStickerShopDlg, CBaseDlg)

BEGIN_MESSAGE_MAP(CStickerShopDlg, CBaseDlg)
ON_COMMAND(kDownloadId, OnDownload)
ON_NOTIFY(NM_CLICK, kListId, OnListClick)
ON_NOTIFY(NM_CUSTOMDRAW, kListId, OnListCustomDraw)
ON_NOTIFY(LVN_ITEMCHANGED, kListId, OnListItemChanged)
ON_WM_SIZE()
ON_WM_TIMER()
ON_WM_PAINT()
ON_WM_GETMINMAXINFO()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CStickerShopDlg::CStickerShopDlg(CWnd* pParent) : CBaseDlg(IDD, pParent, TRUE) {}

// The flag is cleared first so that an OnDownloadState still inside its message box finds it false
// when it resumes. The window is destroyed here rather than left to the base destructor because
// this class's message map still applies, so OnDestroy runs and frees the rows' records.
CStickerShopDlg::~CStickerShopDlg() {
    *m_alive = false;
    CStickerMngr::GetInstance()->ForgetShop(this);
    if (m_hWnd)
        DestroyWindow();
}

void CStickerShopDlg::DoDataExchange(CDataExchange* pDX) {
    CBaseDlg::DoDataExchange(pDX);
    DDX_Control(pDX, kListId, m_listPackage);
    DDX_Control(pDX, kDownloadId, m_btnDownload);
}

BOOL CStickerShopDlg::OnInitDialog() {
    CBaseDlg::OnInitDialog();

    const bool skinColour = CSkinMngr::GetInstance()->m_bUseSkinColor;
    m_strTitle = LangText(L"lang.stickerdown.caption").GetString();
    Color titleColor(kTitleColor);
    Color secondColor(kTitleColor);
    Font secondFont(L"굴림", 9, FontStyleRegular, UnitPixel);
    m_skinFrame.SetTitleText(m_strTitle.c_str(),
                             CResManager::GetGlobalGdipFont(skinColour ? L"gulim.bold.11" : L"dotum.11"), titleColor,
                             &secondFont, secondColor, L"");

    m_listPackage.SetExtendedStyle(LVS_EX_FULLROWSELECT);
    // The image list only sets the row height; the rows draw their own thumbnails.
    CImageList rowHeight;
    rowHeight.Create(1, kRowHeight, ILC_COLOR32, 1, 0);
    m_listPackage.SetImageList(&rowHeight, LVSIL_SMALL);
    m_listPackage.InsertColumn(0, L"", LVCFMT_LEFT, kListWidth);

    FillList();
    SelectFirstRow();
    // With no row to show (nothing is offered) there is nothing to download.
    UpdateDownloadButton();

    CRect client;
    GetClientRect(&client);
    LayoutControls(client.Width(), client.Height());
    // These are pane coordinates: the bar lies across the preview, which spans 50 to 380
    // downwards. In a client 640 wide the bar is 320 wide and runs from 35 to 355 in a pane of
    // 390. It is set only once, which suffices because OnGetMinMaxInfo fixes the window's width.
    m_nProgressLeft = 35;
    m_nProgressTop = 200;
    m_nProgressWidth = client.Width() - 320;
    m_nProgressHeight = 30;
    m_nProgress = 0;
    return TRUE;
}

void CStickerShopDlg::FillList() {
    m_listPackage.SetRedraw(FALSE);
    for (const tagStickerCategory& category : CStickerMngr::GetInstance()->m_categories) {
        if (category.categoryprice == "default")
            continue;
        // The record holds converted copies, so a row does not depend on the catalogue entry
        // afterwards. Its installed mark is a snapshot too, which is why a finished download has
        // to rebuild the list.
        auto* item = new tagStickerShopItem;
        item->title = AnsiToWide(category.categorytitle);
        item->price = AnsiToWide(category.categoryprice);
        item->description = AnsiToWide(category.categorycontent);
        item->thumbnail = AnsiToWide(category.categorythumbnail);
        item->preview = AnsiToWide(category.categorypreview);
        item->name = AnsiToWide(category.categoryname);
        item->installed = category.installed ? 1 : 0;
        const int at = m_listPackage.GetItemCount();
        // Once inserted, the row owns the record through its item data and ClearList frees it; a
        // failed insertion leaves no owner, so it is freed here.
        if (m_listPackage.InsertItem(LVIF_TEXT | LVIF_PARAM, at, L"", 0, 0, 0, reinterpret_cast<LPARAM>(item)) < 0)
            delete item;
    }
    m_listPackage.SetRedraw(TRUE);
    m_listPackage.Invalidate(FALSE);
}

// The records can be reached only through the list's item data, so this must run while the list
// still has its window. Between the loop and DeleteAllItems the rows hold freed pointers: nothing
// placed there may read or paint a row.
void CStickerShopDlg::ClearList() {
    if (!m_listPackage.m_hWnd)
        return;
    for (int i = m_listPackage.GetItemCount() - 1; i >= 0; --i) {
        auto* item = reinterpret_cast<tagStickerShopItem*>(m_listPackage.GetItemData(i));
        if (item == m_pShownItem)
            m_pShownItem = nullptr;
        delete item;
    }
    m_listPackage.DeleteAllItems();
}

// Setting the state sends LVN_ITEMCHANGED, and OnListItemChanged then fills the pane and sets the
// button. On an empty list no notification comes, so m_pShownItem keeps the value it had.
void CStickerShopDlg::SelectFirstRow() {
    m_listPackage.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    m_listPackage.SetSelectionMark(0);
}

void CStickerShopDlg::LayoutControls(int cx, int cy) {
    // A size message can arrive before DoDataExchange has attached the controls, hence the window
    // checks.
    if (m_listPackage.m_hWnd) {
        m_listPackage.MoveWindow(0, 0, kListWidth, cy, TRUE);
        CRect inside;
        m_listPackage.GetClientRect(&inside);
        // The client width is read after the move and leaves out a vertical scroll bar, so the
        // column fits without a horizontal one.
        m_listPackage.SetColumnWidth(0, inside.Width());
    }
    // Centres the 80-pixel button in the pane: 210 is the list's 250 less half the button. With cx
    // 640 it starts at 195 + 210 = 405, and its middle, 445, is the middle of 250 to 640. Its top,
    // 380, is where the preview ends.
    if (m_btnDownload.m_hWnd)
        m_btnDownload.MoveWindow((cx - kListWidth) / 2 + 210, 380, 80, 25, TRUE);
}

void CStickerShopDlg::OnDownload() {
    if (!m_pShownItem || m_bWaiting)
        return;
    // Disabled first: a manager that cannot start the download tells the shop at once, from inside the call. Only
    // the list and the button wait: the shop itself can still be closed while the download runs.
    SetWaiting(true);
    // Copied because the record can be freed while the request is still running, when an immediate
    // failure opens the message box and the window is destroyed under it.
    const std::wstring name = m_pShownItem->name;
    CStickerMngr::GetInstance()->RequestStickerList(name, this);
}

void CStickerShopDlg::OnDownloadState(int result) {
    m_nProgress = 0;
    // Without a window there is nobody to tell and no control to enable, so only the flag is
    // reset.
    if (!m_hWnd) {
        m_bWaiting = false;
        return;
    }
    // This local copy keeps the flag readable even after the dialog object itself is gone; reading
    // m_alive then would touch freed memory.
    const std::shared_ptr<bool> alive = m_alive;
    const bool done = result == kDownloadDone;
    {
        CInforDlg box(LangText(done ? L"lang.stickerdown.complet" : L"lang.stickerdown.fail").GetString(), INFOR_BTN_OK,
                      this, INFOR_ICON_INFO);
        box.RunModal();
    }
    // The shop can go while the box runs (log-out destroys it).
    if (!*alive || !m_hWnd)
        return;
    if (done) {
        // The old record is about to be freed. Selecting the first new row sets the pointer again,
        // and m_bWaiting is still true at that moment, so the button stays disabled until
        // SetWaiting(false) below.
        m_pShownItem = nullptr;
        ClearList();
        FillList();
        SelectFirstRow();
        Invalidate(FALSE);
    } else {
        // The rows have not changed, so only the pane is repainted, without the bar. The oversized
        // right and bottom edges are clipped to the client area.
        InvalidateRect(CRect(kListWidth, 0, 0x7FFF, 0x7FFF), FALSE);
    }
    SetWaiting(false);
}

void CStickerShopDlg::SetWaiting(bool waiting) {
    m_bWaiting = waiting;
    if (m_listPackage.m_hWnd)
        m_listPackage.EnableWindow(!waiting);
    UpdateDownloadButton();
}

void CStickerShopDlg::UpdateDownloadButton() {
    // Only a package the manager would fetch: one shown, not installed, whose name can become its folder.
    const bool downloadable = m_pShownItem && m_pShownItem->installed != 1 && IsCategoryFolderName(m_pShownItem->name);
    if (m_btnDownload.m_hWnd)
        m_btnDownload.EnableWindow(!m_bWaiting && downloadable);
}

// The click itself changes nothing: a new selection arrives through OnListItemChanged, which
// serves the keyboard and SelectFirstRow as well.
void CStickerShopDlg::OnListClick(NMHDR*, LRESULT* pResult) {
    *pResult = 0;
}

void CStickerShopDlg::OnListItemChanged(NMHDR* pNMHDR, LRESULT* pResult) {
    *pResult = 0;
    // Since deselection is ignored, the pane and the button keep the last selected package even
    // when no row is highlighted.
    auto* change = reinterpret_cast<NMLISTVIEW*>(pNMHDR);
    // A row that loses its highlight (others do when a plain click picks one of several) is not the one to show.
    if (change->iItem < 0 || !(change->uNewState & LVIS_SELECTED))
        return;
    auto* item = reinterpret_cast<tagStickerShopItem*>(m_listPackage.GetItemData(change->iItem));
    if (!item)
        return;
    m_pShownItem = item;
    UpdateDownloadButton();
    CRect client;
    GetClientRect(&client);
    client.left = kListWidth;
    InvalidateRect(&client, FALSE);
}

// Asks for a notification per row, then for one after the row's default painting, and there
// DrawRow covers the row with its own picture.
void CStickerShopDlg::OnListCustomDraw(NMHDR* pNMHDR, LRESULT* pResult) {
    auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(pNMHDR);
    switch (draw->nmcd.dwDrawStage) {
        case CDDS_PREPAINT:
            *pResult = CDRF_NOTIFYITEMDRAW;
            return;
        case CDDS_ITEMPREPAINT:
            *pResult = CDRF_NOTIFYPOSTPAINT;
            return;
        case CDDS_PREERASE:
            *pResult = CDRF_SKIPDEFAULT;
            return;
        case CDDS_ITEMPOSTPAINT:
            DrawRow(draw->nmcd.hdc, static_cast<int>(draw->nmcd.dwItemSpec), draw->nmcd.uItemState);
            *pResult = CDRF_SKIPDEFAULT;
            return;
        default:
            *pResult = CDRF_DODEFAULT;
            return;
    }
}

void CStickerShopDlg::DrawRow(HDC hdc, int item, UINT itemState) {
    CRect bounds;
    if (!m_listPackage.GetItemRect(item, &bounds, LVIR_BOUNDS) || bounds.Width() <= 0 || bounds.Height() <= 0)
        return;
    auto* row = reinterpret_cast<tagStickerShopItem*>(m_listPackage.GetItemData(item));
    // The row is composed off screen and copied in one go, which avoids flicker. The inner block
    // ends the Graphics on the canvas before the canvas is drawn.
    Bitmap canvas(bounds.Width(), bounds.Height(), PixelFormat32bppARGB);
    {
        Graphics g(&canvas);
        SolidBrush background(Color((itemState & CDIS_SELECTED) ? kSelectedRow : kPlainRow));
        g.FillRectangle(&background, 0, 0, bounds.Width(), bounds.Height());
        g.SetSmoothingMode(SmoothingModeHighQuality);
        g.SetInterpolationMode(InterpolationModeHighQuality);
        if (row) {
            DrawPicture(g, row->thumbnail, Rect(2, 2, 36, 36));
            SolidBrush ink(Color(0xFF000000));
            g.DrawString(row->title.c_str(), -1, CResManager::GetGlobalGdipFont(L"dotum.11"), PointF(40, 4), &ink);
            CString price;
            price.Format(L"price : %s", row->price.c_str());
            g.DrawString(price.GetString(), -1, CResManager::GetGlobalGdipFont(L"dotum.9"), PointF(40, 22), &ink);
        }
    }
    Graphics onto(hdc);
    onto.DrawImage(&canvas, 0, bounds.top);
}

void CStickerShopDlg::OnSize(UINT type, int cx, int cy) {
    CBaseDlg::OnSize(type, cx, cy);
    LayoutControls(cx, cy);
}

void CStickerShopDlg::OnTimer(UINT_PTR id) {
    CBaseDlg::OnTimer(id);
}

void CStickerShopDlg::OnPaint() {
    // Constructed before the early return below, because it is what validates the update region;
    // otherwise WM_PAINT would keep coming.
    CPaintDC paint(this);
    CRect client;
    GetClientRect(&client);
    const int width = client.Width() - kListWidth;
    const int height = client.Height();
    if (width <= 0 || height <= 0)
        return;
    const bool skinColour = CSkinMngr::GetInstance()->m_bUseSkinColor;
    Bitmap pane(width, height, PixelFormat32bppARGB);
    {
        Graphics g(&pane);
        SolidBrush white(Color(0xFFFFFFFF));
        g.FillRectangle(&white, 0, 0, width, height);
        if (skinColour)
            DrawBackground(&g);
        g.SetInterpolationMode(InterpolationModeHighQuality);
        if (m_pShownItem) {
            StringFormat format;
            format.SetLineAlignment(StringAlignmentCenter);
            SolidBrush ink(Color(0xFF000000));
            g.DrawString(m_pShownItem->description.c_str(), -1, CResManager::GetGlobalGdipFont(L"dotum.11"),
                         RectF(20, 10, static_cast<REAL>(client.Width() - 290), 35), &format, &ink);
            // In a client 640 wide the preview is 320 wide and leaves 35 pixels free on either
            // side of the 390-pixel pane.
            DrawPicture(g, m_pShownItem->preview, Rect(35, 50, client.Width() - 320, 330));
        }
        // A manager that reports more than the whole still shows a full bar, never a bar beyond its end.
        const int progress = std::clamp(m_nProgress, 0, 100);
        // At 0 no bar is drawn at all, so it shows only while a download has reported progress.
        if (progress != 0 && m_nProgressWidth > 0 && m_nProgressHeight > 0) {
            const Color bar(skinColour ? CSkinMngr::GetInstance()->m_skinColor : kBarColor);
            SolidBrush barBrush(bar);
            g.FillRectangle(&barBrush, m_nProgressLeft, m_nProgressTop, m_nProgressWidth, m_nProgressHeight);
            const int doneTo = m_nProgressLeft + (m_nProgressWidth / 100) * progress;
            const int rest = m_nProgressLeft + m_nProgressWidth - doneTo;
            if (rest > 0) {
                // The whole bar is already filled in its colour; the translucent black only
                // darkens the part not yet done.
                SolidBrush shade{Color(kBarShade)};
                g.FillRectangle(&shade, doneTo, m_nProgressTop, rest, m_nProgressHeight);
            }
            Pen outline(bar, 1);
            g.DrawRectangle(&outline, m_nProgressLeft, m_nProgressTop, m_nProgressWidth, m_nProgressHeight);
        }
    }
    Graphics onto(paint.m_hDC);
    onto.DrawImage(&pane, kListWidth, 0);
}

// Equal least and greatest widths leave only the height free to change, between 450 and 600.
void CStickerShopDlg::OnGetMinMaxInfo(MINMAXINFO* info) {
    info->ptMinTrackSize.x = kWidth;
    info->ptMinTrackSize.y = kMinHeight;
    info->ptMaxTrackSize.x = kWidth;
    info->ptMaxTrackSize.y = kMaxHeight;
}

// On Windows a parent gets WM_DESTROY before its children are destroyed, so the list can still
// hand its records to ClearList here.
void CStickerShopDlg::OnDestroy() {
    CBaseDlg::OnDestroy();
    m_pShownItem = nullptr;
    ClearList();
}
