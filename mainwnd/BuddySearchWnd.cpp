/*
 * Turns changes in the edit into search messages for the parent. In live mode a change notice
 * updates m_strTyped and restarts a one-shot timer, and when the timer fires NotifySearch sends
 * the text if it differs from m_strLastSearch. Otherwise a change only updates the reset button,
 * and SendCurrentText sends the text on Enter or a button click. LayoutControls keeps the
 * rectangles that painting and mouse handling share, so it has to run before either can use them.
 */
#include "mainwnd/BuddySearchWnd.h"

#include "core/Config.h"
#include "core/MyInfo.h"
#include "core/VorbelApp.h"
#include "mainwnd/MainViewCommands.h"
#include "messaging/EngineMessages.h"
#include "ui/ResManager.h"
#include "ui/SkinGIFControl.h"
#include "ui/SkinMngr.h"
#include "ui/UiMessages.h"

namespace {

const wchar_t kDefaultHint[] = L"Search";

using Gdiplus::REAL;

void Fill(Gdiplus::Graphics& g, Gdiplus::ARGB color, REAL x, REAL y, REAL w, REAL h) {
    Gdiplus::SolidBrush brush{Gdiplus::Color(color)};
    g.FillRectangle(&brush, x, y, w, h);
}

void DrawImage(Gdiplus::Graphics& g, LPCWSTR key, const CRect& r) {
    if (Gdiplus::Image* image = CResManager::GetGlobalImage(key); image && image->GetWidth())
        g.DrawImage(image, Gdiplus::RectF(REAL(r.left), REAL(r.top), REAL(r.Width()), REAL(r.Height())));
}

// The search box: 4-pixel caps and the middle stretched from source columns 4 to 9, 28 pixels high at y = 6.
void DrawSearchBox(Gdiplus::Graphics& g, int left, int right) {
    Gdiplus::Image* image = CResManager::GetGlobalImage(L"main.textsearch");
    if (!image || image->GetWidth() < 9 || right - left < 8)
        return;
    const REAL iw = REAL(image->GetWidth()), ih = REAL(image->GetHeight());
    g.DrawImage(image, Gdiplus::RectF(REAL(left), 6, 4, 28), 0, 0, 4, ih, Gdiplus::UnitPixel);
    // With left 5 and right 195 the caps cover 5 to 9 and 191 to 195, and the middle fills the 182
    // pixels between.
    g.DrawImage(image, Gdiplus::RectF(REAL(left + 4), 6, REAL(right - left - 8), 28), 4, 0, 5, ih, Gdiplus::UnitPixel);
    g.DrawImage(image, Gdiplus::RectF(REAL(right - 4), 6, 4, 28), iw - 4, 0, 4, ih, Gdiplus::UnitPixel);
}

CString TrimmedLeft(CString text) {
    return text.TrimLeft();
}

}  // namespace

IMPLEMENT_DYNAMIC(CBuddySearchWnd, CWnd)

BEGIN_MESSAGE_MAP(CBuddySearchWnd, CWnd)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_TIMER()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_BN_CLICKED(CBuddySearchWnd::kSearchButtonId, OnSearchButton)
ON_MESSAGE(UWM_SEARCHEDIT_CHANGED, OnSearchEditChanged)
ON_MESSAGE(UWM_SEARCHEDIT_KEY, OnIgnored)
ON_MESSAGE(UWM_BUDDY_CHANGED, OnIgnored)
ON_MESSAGE(UWM_BUDDY_LIST_RECEIVED, OnIgnored)
ON_MESSAGE(UWM_SKIN_CHANGED, OnSkinChanged)
END_MESSAGE_MAP()

CBuddySearchWnd::CBuddySearchWnd() = default;

CBuddySearchWnd::~CBuddySearchWnd() {
    // The button goes first, while its parent window still exists; DestroyWindow then runs here,
    // before the members its messages use are gone.
    m_pSearchButton.reset();
    if (m_hWnd)
        DestroyWindow();
}

int CBuddySearchWnd::OnCreate(LPCREATESTRUCT cs) {
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    if (!m_edit.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 11), this, kSearchEditId))
        return -1;
    SetHintText(kDefaultHint);
    if (CFont* font = CResManager::GetGlobalFont(L"gulim.11"))
        m_edit.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font->GetSafeHandle()), TRUE);
    m_edit.m_bImeCapture = 1;
    m_edit.ResetText();
    m_edit.m_textColor = 0xa3a3a1;

    // Made hidden; the layout shows it for the strips that search on request.
    const CString skin = theApp.m_strSkinFolder;
    m_pSearchButton =
        std::make_unique<CImageTextButton>(GetLangConfig().GetValue(L"lang.buddyAddList.search", L""),
                                           skin + L"btn_03_n.png", skin + L"btn_03_r.png", skin + L"btn_03_o.png");
    m_pSearchButton->SetFontName(L"굴림");
    m_pSearchButton->SetFontSize(12);
    m_pSearchButton->SetFontBold(0);
    m_pSearchButton->SetCaptionColor(0xffa1a3a3);
    if (!m_pSearchButton->Create(m_pSearchButton->m_strCaption, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW,
                                 CRect(0, 0, 34, 28), this, kSearchButtonId))
        return -1;
    m_pSearchButton->ShowWindow(SW_HIDE);
    return 0;
}

// The hint also becomes the edit's window text, which is why OnSearchEditChanged compares the text
// with the hint before it treats it as typed. Before the edit has a window the hint is only
// stored.
void CBuddySearchWnd::SetHintText(const CString& text) {
    m_edit.SetHintText(text, TRUE);
    if (m_edit.GetSafeHwnd())
        m_edit.SetWindowText(text);
}

void CBuddySearchWnd::OnSize(UINT type, int cx, int cy) {
    CWnd::OnSize(type, cx, cy);
    if (cx > 0 && cy > 0)
        LayoutControls(cx);
}

// The rectangles depend on the two flags, so a flag changed after the last size takes effect in
// them when this runs again. At width 300 with the group-add button, the edit spans 34 to 229, the
// reset button 234 to 248 and the group-add button 260 to 294.
void CBuddySearchWnd::LayoutControls(int width) {
    const int W = width;
    m_rcMagnifier = CRect(14, 12, 29, 26);
    CRect edit;
    if (m_bShowGroupAddButton) {
        edit = CRect(34, 14, 34 + (W - 105), 14 + 11);
        m_rcReset = CRect(W - 66, 13, W - 52, 27);
        m_rcGroupAdd = CRect(W - 40, 6, W - 6, 34);
    } else {
        edit = CRect(36, 14, 36 + (W - 62), 14 + 11);
        m_rcReset = CRect(W - 22, 13, W - 8, 27);
    }
    // A shown search button overrides both layouts above: at width 300 the edit spans 12 to 220
    // and the 34-pixel button starts at 258.
    if (!m_bHideSearchButton) {
        edit = CRect(12, 14, 12 + (W - 92), 14 + 11);
        m_rcReset = CRect(W - 66, 13, W - 52, 27);
        m_rcGroupAdd = CRect(W - 40, 6, W - 6, 34);
    }
    if (m_edit.GetSafeHwnd())
        m_edit.MoveWindow(&edit);
    if (m_pSearchButton && m_pSearchButton->GetSafeHwnd()) {
        if (m_bHideSearchButton) {
            m_pSearchButton->ShowWindow(SW_HIDE);
        } else {
            m_pSearchButton->SetWindowPos(nullptr, W - 42, 6, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            m_pSearchButton->ShowWindow(SW_SHOW);
        }
    }
}

// OnPaint covers the whole client area, so erasing first would only flicker.
BOOL CBuddySearchWnd::OnEraseBkgnd(CDC*) {
    return TRUE;
}

void CBuddySearchWnd::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    const int W = client.Width(), H = client.Height();
    if (W <= 0 || H <= 0)
        return;
    CDC mem;
    mem.CreateCompatibleDC(&dc);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&dc, W, H);
    CBitmap* old = mem.SelectObject(&bitmap);
    {
        // The Graphics ends with this block, so its drawing is complete before the bitmap is
        // copied to the window.
        Gdiplus::Graphics g(mem.GetSafeHdc());
        const CSkinMngr* skin = CSkinMngr::GetInstance();
        if (skin->m_bUseSkinColor) {
            Fill(g, skin->m_skinColor, 0, 0, REAL(W), REAL(H));
            Gdiplus::Image* picture = nullptr;
            if (m_bOnMainView && skin->m_bUseGIFImage && skin->m_pGifControl)
                picture = skin->m_pGifControl->m_pImage;
            else if (skin->m_bUseSkinImage)
                picture = CMyInfo::GetInstance()->GetSkinImage();
            // Source and target have the same size, so the picture is not scaled; only the row it
            // starts from depends on where the strip sits.
            const REAL sourceY = m_bOnMainView ? 134 : 29;
            if (picture && picture->GetWidth())
                g.DrawImage(picture, Gdiplus::RectF(0, 0, REAL(W), REAL(H)), 1, sourceY, REAL(W), REAL(H),
                            Gdiplus::UnitPixel);
            Fill(g, 0x1effffff, 0, 0, REAL(W), REAL(H));
        } else {
            Fill(g, 0xffe4e7e9, 0, 0, REAL(W), REAL(H));
            Fill(g, 0xffeceef0, 0, 0, REAL(W), 1);
        }
        if (m_bShowGroupAddButton) {
            DrawSearchBox(g, 6, W - 45);
            DrawImage(g, m_bGroupAddPressed ? L"buddysearch.groupadd.down" : L"buddysearch.groupadd.normal",
                      m_rcGroupAdd);
        } else if (m_bHideSearchButton) {
            DrawSearchBox(g, 5, W - 5);
        } else {
            DrawSearchBox(g, 4, W - 46);
        }
        if (m_bHideSearchButton)
            DrawImage(g, L"buddysearch.search.normal", m_rcMagnifier);
        if (m_bResetShown)
            DrawImage(g, L"buddysearch.reset.active", m_rcReset);
        Fill(g, skin->m_bUseSkinColor ? 0x14000000 : 0xffd7d8d8, 0, REAL(H - 1), REAL(W), 1);
    }
    dc.BitBlt(0, 0, W, H, &mem, 0, 0, SRCCOPY);
    // The bitmap is destroyed before the memory DC, and GDI cannot delete a bitmap that is still
    // selected.
    mem.SelectObject(old);
    // The button's see-through corners show the strip as just painted, not as it was under another skin or width.
    if (m_pSearchButton && m_pSearchButton->GetSafeHwnd() && m_pSearchButton->IsWindowVisible())
        m_pSearchButton->RefreshBackground();
}

// Setting a timer under an id already in use replaces it, so a new change starts the 200 ms again.
void CBuddySearchWnd::StartTimer() {
    SetTimer(kSearchTimerId, kSearchDelayMs, nullptr);
    m_bTimerRunning = 1;
}

void CBuddySearchWnd::StopTimer() {
    KillTimer(kSearchTimerId);
    m_bTimerRunning = 0;
}

void CBuddySearchWnd::ShowReset(int shown) {
    m_bResetShown = shown;
}

LRESULT CBuddySearchWnd::OnSearchEditChanged(WPARAM, LPARAM) {
    CString window;
    m_edit.GetWindowText(window);
    window.TrimLeft();
    // Without live search only the reset button follows the text; the hint counts as no text.
    if (!m_bLiveSearch) {
        const int shown = !window.IsEmpty() && window != m_edit.GetHintText();
        if (shown != m_bResetShown || (shown && window != m_edit.GetHintText())) {
            ShowReset(shown);
            InvalidateRect(&m_rcReset, FALSE);
        }
        return 0;
    }
    CString result = TrimmedLeft(m_edit.m_strResult);
    CString composition = m_edit.m_strComposition;
    composition.Trim();

    if (m_edit.m_bComposing) {
        // An emptied edit stops the pending search but keeps m_strTyped, so a later notice outside
        // composition still finds something to clear and reports the empty search.
        if (window.IsEmpty()) {
            StopTimer();
            ShowReset(0);
            m_strLastSeen.Empty();
            m_edit.m_bComposing = 0;
        } else if (composition.IsEmpty() && !result.IsEmpty()) {
            StartTimer();
            m_strTyped = result;
            m_edit.m_strResult = result;
            ShowReset(1);
        } else if (!composition.IsEmpty()) {
            const CString whole = result + composition;
            // With result "ab" and composition "c", m_strTyped becomes "ab" here and "abc" below,
            // and the one timer starts again. With no result, an unchanged composition leaves the
            // timer alone.
            if (!result.IsEmpty()) {
                StartTimer();
                m_strTyped = m_strLastSeen = result;
                ShowReset(1);
            }
            if (whole != m_strTyped) {
                StartTimer();
                m_strTyped = m_strLastSeen = whole;
                ShowReset(1);
            }
        }
    } else {
        m_edit.m_strComposition.Empty();
        if (window == m_edit.GetHintText())
            return 0;
        if (!window.IsEmpty()) {
            m_strTyped = window;
            m_edit.m_strResult = window;
            ShowReset(1);
            StartTimer();
        } else if (!m_strTyped.IsEmpty() || !m_strLastSeen.IsEmpty()) {
            // Clearing the text is reported at once, without the delay, and only if something had
            // been typed before.
            StopTimer();
            ShowReset(0);
            m_edit.m_strResult.Empty();
            m_strLastSeen.Empty();
            m_strTyped.Empty();
            m_edit.m_bComposing = 0;
            NotifySearch(0);
        }
    }
    InvalidateRect(&m_rcReset, FALSE);
    return 0;
}

void CBuddySearchWnd::OnTimer(UINT_PTR id) {
    if (id == kSearchTimerId) {
        // Windows repeats a timer until it is killed, so stopping it first makes it fire once and
        // keeps it from firing again while the parent handles the message.
        StopTimer();
        NotifySearch(0);
    }
    CWnd::OnTimer(id);
}

void CBuddySearchWnd::NotifySearch(int forced) {
    // SendMessage returns only after the parent has handled the text, so the pointer into this
    // local copy holds for the whole call, even if m_strTyped changes meanwhile.
    const CString typed = m_strTyped;
    if (typed == m_strLastSearch && !forced)
        return;
    m_strLastSearch = typed;
    CWnd* parent = GetParent();
    if (!parent)
        return;
    if (typed.IsEmpty())
        parent->SendMessage(UWM_BUDDY_SEARCH, 0, 0);
    else
        parent->SendMessage(UWM_BUDDY_SEARCH, 1, reinterpret_cast<LPARAM>(typed.GetString()));
}

void CBuddySearchWnd::ResetSearch() {
    m_edit.ResetText();
    m_edit.m_strResult.Empty();
    m_strTyped.Empty();
    m_strLastSeen.Empty();
    StopTimer();
    ShowReset(0);
    SetFocus();
    // Forced, so the parent hears of the reset even when the last text sent was empty too.
    // m_strTyped is already empty here, which makes the message the one without a text (0, 0).
    NotifySearch(1);
    m_strLastSearch.Empty();
    Invalidate(FALSE);
}

void CBuddySearchWnd::OnLButtonDown(UINT flags, CPoint point) {
    if (m_bShowGroupAddButton && m_rcGroupAdd.PtInRect(point)) {
        m_bGroupAddPressed = 1;
        InvalidateRect(&m_rcGroupAdd, FALSE);
        if (CWnd* parent = GetParent())
            parent->PostMessage(UWM_OPEN_BUDDY_FIND, 0, 0);
        m_bGroupAddPressed = 0;
        InvalidateRect(&m_rcGroupAdd, FALSE);
    } else if (m_rcReset.PtInRect(point)) {
        ResetSearch();
    }
    CWnd::OnLButtonDown(flags, point);
}

// Windows sets the class cursor again before a mouse move arrives, so the hand has to be set on
// each move.
void CBuddySearchWnd::OnMouseMove(UINT flags, CPoint point) {
    if ((m_bShowGroupAddButton && m_rcGroupAdd.PtInRect(point)) || (m_bResetShown && m_rcReset.PtInRect(point)))
        ::SetCursor(AfxGetApp()->LoadStandardCursor(IDC_HAND));
    CWnd::OnMouseMove(flags, point);
}

void CBuddySearchWnd::OnSearchButton() {
    SendCurrentText();
}

// wParam is 0 here but lParam carries the text, while the empty live search sends 0 in both:
// lParam tells the two apart.
void CBuddySearchWnd::SendCurrentText() {
    CString text;
    m_edit.GetWindowText(text);
    if (CWnd* parent = GetParent())
        parent->SendMessage(UWM_BUDDY_SEARCH, 0, reinterpret_cast<LPARAM>(text.GetString()));
}

LRESULT CBuddySearchWnd::OnIgnored(WPARAM, LPARAM) {
    return 0;
}

LRESULT CBuddySearchWnd::OnSkinChanged(WPARAM, LPARAM) {
    Invalidate(FALSE);
    return 0;
}

// MFC offers a message to the target's parents as well, so Enter typed in the edit passes here.
// Returning TRUE consumes it, so an enclosing dialog does not take it as its default button.
BOOL CBuddySearchWnd::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN && !m_bLiveSearch) {
        SendCurrentText();
        return TRUE;
    }
    return CWnd::PreTranslateMessage(pMsg);
}
