/*
 * Builds the pop-up's two lists and package strip when the window is created, then lets
 * notifications drive everything else. An emoticon cell stores only its text code, which is looked
 * up again for painting and for clicks, while a sticker row carries a pointer to a heap item that
 * this class owns. Painting goes from OnCustomDraw through the row or cell drawer into PaintCell.
 * Clicks become messages to the owner window or, on the strip, a refill of the sticker list. Which
 * list is visible is the only record of the selected tab, and the sticker items must be freed
 * while their list window still exists.
 */
#include "chat/EmoticonWnd.h"

#include "chat/ChatMessages.h"
#include "core/Config.h"
#include "core/TextConversions.h"
#include "core/VorbelApp.h"
#include "platform/gdiplus/Gdiplus.h"
#include "stickers/EmoticonMngr.h"
#include "stickers/StickerItem.h"
#include "stickers/StickerMngr.h"
#include "ui/MemDC.h"
#include "ui/ResManager.h"

// The two ON_NOTIFY_RANGE entries need the child ids to stay consecutive: custom draw covers 1 and
// 2, clicks cover 1 to 3. The handlers treat the last id of their range as the remaining case, so
// a new child needs an id outside the ranges or a branch of its own.
IMPLEMENT_DYNAMIC(CEmoticonWnd, CWnd)

BEGIN_MESSAGE_MAP(CEmoticonWnd, CWnd)
ON_WM_CREATE()
ON_WM_PAINT()
ON_WM_NCHITTEST()
ON_NOTIFY_RANGE(NM_CUSTOMDRAW, CEmoticonWnd::kEmoticonListId, CEmoticonWnd::kStickerListId, OnCustomDraw)
ON_NOTIFY_RANGE(NM_CLICK, CEmoticonWnd::kEmoticonListId, CEmoticonWnd::kPackageStripId, OnListClick)
ON_WM_LBUTTONDOWN()
ON_WM_NCLBUTTONDOWN()
ON_WM_SETFOCUS()
ON_WM_ACTIVATE()
ON_WM_DESTROY()
ON_WM_KEYDOWN()
END_MESSAGE_MAP()

namespace {

// The vertical bands in client pixels: tabs from 8 to 38, package strip from 38 to 68, stickers
// below. The emoticon list starts at 38 as well, since its tab has no strip.
constexpr int kTabTop = 8;
constexpr int kTabBottom = 38;
constexpr int kStripBottom = 68;
constexpr int kRowHeight = 39;
constexpr int kColumnWidth = 40;
constexpr int kEmoticonSize = 30;
constexpr int kStickerCellWidth = 76;
constexpr int kStickerCellHeight = 80;
// A tab is two edges and a stretched middle: 3 + 74 + 3 = 80, the width of the tab rectangles set
// in CreateLists. Change them together.
constexpr int kTabEdge = 3;
constexpr int kTabMiddle = 74;

// Paints into an off-screen white bitmap the size of bounds, then copies it onto the list's DC in one piece.
template <typename Draw>
void PaintCell(HDC target, const CRect& bounds, Draw draw) {
    CDC* dc = CDC::FromHandle(target);
    CDC memory;
    memory.CreateCompatibleDC(dc);
    CBitmap canvas;
    // Made compatible with the target DC, not with memory: a new memory DC holds a monochrome
    // bitmap, and a canvas matched to it would lose the colours.
    canvas.CreateCompatibleBitmap(dc, bounds.Width(), bounds.Height());
    CBitmap* previous = memory.SelectObject(&canvas);
    {
        // The inner block ends the Graphics object before the copy, so its drawing is finished in
        // the bitmap by then. The callback draws in canvas coordinates, where (0, 0) is the corner
        // of the cell and not of the list.
        Gdiplus::Graphics g(memory.m_hDC);
        Gdiplus::SolidBrush white(Gdiplus::Color(0xFFFFFFFF));
        g.FillRectangle(&white, 0, 0, bounds.Width(), bounds.Height());
        g.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
        g.SetInterpolationMode(Gdiplus::InterpolationModeHighQuality);
        draw(g);
    }
    dc->BitBlt(bounds.left, bounds.top, bounds.Width(), bounds.Height(), &memory, 0, 0, SRCCOPY);
    // The old bitmap goes back first because canvas is destroyed before memory, and GDI does not
    // delete a bitmap that is still selected into a DC.
    memory.SelectObject(previous);
}

// Chooses between the two sticker folders. The marker may stand anywhere in the file name, and the
// comparison is case-sensitive.
bool IsBuiltInStickerFile(const std::wstring& fileName) {
    return fileName.find(L"sticker_vorbel2") != std::wstring::npos ||
           fileName.find(L"sticker_vorbel1") != std::wstring::npos;
}

}  // namespace

CEmoticonWnd::~CEmoticonWnd() {
    // Destroyed here, while this class's members and message map still exist, so that OnDestroy
    // runs and frees the sticker items. In the base destructor it would be too late for that.
    if (GetSafeHwnd())
        DestroyWindow();
}

BOOL CEmoticonWnd::Create(CWnd* owner) {
    LPCTSTR className =
        AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, nullptr, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    // For a WS_POPUP window the handle passed here is an owner, not a parent, yet GetParent
    // returns it. The handlers below reach the chat window that way.
    return CreateEx(WS_EX_TOOLWINDOW, className, L"EmoticonWnd", WS_POPUP | WS_BORDER, 5, 5, kWidth, kHeight,
                    owner ? owner->GetSafeHwnd() : nullptr, nullptr);
}

int CEmoticonWnd::OnCreate(LPCREATESTRUCT cs) {
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    CreateLists();
    CRect client;
    GetClientRect(&client);
    // An 18 by 18 square, 8 pixels from the top and right edges: in a client area 270 wide it
    // spans x from 244 to 262. It is in client coordinates, as are the tab rectangles.
    m_rcClose.SetRect(client.right - 26, client.top + 8, client.right - 8, client.top + 26);
    return 0;
}

void CEmoticonWnd::CreateLists() {
    m_rcEmoticonTab.SetRect(8, kTabTop, 88, kTabBottom);
    m_rcStickerTab.SetRect(88, kTabTop, 168, kTabBottom);
    CRect client;
    GetClientRect(&client);

    m_listEmoticon.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_NOCOLUMNHEADER,
                          CRect(12, kTabBottom, client.right, client.bottom), this, kEmoticonListId);
    m_listEmoticon.SetExtendedStyle(LVS_EX_FULLROWSELECT);
    m_listEmoticon.SetRedraw(FALSE);
    {
        // The list keeps only the size of its image list: a list of 1 x 39 makes the rows 39 pixels high.
        CImageList rows;
        rows.Create(1, kRowHeight, ILC_COLOR32, 1, 1);
        m_listEmoticon.SetImageList(&rows, LVSIL_SMALL);
        rows.DeleteImageList();
    }
    for (int column = 0; column < kColumns; ++column)
        m_listEmoticon.InsertColumn(column, std::to_wstring(column + 1).c_str(), LVCFMT_CENTER, kColumnWidth);

    // Six emoticons a row; an emoticon without a Korean code ends its row, so the grid can hold short rows, and
    // a count that is a multiple of six leaves an empty last row.
    CEmoticonMngr* emoticons = CEmoticonMngr::GetInstance();
    const int count = emoticons->GetCount();
    int next = 0;
    for (int row = 0; row <= count / kColumns; ++row) {
        // next runs on across rows rather than being computed from row and column, because a short
        // row shifts everything after it.
        m_listEmoticon.InsertItem(row, emoticons->GetEmoticonText(next++, CEmoticonMngr::kKorean).c_str());
        for (int column = 1; column < kColumns; ++column) {
            const std::wstring code = emoticons->GetEmoticonText(next++, CEmoticonMngr::kKorean);
            // next has already moved past the empty code, so the following row starts with the
            // emoticon after it. If index 3 has no code, the first row keeps 0 to 2 and the second
            // starts at 4.
            if (code.empty())
                break;
            m_listEmoticon.SetItemText(row, column, code.c_str());
        }
    }
    m_listEmoticon.SetRedraw(TRUE);

    // The strip and the sticker list are created without WS_VISIBLE, so the pop-up opens on the
    // emoticon tab.
    m_wndPackage.Create(WS_CHILD, CRect(0, kTabBottom, client.right, kStripBottom), this, kPackageStripId);

    m_listSticker.Create(WS_CHILD | LVS_ICON | LVS_SINGLESEL | LVS_NOCOLUMNHEADER,
                         CRect(0, kStripBottom, client.right, client.bottom), this, kStickerListId);
    m_listSticker.SetExtendedStyle(LVS_EX_FULLROWSELECT);
    {
        CImageList cells;
        // In icon view the size of the normal image list sets the room for each sticker, here 76
        // by 80. The image itself is never needed, as DrawStickerCell paints over the whole cell.
        cells.Create(kStickerCellWidth, kStickerCellHeight, ILC_COLOR32, 1, 1);
        m_listSticker.SetImageList(&cells, LVSIL_NORMAL);
        cells.DeleteImageList();
    }

    // Categories that are not installed get no tab, so a tab's index does not match the category's
    // index. Each tab therefore carries the category name, by which FillStickerList finds it
    // again.
    for (const tagStickerCategory& category : CStickerMngr::GetInstance()->m_categories) {
        if (!category.installed)
            continue;
        tagStickerPackageTab tab;
        tab.kind =
            category.categoryprice == "default" ? tagStickerPackageTab::kBuiltIn : tagStickerPackageTab::kDownloaded;
        tab.selectedImage = tab.normalImage = AnsiToWide(category.GetStickerList().icon);
        tab.categoryName = AnsiToWide(category.categoryname);
        m_wndPackage.m_tabs.push_back(std::move(tab));
    }
    m_wndPackage.m_tabs.push_back(tagStickerPackageTab{tagStickerPackageTab::kMore, L"", L"", L""});

    const tagStickerPackageTab* first = m_wndPackage.GetSelectedTab();
    // The first category is loaded now although its list is still hidden, so switching tabs only
    // has to show it. With no installed category the strip holds just the kMore tab, which has no
    // stickers to list.
    if (first && first->kind != tagStickerPackageTab::kMore)
        FillStickerList(first->categoryName, true);
}

void CEmoticonWnd::FillStickerList(const std::wstring& categoryName, bool atCreation) {
    CStickerMngr* manager = CStickerMngr::GetInstance();
    const tagStickerCategory* category = manager->FindCategoryByName(categoryName);
    // An unknown category changes nothing in the list, so the caller decides whether old rows
    // stay.
    if (!category)
        return;
    const std::wstring name = AnsiToWide(category->categoryname);
    // The texts are never shown; they differ only by when the list was filled.
    const std::wstring rowText = atCreation ? name : AnsiToWide(category->categoryname_Android);
    m_listSticker.SetRedraw(FALSE);
    // Rows are inserted from the top and none are removed, so a list that is already filled must
    // go through ClearStickerList first.
    int position = 0;
    for (const auto& [caption, file] : category->GetStickerList().captions) {
        const std::wstring fileName = AnsiToWide(file);
        // A name from the catalogue becomes a path only when it is one plain component.
        if (!IsPlainStickerName(name) || !IsPlainStickerName(fileName))
            continue;
        const std::wstring folder =
            IsBuiltInStickerFile(fileName) ? manager->BuiltInStickerFolder() : manager->DownloadedStickerFolder();
        // Nothing is put between folder and name, so both folder strings must end with a
        // separator.
        const std::wstring path = folder + name + L"/" + fileName;
        // From SetItemData on, the row holds the only pointer to the item, and ClearStickerList is
        // what deletes it.
        auto* item = new tagStickerItem;
        // FromFile can return an object even for a file it could not read, so the status is
        // checked when the cell is painted.
        item->preview = Gdiplus::Image::FromFile(path.c_str());
        item->fileName = fileName;
        item->caption = AnsiToWide(caption);
        const int row = m_listSticker.InsertItem(LVIF_TEXT | LVIF_IMAGE, position, rowText.c_str(), 0, 0, 0, 0);
        // An item that did not get into the list would have no owner, so it is deleted here.
        // position then stays put, and the next sticker takes the same place without a gap.
        if (row < 0 || !m_listSticker.SetItemData(row, reinterpret_cast<DWORD_PTR>(item))) {
            delete item;
            continue;
        }
        ++position;
    }
    m_listSticker.SetRedraw(TRUE);
}

void CEmoticonWnd::ClearStickerList() {
    // OnDestroy may run for a window whose sticker list was never created.
    if (!m_listSticker.GetSafeHwnd())
        return;
    for (int row = 0; row < m_listSticker.GetItemCount(); ++row) {
        delete reinterpret_cast<tagStickerItem*>(m_listSticker.GetItemData(row));
        // Cleared before the rows go, so a paint or click that arrives in between finds null,
        // which both handlers test for, and not a deleted item.
        m_listSticker.SetItemData(row, 0);
    }
    m_listSticker.DeleteAllItems();
}

// Hiding and showing the lists is what switches the tab, as OnPaint and OnSetFocus ask the
// emoticon list whether it is visible. The Invalidate redraws the tab images and captions for the
// new state.
void CEmoticonWnd::ShowEmoticonTab() {
    m_listSticker.ShowWindow(SW_HIDE);
    m_wndPackage.ShowWindow(SW_HIDE);
    m_listEmoticon.ShowWindow(SW_SHOW);
    m_listEmoticon.SetFocus();
    Invalidate(TRUE);
}

void CEmoticonWnd::ShowStickerTab() {
    m_listEmoticon.ShowWindow(SW_HIDE);
    m_listSticker.ShowWindow(SW_SHOW);
    m_wndPackage.ShowWindow(SW_SHOW);
    m_listSticker.SetFocus();
    Invalidate(TRUE);
}

void CEmoticonWnd::OnPaint() {
    CPaintDC paint(this);
    CRect client;
    GetClientRect(&client);
    const int width = client.Width();
    const int height = client.Height();
    if (width <= 0 || height <= 0)
        return;
    {
        // The block takes memory out of scope before paint, the DC it was built on, and g before
        // memory.
        VORBEL::CMemDC memory(&paint, &client);
        Gdiplus::Graphics g(memory.GetSafeHdc());
        Gdiplus::SolidBrush white(Gdiplus::Color(0xFFFFFFFF));
        g.FillRectangle(&white, 0, 0, width, height);
        Gdiplus::Pen line(Gdiplus::Color(0xFFCBCBCB), 1.0f);
        g.DrawLine(&line, 0, kTabBottom - 1, width, kTabBottom - 1);

        Gdiplus::Image* close = CResManager::GetGlobalImage(L"frame.close.bt");
        // The 16 by 16 source is enlarged to the 18 by 18 close box. A missing image leaves the
        // box undrawn, but it still reacts to clicks.
        if (close && close->GetLastStatus() == Gdiplus::Ok)
            g.DrawImage(close, Gdiplus::Rect(m_rcClose.left, m_rcClose.top, m_rcClose.Width(), m_rcClose.Height()), 0,
                        0, 16, 16, Gdiplus::UnitPixel);

        if (m_listEmoticon.GetSafeHwnd() && m_listSticker.GetSafeHwnd()) {
            const bool emoticonSelected = m_listEmoticon.IsWindowVisible() != FALSE;
            Gdiplus::Image* tabs = CResManager::GetGlobalImage(L"emoticon.tab.bg");
            // The strip holds the selected tab's left edge, middle column and right edge, then the unselected one's.
            auto drawTab = [&](int x, bool selected) {
                if (!tabs || tabs->GetLastStatus() != Gdiplus::Ok)
                    return;
                // Each state takes 3 + 1 + 3 = 7 columns. The selected tab reads 0 to 2, 3 and 4
                // to 6, the unselected one 7 to 9, 10 and 11 to 13; the single middle column is
                // stretched over 74 pixels.
                const int source = selected ? 0 : 7;
                g.DrawImage(tabs, Gdiplus::Rect(x, kTabTop, kTabEdge, 30), source, 0, kTabEdge, 30, Gdiplus::UnitPixel);
                g.DrawImage(tabs, Gdiplus::Rect(x + kTabEdge, kTabTop, kTabMiddle, 30), source + 3, 0, 1, 30,
                            Gdiplus::UnitPixel);
                g.DrawImage(tabs, Gdiplus::Rect(x + kTabEdge + kTabMiddle, kTabTop, kTabEdge, 30), source + 4, 0,
                            kTabEdge, 30, Gdiplus::UnitPixel);
            };
            drawTab(m_rcEmoticonTab.left, emoticonSelected);
            drawTab(m_rcStickerTab.left, !emoticonSelected);

            Gdiplus::StringFormat format;
            format.SetAlignment(Gdiplus::StringAlignmentCenter);
            format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
            Gdiplus::Font* font = CResManager::GetGlobalGdipFont(L"dotum.11");
            auto drawCaption = [&](const CRect& tab, const CString& text, bool selected) {
                if (!font)
                    return;
                Gdiplus::SolidBrush brush(Gdiplus::Color(selected ? 0xFF000000 : 0xFF96979B));
                // The box keeps the tab's height but starts 4 pixels lower, so the text is centred
                // at y 27 and not at 23, the middle of the tab.
                const Gdiplus::RectF box(static_cast<Gdiplus::REAL>(tab.left), static_cast<Gdiplus::REAL>(tab.top + 4),
                                         static_cast<Gdiplus::REAL>(tab.Width()),
                                         static_cast<Gdiplus::REAL>(tab.Height()));
                g.DrawString(text.GetString(), text.GetLength(), font, box, &format, &brush);
            };
            drawCaption(m_rcEmoticonTab, LangText(L"lang.emoticon.tab1", L"이모티콘"), emoticonSelected);
            drawCaption(m_rcStickerTab, LangText(L"lang.emoticon.tab2", L"스티커"), !emoticonSelected);
        }
    }
}

LRESULT CEmoticonWnd::OnNcHitTest(CPoint point) {
    CRect window;
    GetWindowRect(&window);
    // The top edge is a handle for dragging the pop-up.
    if (point.y < window.top + kTabTop && window.PtInRect(point))
        return HTCAPTION;
    return CWnd::OnNcHitTest(point);
}

void CEmoticonWnd::OnCustomDraw(UINT id, NMHDR* pNMHDR, LRESULT* pResult) {
    auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(pNMHDR);
    // Each answer asks for the next stage: without CDRF_NOTIFYITEMDRAW no item stage arrives, and
    // without CDRF_NOTIFYPOSTPAINT the last one is missing. The cell is painted in that last
    // stage, so it covers whatever the control drew itself.
    switch (draw->nmcd.dwDrawStage) {
        case CDDS_PREPAINT:
            *pResult = CDRF_NOTIFYITEMDRAW;
            return;
        case CDDS_PREERASE:
            *pResult = CDRF_SKIPDEFAULT;
            return;
        case CDDS_ITEMPREPAINT:
            *pResult = CDRF_NOTIFYPOSTPAINT;
            return;
        case CDDS_ITEMPOSTPAINT: {
            const int item = static_cast<int>(draw->nmcd.dwItemSpec);
            CListCtrl& list = id == kEmoticonListId ? m_listEmoticon : m_listSticker;
            CRect bounds;
            // An empty rectangle would give PaintCell a bitmap without any area.
            if (list.GetItemRect(item, &bounds, LVIR_BOUNDS) && !bounds.IsRectEmpty()) {
                if (id == kEmoticonListId)
                    DrawEmoticonRow(draw->nmcd.hdc, item, bounds);
                else
                    DrawStickerCell(draw->nmcd.hdc, item, bounds);
            }
            *pResult = CDRF_SKIPDEFAULT;
            return;
        }
        default:
            *pResult = 0;
            return;
    }
}

void CEmoticonWnd::DrawEmoticonRow(HDC hdc, int item, const CRect& bounds) {
    CHeaderCtrl* header = m_listEmoticon.GetHeaderCtrl();
    const int columns = header ? header->GetItemCount() : 0;
    CEmoticonMngr* emoticons = CEmoticonMngr::GetInstance();
    PaintCell(hdc, bounds, [&](Gdiplus::Graphics& g) {
        int left = 0;
        for (int column = 0; column < columns; ++column) {
            const CString code = m_listEmoticon.GetItemText(item, column);
            if (Gdiplus::Bitmap* picture = emoticons->FindEmoticonBitmap(code.GetString()))
                g.DrawImage(picture, Gdiplus::Rect(left, 4, kEmoticonSize, kEmoticonSize));
            // Moves on even when a code has no picture, so later pictures stay under their own
            // columns: with 40-pixel columns, column 3 is drawn at x 120. OnListClick depends on
            // this match between picture and column.
            left += m_listEmoticon.GetColumnWidth(column);
        }
    });
}

void CEmoticonWnd::DrawStickerCell(HDC hdc, int item, const CRect& bounds) {
    const auto* sticker = reinterpret_cast<const tagStickerItem*>(m_listSticker.GetItemData(item));
    PaintCell(hdc, bounds, [&](Gdiplus::Graphics& g) {
        // A picture that could not be read leaves the cell white.
        if (sticker && sticker->preview && sticker->preview->GetLastStatus() == Gdiplus::Ok)
            g.DrawImage(sticker->preview, Gdiplus::Rect(4, 6, bounds.Width() - 8, bounds.Height() - 12));
    });
}

void CEmoticonWnd::OnListClick(UINT id, NMHDR* pNMHDR, LRESULT* pResult) {
    *pResult = 1;
    CWnd* owner = GetParent();
    if (id == kEmoticonListId) {
        const auto* click = reinterpret_cast<const NMITEMACTIVATE*>(pNMHDR);
        // A click beside the rows has item -1 and gives an empty code. The message is sent even
        // then, so the owner must handle the index that FindEmoticonIndex returns for an empty
        // code.
        const CString code = click->iItem >= 0 ? m_listEmoticon.GetItemText(click->iItem, click->iSubItem) : CString();
        const int index = CEmoticonMngr::GetInstance()->FindEmoticonIndex(code.GetString());
        if (owner)
            owner->SendMessage(UWM_CHAT_INSERT_EMOTICON, static_cast<WPARAM>(index), 0);
        return;
    }
    if (id == kStickerListId) {
        const auto* click = reinterpret_cast<const NMITEMACTIVATE*>(pNMHDR);
        if (click->iItem < 0)
            return;
        // The owner gets the list's own pointer, and ownership does not pass with it. It stops
        // being valid once the list is cleared, so the receiver must not keep it after the call.
        auto* sticker = reinterpret_cast<tagStickerItem*>(m_listSticker.GetItemData(click->iItem));
        if (sticker && owner)
            owner->SendMessage(UWM_CHAT_SELECT_STICKER, reinterpret_cast<WPARAM>(sticker), 0);
        return;
    }
    const tagStickerPackageTab* tab = m_wndPackage.GetSelectedTab();
    if (!tab)
        return;
    if (tab->kind == tagStickerPackageTab::kMore) {
        // The shop may take the activation, which closes this pop-up: nothing of it is touched afterwards.
        CStickerMngr::GetInstance()->ShowShop(owner);
        return;
    }
    const std::wstring name = tab->categoryName;
    m_listSticker.SetRedraw(FALSE);
    // Frees the old category's items before the new rows are inserted. If the category can no
    // longer be found, the list stays empty.
    ClearStickerList();
    FillStickerList(name, false);
    m_listSticker.SetFocus();
    m_listSticker.SetRedraw(TRUE);
    m_listSticker.Invalidate(FALSE);
    m_wndPackage.Invalidate(FALSE);
}

void CEmoticonWnd::OnLButtonDown(UINT flags, CPoint point) {
    if (m_rcClose.PtInRect(point)) {
        // After this there is no window left, so the handler returns without the base call.
        DestroyWindow();
        return;
    }
    if (m_rcEmoticonTab.PtInRect(point))
        ShowEmoticonTab();
    else if (m_rcStickerTab.PtInRect(point))
        ShowStickerTab();
    CWnd::OnLButtonDown(flags, point);
}

void CEmoticonWnd::OnNcLButtonDown(UINT hitTest, CPoint point) {
    // Non-client messages carry screen coordinates, while m_rcClose is in client ones. The base
    // class still needs the unconverted point.
    CPoint client = point;
    ScreenToClient(&client);
    if (m_rcClose.PtInRect(client)) {
        DestroyWindow();
        return;
    }
    CWnd::OnNcLButtonDown(hitTest, point);
}

void CEmoticonWnd::OnSetFocus(CWnd* pOldWnd) {
    CWnd::OnSetFocus(pOldWnd);
    // Passes the focus on to the list of the current tab. A child counts as visible only while its
    // parent is too, so nothing happens while the pop-up is hidden.
    if (m_listEmoticon.GetSafeHwnd() && m_listEmoticon.IsWindowVisible())
        m_listEmoticon.SetFocus();
    else if (m_listSticker.GetSafeHwnd() && m_listSticker.IsWindowVisible())
        m_listSticker.SetFocus();
}

void CEmoticonWnd::OnActivate(UINT state, CWnd* pWndOther, BOOL minimized) {
    CWnd::OnActivate(state, pWndOther, minimized);
    if (state == WA_INACTIVE) {
        // Posted, not sent: the owner acts on it after this activation change has finished and
        // does not destroy the window inside its own handler.
        if (CWnd* owner = GetParent())
            owner->PostMessage(UWM_EMOTICON_PICKER_CLOSED, 0, 0);
    }
}

void CEmoticonWnd::OnDestroy() {
    CWnd::OnDestroy();
    // WM_DESTROY reaches a window before its children are destroyed, so the list can still hand
    // back its item pointers here. Any later and the items would leak.
    ClearStickerList();
}

void CEmoticonWnd::OnKeyDown(UINT key, UINT repeat, UINT flags) {
    // Esc closes the picker through its owner, which destroys the window.
    if (key == VK_ESCAPE) {
        if (CWnd* owner = GetParent())
            owner->PostMessage(UWM_EMOTICON_PICKER_CLOSED, 0, 0);
        return;
    }
    CWnd::OnKeyDown(key, repeat, flags);
}
