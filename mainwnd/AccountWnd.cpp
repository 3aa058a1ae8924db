/*
 * Paints the strip off screen from the current skin, the user's photo and texts, and turns clicks
 * and menu commands into calls on the parent view or messages to the main frame. OnSize fixes the
 * right-hand edges that Paint, the button and the menu position depend on. Nothing of the skin or
 * the profile is cached here, so a change shows once the strip is invalidated. The skin settings
 * dialog is guarded by a static pointer, which is set on opening and cleared by
 * UWM_SKINSET_CLOSED.
 */
#include "mainwnd/AccountWnd.h"

#include "core/MyInfo.h"
#include "core/TextDrawing.h"
#include "core/VorbelApp.h"
#include "core/WindowUtils.h"
#include "mainwnd/FrameMessages.h"
#include "mainwnd/MainViewCommands.h"
#include "mainwnd/VorbelMainView.h"
#include "res/Resource.h"
#include "ui/ResManager.h"
#include "ui/SkinGIFControl.h"
#include "ui/SkinMenu.h"
#include "ui/SkinMngr.h"
#include "ui/UiMessages.h"

namespace {

// Zero-based position of the account menu among the sub-menus of the loaded resource, so moving a
// sub-menu there changes what opens here.
constexpr int kAccountMenu = 2;
// These ids have to match the items of the menu resource, because a chosen item arrives as
// WM_COMMAND with its id and is routed by the message map below.
constexpr UINT kCmdMemo = 32800;
constexpr UINT kCmdSkinSettings = 32825;
constexpr UINT kCmdSettings = 32801;
constexpr UINT kCmdAlwaysOnTop = 32802;
constexpr UINT kCmdHomepage = 32872;
constexpr UINT kCmdFaq = 32873;
constexpr UINT kCmdPcInfo = 32874;
constexpr UINT kCmdLogout = 32803;

using Gdiplus::REAL;

// The offsets shift the rectangle without resizing it: (67, 20)-(258, 35) with dy = -2 starts at y
// 18 and is still 15 high.
Gdiplus::RectF ToRectF(const CRect& r, int dx = 0, int dy = 0) {
    return Gdiplus::RectF(REAL(r.left + dx), REAL(r.top + dy), REAL(r.Width()), REAL(r.Height()));
}

}  // namespace

IMPLEMENT_DYNAMIC(CAccountWnd, CWnd)

CWnd* CAccountWnd::s_pSkinSetDlg = nullptr;

// ON_COMMAND also serves the button, since a click sends WM_COMMAND with BN_CLICKED, which is 0,
// just like a menu command.
BEGIN_MESSAGE_MAP(CAccountWnd, CWnd)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_MOUSEMOVE()
ON_WM_MOUSELEAVE()
ON_WM_LBUTTONDOWN()
ON_COMMAND(kAccountButtonId, OnAccountButton)
ON_COMMAND(kCmdMemo, OnMemoChat)
ON_COMMAND(kCmdSkinSettings, OnSkinSettings)
ON_COMMAND(kCmdSettings, OnSettings)
ON_COMMAND(kCmdAlwaysOnTop, OnAlwaysOnTop)
ON_COMMAND(kCmdHomepage, OnHomepage)
ON_COMMAND(kCmdFaq, OnFaq)
ON_COMMAND(kCmdPcInfo, OnPcInfo)
ON_COMMAND(kCmdLogout, OnLogout)
ON_COMMAND(ID_APP_EXIT, OnExit)
ON_MESSAGE(UWM_SKIN_CHANGED, OnSkinChanged)
ON_MESSAGE(UWM_SKINSET_CLOSED, OnSkinSetClosed)
END_MESSAGE_MAP()

CAccountWnd::CAccountWnd() = default;

CAccountWnd::~CAccountWnd() {
    // Destroying the window here, while the members and this class's handlers still exist, avoids
    // leaving it to the base destructor.
    if (m_hWnd)
        DestroyWindow();
}

Gdiplus::ARGB CAccountWnd::TextColorOn(Gdiplus::ARGB skinColor) {
    // The alpha byte is ignored. For example 0xFF336699 gives (51 + 102 + 153) / 3 = 102, which is
    // below 124, so the text is white.
    const int mean = (int((skinColor >> 16) & 0xFF) + int((skinColor >> 8) & 0xFF) + int(skinColor & 0xFF)) / 3;
    return mean < 124 ? 0xFFFFFFFF : 0xFF000000;
}

int CAccountWnd::OnCreate(LPCREATESTRUCT cs) {
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    m_btnAccount.Create(L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(0, 0, 30, 30), this, kAccountButtonId);
    const CString picture = theApp.m_strSkinFolder + L"btn_account.png";
    // One picture fills all four image slots, so the button looks the same whichever of them is
    // drawn.
    m_btnAccount.LoadImages(picture, picture, picture, picture);
    return 0;
}

void CAccountWnd::OnSize(UINT type, int cx, int cy) {
    CWnd::OnSize(type, cx, cy);
    // An empty size keeps the last layout, as the subtractions below would give negative edges.
    if (!m_hWnd || cx <= 0 || cy <= 0)
        return;
    // At cx = 300 the texts end at 258 and the button spans 264 to 294, which leaves a gap of 6 on
    // both sides of it.
    m_rcName.right = m_rcStatus.right = cx - 42;
    m_rcButton.left = cx - 36;
    m_rcButton.right = cx - 6;
    if (m_btnAccount.GetSafeHwnd()) {
        // The child window has to cover m_rcButton exactly, because Paint draws the button's
        // background there and the menu opens at its lower left corner.
        m_btnAccount.MoveWindow(cx - 36, 21, 30, 30);
        m_btnAccount.Invalidate(FALSE);
    }
}

BOOL CAccountWnd::OnEraseBkgnd(CDC*) {
    // Claiming the erase as done prevents a flash of background; OnPaint covers the whole client
    // area anyway.
    return TRUE;
}

void CAccountWnd::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    // Returning here is fine for the paint cycle: the CPaintDC above has already validated the
    // update region.
    if (client.Width() <= 0 || client.Height() <= 0)
        return;
    CDC mem;
    mem.CreateCompatibleDC(&dc);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&dc, client.Width(), client.Height());
    CBitmap* old = mem.SelectObject(&bitmap);
    Paint(&mem, client.Width(), client.Height());
    dc.BitBlt(0, 0, client.Width(), client.Height(), &mem, 0, 0, SRCCOPY);
    // The bitmap must be out of the DC before it is destroyed, and as the later local it is
    // destroyed before mem.
    mem.SelectObject(old);
    // The button shows the strip through its picture: it copies the strip again now that the strip has painted,
    // whatever changed under it (the skin, an animation frame, the button's place after a resize).
    if (m_btnAccount.GetSafeHwnd())
        m_btnAccount.RefreshBackground();
}

// Draws in layers, back to front: background, photo, button picture, texts. With a skin colour the
// background is colour, picture and a light gradient; without one it is the default background
// image.
void CAccountWnd::Paint(CDC* pDC, int width, int height) {
    Gdiplus::Graphics g(pDC->GetSafeHdc());
    const CSkinMngr* skin = CSkinMngr::GetInstance();
    CMyInfo* me = CMyInfo::GetInstance();
    const REAL W = REAL(width), H = REAL(height);
    if (skin->m_bUseSkinColor) {
        Gdiplus::SolidBrush fill{Gdiplus::Color(skin->m_skinColor)};
        g.FillRectangle(&fill, 0.0f, 0.0f, W, H);
        // An animated skin takes precedence over a still one; if neither gives an image, the plain
        // colour stays visible.
        Gdiplus::Image* picture = nullptr;
        if (skin->m_bUseGIFImage && skin->m_pGifControl)
            picture = skin->m_pGifControl->m_pImage;
        else if (skin->m_bUseSkinImage)
            picture = me->GetSkinImage();
        // Source and target are both W by H, so the picture is not scaled; it is read from its
        // point (1, 29) onwards.
        if (picture && picture->GetWidth())
            g.DrawImage(picture, Gdiplus::RectF(0, 0, W, H), 1, 29, W, H, Gdiplus::UnitPixel);
        // A gradient brush needs a rectangle with some height, so a strip of 20 pixels or less
        // gets a height of 1. The fill below then has no area.
        Gdiplus::LinearGradientBrush gradient(Gdiplus::RectF(0, 20, W, H - 20 > 0 ? H - 20 : 1),
                                              Gdiplus::Color(0x00FFFFFF), Gdiplus::Color(0x32FFFFFF),
                                              Gdiplus::LinearGradientModeVertical);
        g.FillRectangle(&gradient, 0.0f, 20.0f, W, H - 20);
        Gdiplus::Pen edge(Gdiplus::Color(0x50FFFFFF), 1);
        g.DrawLine(&edge, 0, 0, 0, height);
        g.DrawLine(&edge, width - 1, 0, width - 1, height);
    } else {
        Gdiplus::SolidBrush white{Gdiplus::Color(0xFFFFFFFF)};
        // The white goes down first, so it shows behind the photo wherever the background image is
        // transparent.
        g.FillRectangle(&white, ToRectF(m_rcPhoto));
        if (Gdiplus::Image* bg = CResManager::GetGlobalImage(L"main.account.bg"); bg && bg->GetWidth() > 8) {
            const REAL iw = REAL(bg->GetWidth()), ih = REAL(bg->GetHeight());
            // Two fixed edges and a stretched middle keep the borders sharp at any width. With iw
            // = 20 the source columns are 3-5, 5-16 and 16-18; the width test above keeps iw - 9
            // from going negative.
            g.DrawImage(bg, Gdiplus::RectF(0, 0, 2, H), 3, 0, 2, ih, Gdiplus::UnitPixel);
            g.DrawImage(bg, Gdiplus::RectF(2, 0, W - 4, H), 5, 0, iw - 9, ih, Gdiplus::UnitPixel);
            g.DrawImage(bg, Gdiplus::RectF(W - 2, 0, 2, H), iw - 4, 0, 2, ih, Gdiplus::UnitPixel);
        }
    }
    g.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
    g.SetInterpolationMode(Gdiplus::InterpolationModeHighQuality);
    if (Gdiplus::Bitmap* photo = me->GetPhoto()) {
        CRect r = m_rcPhoto;
        // Hovering enlarges the photo by one pixel on each side, from 50 to 52 square, and the
        // effect image follows the same rectangle.
        if (m_bHover)
            r.InflateRect(1, 1);
        g.DrawImage(photo, ToRectF(r));
        if (Gdiplus::Image* effect = CResManager::GetGlobalImage(L"profile.thumbnail.effect"))
            g.DrawImage(effect, ToRectF(r));
    }
    if (Gdiplus::Image* button = CResManager::GetGlobalImage(L"main.account.btn"))
        g.DrawImage(button, ToRectF(m_rcButton));

    Gdiplus::StringFormat format;
    format.SetAlignment(Gdiplus::StringAlignmentNear);
    format.SetLineAlignment(Gdiplus::StringAlignmentNear);
    // Texts that don't fit between x 67 and the button end in an ellipsis.
    format.SetTrimming(Gdiplus::StringTrimmingEllipsisCharacter);
    const CString& name = me->GetName();
    const CString& status = me->GetStatusMessage();
    if (skin->m_bUseSkinColor) {
        const Gdiplus::ARGB text = TextColorOn(skin->m_skinColor);
        if (skin->m_bUseSkinImage) {
            // Over a picture the text may meet any colour, so it gets a translucent outline of the
            // opposite shade: dark around white text, light around black.
            const Gdiplus::ARGB outline = text == 0xFFFFFFFF ? 0x5A000000 : 0x5AFFFFFF;
            Gdiplus::FontFamily family(L"돋움");
            DrawOutlinedText(&g, &family, Gdiplus::FontStyleBold, 19, name, ToRectF(m_rcName, 0, -2), &format, 4,
                             Gdiplus::Color(text), Gdiplus::Color(outline));
            DrawOutlinedText(&g, &family, Gdiplus::FontStyleRegular, 14, status, ToRectF(m_rcStatus, 1, 0), &format, 3,
                             Gdiplus::Color(text), Gdiplus::Color(outline));
        } else {
            Gdiplus::SolidBrush brush{Gdiplus::Color(text)};
            // The font is looked up on each paint, and a missing one leaves out just that text.
            if (Gdiplus::Font* font = CResManager::GetGlobalGdipFont(L"gulim.bold.14"))
                g.DrawString(name, name.GetLength(), font, ToRectF(m_rcName, 1, 0), &format, &brush);
            if (Gdiplus::Font* font = CResManager::GetGlobalGdipFont(L"gulim.12"))
                g.DrawString(status, status.GetLength(), font, ToRectF(m_rcStatus, 1, 0), &format, &brush);
        }
    } else {
        Gdiplus::SolidBrush nameBrush{Gdiplus::Color(0xFF343434)}, statusBrush{Gdiplus::Color(0xFF838485)};
        if (Gdiplus::Font* font = CResManager::GetGlobalGdipFont(L"gulim.bold.13"))
            g.DrawString(name, name.GetLength(), font, ToRectF(m_rcName, -1, 0), &format, &nameBrush);
        if (Gdiplus::Font* font = CResManager::GetGlobalGdipFont(L"gulim.12"))
            g.DrawString(status, status.GetLength(), font, ToRectF(m_rcStatus), &format, &statusBrush);
    }
}

void CAccountWnd::OnMouseMove(UINT flags, CPoint point) {
    if (!m_bTracking) {
        // A leave request is used up by one WM_MOUSELEAVE, so the flag makes sure one is pending
        // while the pointer is inside. If the request fails, the next move tries again.
        TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 0};
        m_bTracking = ::TrackMouseEvent(&track) ? 1 : 0;
    }
    const int hover = m_rcPhoto.PtInRect(point) ? 1 : 0;
    // Repainting just on a change avoids redrawing the strip on every mouse move.
    if (hover != m_bHover) {
        m_bHover = hover;
        Invalidate(FALSE);
    }
    CWnd::OnMouseMove(flags, point);
}

void CAccountWnd::OnMouseLeave() {
    if (m_bTracking) {
        // Clearing the flag lets the next move ask for a leave message again; without it the hover
        // could stick.
        m_bTracking = 0;
        m_bHover = 0;
        Invalidate(FALSE);
    }
}

void CAccountWnd::OnLButtonDown(UINT flags, CPoint point) {
    CWnd::OnLButtonDown(flags, point);
    if (m_rcPhoto.PtInRect(point)) {
        // The cast yields null under a parent of another type, and the press then does nothing.
        if (auto* view = dynamic_cast<CVorbelMainView*>(GetParent()))
            view->EditOwnProfile(CMyInfo::GetInstance()->GetPhoto());
    }
}

CWnd* CAccountWnd::Frame() const {
    return AfxGetMainWnd();
}

CMenu* CAccountWnd::PrepareAccountMenu(CMenu& menu) {
    if (!menu.LoadMenu(IDR_POPUP_MENUS))
        return nullptr;
    // The sub-menu belongs to the menu passed in, so the caller keeps that one alive while the
    // popup is in use.
    CMenu* popup = menu.GetSubMenu(kAccountMenu);
    if (!popup)
        return nullptr;
    CWnd* frame = Frame();
    // The tick comes from the frame's actual window style, so it is right even if something other
    // than this menu changed it.
    const bool topmost = frame && frame->GetSafeHwnd() && (frame->GetExStyle() & WS_EX_TOPMOST);
    popup->CheckMenuItem(kCmdAlwaysOnTop, MF_BYCOMMAND | (topmost ? MF_CHECKED : MF_UNCHECKED));
    return popup;
}

void CAccountWnd::OnAccountButton() {
    CMenu menu;
    CMenu* popup = PrepareAccountMenu(menu);
    if (!popup)
        return;
    CPoint at(m_rcButton.left, m_rcButton.bottom);
    // The rectangle is in client coordinates while a popup menu is placed in screen coordinates.
    ClientToScreen(&at);
    TrackSkinPopupMenu(popup, 0, at.x, at.y, this);
    menu.DestroyMenu();
}

void CAccountWnd::OnMemoChat() {
    auto* view = dynamic_cast<CVorbelMainView*>(GetParent());
    if (!view)
        return;
    // Sent, not posted, so the view has finished handling it before the room opens.
    view->SendMessage(UWM_MEMO_CHAT, 0, 0);
    // The memo room is the room whose id is the user's own id.
    CMyInfo* me = CMyInfo::GetInstance();
    view->OpenRoom(me->GetUserId(), me->GetName(), 0);
}

void CAccountWnd::OnSkinSettings() {
    if (s_pSkinSetDlg)
        return;
    // The window handle tells the dialog which strip to notify. If opening returns null, the guard
    // stays clear and the command can be tried again.
    if (auto* view = dynamic_cast<CVorbelMainView*>(GetParent()))
        s_pSkinSetDlg = view->Dialogs().OpenSkinSettings(view, m_hWnd);
}

void CAccountWnd::OnSettings() {
    if (CWnd* frame = Frame())
        frame->PostMessage(WM_COMMAND, ID_TRAY_SETTINGS, 0);
}

void CAccountWnd::OnAlwaysOnTop() {
    CWnd* frame = Frame();
    if (!frame || !frame->GetSafeHwnd())
        return;
    const bool topmost = (frame->GetExStyle() & WS_EX_TOPMOST) != 0;
    // The position and size arguments are ignored because of the flags; just the z-order changes,
    // without activating the frame.
    frame->SetWindowPos(topmost ? &CWnd::wndNoTopMost : &CWnd::wndTopMost, 0, 0, 0, 0,
                        SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void CAccountWnd::OnHomepage() {
    OpenBridgePage(34);
}

void CAccountWnd::OnFaq() {
    OpenBridgePage(35);
}

void CAccountWnd::OnPcInfo() {
    if (auto* view = dynamic_cast<CVorbelMainView*>(GetParent()))
        view->Dialogs().ShowProgramInfo(this);
}

void CAccountWnd::OnLogout() {
    // Posting lets the menu command unwind before the log-out starts, which matters if that takes
    // this window down.
    if (CWnd* frame = Frame())
        frame->PostMessage(WM_COMMAND, ID_TRAY_LOGOUT, 0);
}

void CAccountWnd::OnExit() {
    if (CWnd* frame = Frame())
        frame->PostMessage(UWM_FRAME_QUIT, 0, 0);
}

LRESULT CAccountWnd::OnSkinChanged(WPARAM, LPARAM) {
    // Paint reads the skin manager afresh, so a repaint is all that a new skin needs.
    Invalidate(TRUE);
    return 0;
}

LRESULT CAccountWnd::OnSkinSetClosed(WPARAM, LPARAM) {
    // Until this arrives OnSkinSettings refuses to open another dialog, so the closing dialog has
    // to send it.
    s_pSkinSetDlg = nullptr;
    return 0;
}
