/*
 * Builds and runs the modal settings window with its two child pages. OnInitDialog makes the white
 * brush, lends it to both pages, creates them and lays them out; OnDestroy takes the brush back.
 * No field stores the selected tab: SelectTab swaps the pages' visibility, and GetSelectedTab,
 * used by all the painting, reads it back. Enter, OK and UWM_CONFIG_CLOSE all end in Confirm,
 * which applies and saves, while OnCancel closes without either.
 */
#include "settings/ConfigDlg.h"

#include "core/Config.h"
#include "core/UserSetting.h"
#include "mainwnd/MainViewCommands.h"
#include "res/Resource.h"
#include "ui/MemDC.h"
#include "ui/ResManager.h"
#include "ui/SkinMngr.h"

using namespace Gdiplus;

IMPLEMENT_DYNAMIC(CConfigDlg, CBaseDlg)

BEGIN_MESSAGE_MAP(CConfigDlg, CBaseDlg)
ON_WM_DESTROY()
ON_WM_SIZE()
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_GETMINMAXINFO()
ON_WM_SETCURSOR()
ON_WM_CTLCOLOR()
ON_MESSAGE(UWM_BUDDY_STORE_CHANGED, OnBuddyStoreChanged)
ON_MESSAGE(UWM_CONFIG_CLOSE, OnConfigClose)
END_MESSAGE_MAP()

namespace {

constexpr int kButtonWidth = 73;
constexpr int kButtonHeight = 23;
// The caption box spans y 11 to 41 while a tab spans 8 to 38, so centred text sits 3 pixels below
// the tab's middle.
constexpr int kTabTextTop = 11;
constexpr int kTabTextHeight = 30;
// Has to agree with m_rcTab1 and m_rcTab2 (98 - 18 = 80 wide, 38 - 8 = 30 high) and with the
// literal coordinates in PaintTabs.
constexpr int kTabWidth = 80;
constexpr int kTabHeight = 30;

}  // namespace

CConfigDlg::CConfigDlg(CWnd* owner) : CBaseDlg(IDD_CONFIG_DLG, owner, TRUE), m_pOwner(owner) {
    m_backgroundColor = Color(kBackgroundColor);
    m_skinFrame.HideSlider();
    m_skinFrame.m_bResizable = false;
}

CConfigDlg::~CConfigDlg() {
    // A window that never got its WM_DESTROY (the object ends first) still leaves no brush behind.
    if (m_pWhiteBrush) {
        m_pWhiteBrush->DeleteObject();
        delete m_pWhiteBrush;
    }
}

void CConfigDlg::DoDataExchange(CDataExchange*) {}

BOOL CConfigDlg::OnInitDialog() {
    CBaseDlg::OnInitDialog();

    m_strTitle = L"환경 설정";
    Color titleColor(0xFF2F2F31);
    Color secondColor(0xFF19FFFF);
    Font secondFont(L"굴림", 9, FontStyleRegular, UnitPixel);
    m_skinFrame.SetTitleText(m_strTitle.c_str(), CResManager::GetGlobalGdipFont(L"gulim.12"), titleColor, &secondFont,
                             secondColor, L"");

    // OnDestroy resets the pointer, so each run of the window makes a new brush.
    if (!m_pWhiteBrush) {
        m_pWhiteBrush = new CBrush;
        m_pWhiteBrush->CreateSolidBrush(RGB(255, 255, 255));
    }
    // The tracking limits bound this request to the dialog's fixed size.
    SetWindowPos(nullptr, 0, 0, 450, 500, SWP_NOMOVE | SWP_NOZORDER);

    m_rcTab1 = CRect(18, 8, 98, 38);
    m_rcTab2 = CRect(98, 8, 178, 38);
    // The pages get the brush before Create, so it is in place for messages that arrive during
    // their creation.
    m_basicPage.m_pBackgroundBrush = m_pWhiteBrush;
    m_buddyPage.m_pBackgroundBrush = m_pWhiteBrush;
    m_basicPage.Create(IDD_CONFIG_BASIC, this);
    m_buddyPage.Create(IDD_CONFIG_BUDDY, this);

    LayoutChildren();
    m_basicPage.ShowWindow(SW_SHOW);
    m_buddyPage.ShowWindow(SW_HIDE);
    Invalidate(TRUE);
    return TRUE;
}

// Can run before the pages exist, because the SetWindowPos in OnInitDialog may raise WM_SIZE
// first; hence the handle checks. In a 400 by 450 client area the pages cover (10, 38) to (390,
// 414) and the buttons start at y 422, at x 227 and 312.
void CConfigDlg::LayoutChildren() {
    CRect client;
    GetClientRect(&client);
    const CRect page(client.left + 10, client.top + 38, client.left + 10 + client.Width() - 20,
                     client.top + 38 + client.Height() - 74);
    for (CWnd* pageWnd : {static_cast<CWnd*>(&m_basicPage), static_cast<CWnd*>(&m_buddyPage)})
        if (pageWnd->GetSafeHwnd())
            pageWnd->MoveWindow(page);
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->MoveWindow(client.right - 173, client.bottom - 28, kButtonWidth, kButtonHeight);
    if (CWnd* cancel = GetDlgItem(IDCANCEL))
        cancel->MoveWindow(client.right - 88, client.bottom - 28, kButtonWidth, kButtonHeight);
}

// The skinned frame settles its borders after the first layout; the pages follow the client area it leaves.
void CConfigDlg::OnSize(UINT type, int cx, int cy) {
    CBaseDlg::OnSize(type, cx, cy);
    LayoutChildren();
}

// Returning TRUE ends the key's handling here, so Enter confirms even with the focus on the Cancel
// button.
BOOL CConfigDlg::PreTranslateMessage(MSG* msg) {
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
        Confirm();
        return TRUE;
    }
    return CBaseDlg::PreTranslateMessage(msg);
}

void CConfigDlg::Confirm() {
    if (!m_hWnd)
        return;
    // Apply comes first so that the saves below include the page's new values. The font message is
    // posted, so Confirm goes on without waiting for the owner.
    m_basicPage.Apply();
    if (m_basicPage.m_bFontChanged && m_pOwner && m_pOwner->GetSafeHwnd())
        m_pOwner->PostMessage(UWM_CHAT_SETTINGS_CHANGED, 0, 0);
    CUserSetting::GetInstance()->Save();
    GetUserConfig().Save();
    EndDialog(IDOK);
}

void CConfigDlg::OnOK() {
    Confirm();
}

// Skips Apply and both saves, but changes made on the friend page stay, since that page acts at
// once.
void CConfigDlg::OnCancel() {
    EndDialog(IDCANCEL);
}

LRESULT CConfigDlg::OnConfigClose(WPARAM, LPARAM) {
    Confirm();
    return 0;
}

LRESULT CConfigDlg::OnBuddyStoreChanged(WPARAM, LPARAM) {
    // Sent rather than posted: the owner has dealt with the change by the time this handler
    // returns.
    if (m_pOwner && m_pOwner->GetSafeHwnd())
        m_pOwner->SendMessage(UWM_BUDDY_STORE_CHANGED, 0, 0);
    return 0;
}

void CConfigDlg::OnDestroy() {
    CBaseDlg::OnDestroy();
    if (m_pWhiteBrush) {
        m_pWhiteBrush->DeleteObject();
        delete m_pWhiteBrush;
        m_pWhiteBrush = nullptr;
    }
    // A parent receives WM_DESTROY before its children, so both page windows still exist here and
    // must not keep a pointer to the deleted brush.
    m_basicPage.m_pBackgroundBrush = nullptr;
    m_buddyPage.m_pBackgroundBrush = nullptr;
}

// The base class's brush is dropped in favour of the white one, which this dialog still owns;
// Windows does not delete a brush returned here.
HBRUSH CConfigDlg::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
    CBaseDlg::OnCtlColor(dc, wnd, ctlColor);
    return m_pWhiteBrush ? static_cast<HBRUSH>(m_pWhiteBrush->GetSafeHandle()) : nullptr;
}

void CConfigDlg::OnGetMinMaxInfo(MINMAXINFO* info) {
    // These limits measure the whole window, not its client area.
    info->ptMinTrackSize = POINT{kWidth, kHeight};
    info->ptMaxTrackSize = POINT{kWidth, kHeight};
}

// IsWindowVisible also depends on the parents, so this yields 0 while the dialog itself is hidden,
// even if the friend page was chosen last.
int CConfigDlg::GetSelectedTab() const {
    return m_buddyPage.GetSafeHwnd() && m_buddyPage.IsWindowVisible() ? 1 : 0;
}

// Needs both page windows to exist. Any value other than 0 selects the friend page. The old page
// is hidden before the new one shows, so they never overlap.
void CConfigDlg::SelectTab(int tab) {
    if (tab == 0) {
        m_buddyPage.ShowWindow(SW_HIDE);
        m_basicPage.ShowWindow(SW_SHOW);
    } else {
        m_basicPage.ShowWindow(SW_HIDE);
        m_buddyPage.ShowWindow(SW_SHOW);
        // The lists show the store as it is now, with nothing ticked.
        m_buddyPage.m_hiddenList.TickedItems.clear();
        m_buddyPage.m_blockedList.TickedItems.clear();
        m_buddyPage.FillHiddenList();
        m_buddyPage.FillBlockedList();
    }
    InvalidateRect(&m_rcTab1, FALSE);
    InvalidateRect(&m_rcTab2, FALSE);
    // No erase is needed, as OnPaint redraws the whole client area through a memory DC.
    Invalidate(FALSE);
}

void CConfigDlg::OnLButtonDown(UINT flags, CPoint point) {
    // PtInRect leaves out the right and bottom edges, so x 97 hits the first tab, 98 the second
    // and 178 neither. Clicking the friend tab again refills its lists and drops the ticks.
    if (m_rcTab1.PtInRect(point))
        SelectTab(0);
    else if (m_rcTab2.PtInRect(point))
        SelectTab(1);
    InvalidateRect(&m_rcTab1, FALSE);
    InvalidateRect(&m_rcTab2, FALSE);
    CBaseDlg::OnLButtonDown(flags, point);
}

void CConfigDlg::OnPaint() {
    CPaintDC paint(this);
    CRect client;
    GetClientRect(&client);
    VORBEL::CMemDC memory(&paint, &client);
    {
        // The inner block ends the Graphics object before the memory DC it draws on is destroyed.
        Graphics g(memory.m_hDC);
        DrawBackground(&g);
        // Both pages share one place; the one shown gives it (a hidden window may report no place).
        CWnd* shown = GetSelectedTab() == 1 ? static_cast<CWnd*>(&m_buddyPage) : static_cast<CWnd*>(&m_basicPage);
        if (shown->GetSafeHwnd()) {
            CRect page;
            shown->GetWindowRect(&page);
            ScreenToClient(&page);
            Pen frame(Color(0xFFCBCBCB), 1);
            // GDI+ draws the right and bottom lines at x + width and y + height, so the frame lies
            // one pixel outside the page: for a page from x 10 to 390 the lines are at 9 and 390.
            g.DrawRectangle(&frame, page.left - 1, page.top - 1, page.Width() + 1, page.Height() + 1);
        }
        // Has to follow the frame: the selected tab paints over the frame's top line at y 37 and
        // so appears joined to its page.
        PaintTabs(g);
    }
}

void CConfigDlg::PaintTabs(Graphics& g) {
    const bool basicSelected = GetSelectedTab() == 0;
    const CRect& selected = basicSelected ? m_rcTab1 : m_rcTab2;
    const CRect& other = basicSelected ? m_rcTab2 : m_rcTab1;
    CSkinMngr* skin = CSkinMngr::GetInstance();
    if (skin->m_bUseSkinColor) {
        // Both tabs are darkened with translucent black first; the selected one is then covered by
        // the skin colour.
        SolidBrush shade(Color(0x78000000));
        g.FillRectangle(&shade, m_rcTab1.left, m_rcTab1.top, kTabWidth, kTabHeight);
        g.FillRectangle(&shade, m_rcTab2.left, m_rcTab2.top, kTabWidth, kTabHeight);
        Pen outline(Color(0xFFCBCBCB), 1);
        g.DrawLine(&outline, 18, 8, 18, 48);
        g.DrawLine(&outline, 18, 8, 98, 8);
        g.DrawLine(&outline, 98, 8, 178, 8);
        g.DrawLine(&outline, 178, 8, 178, 38);
        SolidBrush colour{Color(skin->m_skinColor)};
        g.FillRectangle(&colour, selected.left + 1, 9, 79, 29);
        // Fades the skin colour to white over rows 9 to 32, and solid white fills 33 to 37 to meet
        // the page at 38. The gradient's box starts a row above the fill, so the brush does not
        // repeat within it.
        LinearGradientBrush veil(Rect(selected.left + 1, 8, 79, 25), Color(0x00FFFFFF), Color(0xFFFFFFFF),
                                 LinearGradientModeVertical);
        g.FillRectangle(&veil, selected.left + 1, 9, 79, 24);
        SolidBrush white(Color(0xFFFFFFFF));
        // The strip must be 14 pixels wide: columns 0 to 6 hold the selected tab, 7 to 13 the
        // other, each as a 3-pixel edge, one column stretched to 74, and a 3-pixel edge (3 + 74 +
        // 3 = 80). With a missing or narrower strip only the captions are drawn.
        g.FillRectangle(&white, selected.left + 1, 33, 79, 5);
    } else if (Image* strip = CResManager::GetGlobalImage(L"emoticon.tab.bg"); strip && strip->GetWidth() >= 14) {
        auto piece = [&](int x, int y, int w, int h, int sourceX, int sourceW) {
            g.DrawImage(strip, Rect(x, y, w, h), sourceX, 0, sourceW, kTabHeight, UnitPixel);
        };
        piece(selected.left, 8, 3, kTabHeight, 0, 3);
        piece(selected.left + 3, 8, 74, kTabHeight, 3, 1);
        piece(selected.left + 77, 8, 3, kTabHeight, 4, 3);
        // One row shorter than the selected tab, which leaves the frame's line at y 37 visible
        // beneath it.
        piece(other.left, 8, 3, kTabHeight - 1, 7, 3);
        piece(other.left + 3, 8, 74, kTabHeight - 1, 10, 1);
        piece(other.left + 77, 8, 3, kTabHeight - 1, 11, 3);
    }
    // A paint that comes before both pages have windows leaves the captions out.
    if (!m_basicPage.GetSafeHwnd() || !m_buddyPage.GetSafeHwnd())
        return;
    StringFormat centred;
    centred.SetAlignment(StringAlignmentCenter);
    centred.SetLineAlignment(StringAlignmentCenter);
    SolidBrush black(Color(0xFF000000));
    SolidBrush grey(Color(0xFF96979B));
    const CString basicText = LangText(L"lang.config.tab1", L"기본");
    const CString buddyText = LangText(L"lang.config.tab3", L"친구");
    auto text = [&](const CString& label, const CRect& tab, bool isSelected) {
        Font* font = CResManager::GetGlobalGdipFont(isSelected ? L"gulim.bold.14" : L"gulim.12");
        g.DrawString(label.GetString(), -1, font,
                     RectF(static_cast<REAL>(tab.left), static_cast<REAL>(kTabTextTop), static_cast<REAL>(kTabWidth),
                           static_cast<REAL>(kTabTextHeight)),
                     &centred, isSelected ? &black : &grey);
    };
    text(basicText, m_rcTab1, basicSelected);
    text(buddyText, m_rcTab2, !basicSelected);
}
