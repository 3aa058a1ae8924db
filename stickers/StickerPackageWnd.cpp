/*
 * Draws a row of sticker-category icons between two scroll arrows and turns clicks into a
 * selection that the parent window is told about. OnSize fixes the arrow and tab rectangles and
 * how many cells fit. OnPaint and OnLButtonUp both map cells to m_tabs by adding m_nFirstVisible,
 * so their cell arithmetic has to change together. Icon files are read again at every paint, so
 * the window caches no pictures. Destroying the window empties the list and puts scroll position
 * and selection back to 0.
 */
#include "stickers/StickerPackageWnd.h"

#include <memory>

#include "platform/gdiplus/Gdiplus.h"
#include "platform/windows/ListCtrl.h"
#include "stickers/StickerMngr.h"
#include "ui/ResManager.h"

IMPLEMENT_DYNAMIC(CStickerPackageWnd, CWnd)

BEGIN_MESSAGE_MAP(CStickerPackageWnd, CWnd)
ON_WM_PAINT()
ON_WM_SIZE()
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_LBUTTONUP()
ON_WM_ERASEBKGND()
ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

namespace {

constexpr int kArrowCell = 6;  // each arrow image holds a normal and a hover cell of 6 x 9
constexpr int kArrowHeight = 9;
constexpr int kFirstCellX = 16;  // drawn cells start 2 pixels right of where the hit cells start
constexpr int kPicture = 22;

// Draws one cell of a two-cell arrow strip: the hover cell while the cursor is over the arrow.
void DrawArrow(Gdiplus::Graphics& g, LPCWSTR key, int x, int y, bool hover) {
    Gdiplus::Image* image = CResManager::GetGlobalImage(key);
    if (!image || image->GetLastStatus() != Gdiplus::Ok)
        return;
    // The source x picks the cell: 0 for the normal one, 6 for the hover one.
    g.DrawImage(image, Gdiplus::Rect(x, y, kArrowCell, kArrowHeight), hover ? kArrowCell : 0, 0, kArrowCell,
                kArrowHeight, Gdiplus::UnitPixel);
}

void DrawWhole(Gdiplus::Graphics& g, Gdiplus::Image* image, int x, int y) {
    if (!image || image->GetLastStatus() != Gdiplus::Ok)
        return;
    g.DrawImage(image, Gdiplus::Rect(x, y, kPicture, kPicture), 0, 0, static_cast<INT>(image->GetWidth()),
                static_cast<INT>(image->GetHeight()), Gdiplus::UnitPixel);
}

}  // namespace

// Destroying the window here, while the members still exist, lets OnDestroy run and clear m_tabs.
CStickerPackageWnd::~CStickerPackageWnd() {
    if (m_hWnd)
        DestroyWindow();
}

BOOL CStickerPackageWnd::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(nullptr, L"", style, rect, parent, id);
}

// The pointer goes into m_tabs itself, so it holds only until the list changes or the window is
// destroyed.
const tagStickerPackageTab* CStickerPackageWnd::GetSelectedTab() const {
    return m_nSelected < m_tabs.size() ? &m_tabs[m_nSelected] : nullptr;
}

int CStickerPackageWnd::OnCreate(LPCREATESTRUCT cs) {
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    m_hParent = cs->hwndParent;
    return 0;
}

void CStickerPackageWnd::OnSize(UINT type, int cx, int cy) {
    CWnd::OnSize(type, cx, cy);
    // Whole cells only: a width of 330 leaves 302 between the arrows, which gives 10 visible tabs.
    m_nVisibleCount = (cx - 2 * kArrowWidth) / kCellSize;
    m_rcTabArea.SetRect(kArrowWidth, 0, cx - kArrowWidth, kCellSize);
    m_rcLeftArrow.SetRect(0, 4, kArrowWidth, 26);
    m_rcRightArrow.SetRect(cx - kArrowWidth, 4, cx, 26);
}

void CStickerPackageWnd::OnDestroy() {
    CWnd::OnDestroy();
    m_tabs.clear();
    m_nFirstVisible = 0;
    m_nSelected = 0;
}

BOOL CStickerPackageWnd::OnEraseBkgnd(CDC*) {
    return FALSE;  // the paint covers everything
}

void CStickerPackageWnd::OnMouseMove(UINT flags, CPoint point) {
    // The arrows' hover cells follow the cursor.
    Invalidate(FALSE);
    CWnd::OnMouseMove(flags, point);
}

std::wstring CStickerPackageWnd::TabPicturePath(const tagStickerPackageTab& tab, bool selected) const {
    const std::wstring& base = selected ? tab.selectedImage : tab.normalImage;
    // The names come from the catalogue, which the server feeds: each must stay one plain path component.
    if (!IsPlainStickerName(tab.categoryName) || !IsPlainStickerName(base))
        return {};
    CStickerMngr* manager = CStickerMngr::GetInstance();
    const std::wstring folder = tab.kind == tagStickerPackageTab::kBuiltIn ? manager->BuiltInStickerFolder()
                                                                           : manager->DownloadedStickerFolder();
    // Nothing is inserted between folder and category, so the folder must already end in a
    // separator. Category cats with the selected base name cat gives cats/cat_select.png below it.
    return folder + tab.categoryName + L"/" + base + (selected ? L"_select.png" : L"_normal.png");
}

void CStickerPackageWnd::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    if (client.Width() <= 0 || client.Height() <= 0)
        return;
    // The row is composed off screen and copied in one go; drawing it piece by piece on the window
    // would flicker.
    Gdiplus::Bitmap back(client.Width(), client.Height(), PixelFormat32bppARGB);
    {
        Gdiplus::Graphics g(&back);
        g.Clear(Gdiplus::Color(255, 255, 255, 255));
        g.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
        g.SetInterpolationMode(Gdiplus::InterpolationModeHighQuality);

        // Read at paint time instead of being stored by OnMouseMove, so a paint with another cause
        // shows the right arrow state too.
        CPoint cursor;
        ::GetCursorPos(&cursor);
        ScreenToClient(&cursor);

        DrawArrow(g, L"sticker.navi.left", m_rcLeftArrow.left + 8, m_rcLeftArrow.top + 6,
                  m_rcLeftArrow.PtInRect(cursor) != FALSE);
        int drawn = 0;
        // The count also advances past a tab whose picture is missing, leaving its cell blank so
        // that later icons stay over their click areas. Cell 2 draws from x 80 to 102, inside its
        // hit range of 74 to 104.
        for (size_t index = m_nFirstVisible; index < m_tabs.size() && drawn < m_nVisibleCount; ++index, ++drawn) {
            const tagStickerPackageTab& tab = m_tabs[index];
            const int x = kFirstCellX + kCellSize * drawn + 4;
            if (tab.kind == tagStickerPackageTab::kMore) {
                DrawWhole(g, CResManager::GetGlobalImage(L"sticker.add.more"), x, 4);
                continue;
            }
            const std::wstring path = TabPicturePath(tab, index == m_nSelected);
            if (path.empty())
                continue;
            // Read for this paint only: a package bought meanwhile shows its icon at the next paint.
            std::unique_ptr<Gdiplus::Image> picture(Gdiplus::Image::FromFile(path.c_str()));
            DrawWhole(g, picture.get(), x, 4);
        }
        DrawArrow(g, L"sticker.navi.right", m_rcRightArrow.left, m_rcRightArrow.top + 6,
                  m_rcRightArrow.PtInRect(cursor) != FALSE);

        Gdiplus::Pen line(Gdiplus::Color(255, 230, 230, 230), 1.0f);
        g.DrawLine(&line, client.left, client.bottom - 1, client.right, client.bottom - 1);
    }
    Gdiplus::Graphics screen(dc.GetSafeHdc());
    screen.DrawImage(&back, 0, 0);
}

void CStickerPackageWnd::OnLButtonUp(UINT flags, CPoint point) {
    if (m_rcRightArrow.PtInRect(point)) {
        // Scrolling stops once the last tab is in the last cell: with 12 tabs and 10 cells, the
        // first visible index ends at 2.
        if (static_cast<long long>(m_tabs.size()) - m_nFirstVisible > m_nVisibleCount)
            ++m_nFirstVisible;
        Invalidate(FALSE);
    }
    if (m_rcLeftArrow.PtInRect(point)) {
        if (m_nFirstVisible > 0)
            --m_nFirstVisible;
        Invalidate(FALSE);
    }
    if (m_rcTabArea.PtInRect(point)) {
        // PtInRect has made point.x at least 14, so the quotient is not negative. With two tabs
        // scrolled off, x 80 gives 2 + 2 = index 4.
        const unsigned index = static_cast<unsigned>((point.x - kArrowWidth) / kCellSize) + m_nFirstVisible;
        // The "more" tab opens the shop: it answers every click, also when it is selected already.
        if (index < m_tabs.size() && (index != m_nSelected || m_tabs[index].kind == tagStickerPackageTab::kMore)) {
            // Set before the notification, because SendMessageW runs the parent's handler at once
            // and the parent reads the selection.
            m_nSelected = index;
            Invalidate(FALSE);
            if (m_hParent && ::IsWindow(m_hParent)) {
                NMHDR header{m_hWnd, static_cast<UINT_PTR>(GetDlgCtrlID()), NM_CLICK};
                ::SendMessageW(m_hParent, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
            }
        }
    }
    // The notification may have opened the shop, whose modal run can end this window.
    if (m_hWnd)
        CWnd::OnLButtonUp(flags, point);
}
