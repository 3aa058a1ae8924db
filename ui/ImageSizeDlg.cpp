/*
 * Shows a picture in a layered window and saves a cut-out of it. OnInitDialog turns the picture's
 * size into two fractions of the picture area, and DrawPicture applies them to whatever window
 * size it is given, so the picture grows and shrinks with the frame. OnPaint and Apply share
 * DrawPicture, which keeps the saved file in step with the screen. ComputeHitRects must run after
 * each size change, because painting, cursor and mouse handling all read its rectangles. Apply and
 * Cancel both end in Finish, which notifies the opener and posts the message that destroys the
 * window.
 */
#include "ui/ImageSizeDlg.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "core/ImageColors.h"
#include "core/ImageFiles.h"
#include "core/MyInfo.h"
#include "core/RoundRect.h"
#include "res/Resource.h"
#include "ui/ResManager.h"
#include "ui/SkinAdjustWnd.h"

BEGIN_MESSAGE_MAP(CImageSizeDlg, CDialogEx)
ON_WM_ERASEBKGND()
ON_WM_PAINT()
ON_WM_SETCURSOR()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_GETMINMAXINFO()
ON_WM_SIZE()
ON_WM_DESTROY()
ON_MESSAGE(CImageSizeDlg::kCloseMessage, OnCloseMessage)
END_MESSAGE_MAP()

namespace {

using Gdiplus::Color;
using Gdiplus::REAL;

// The same colour as kKeyColor in COLORREF form. The two must stay equal, or the areas painted
// with kKeyColor become visible.
constexpr COLORREF kKeyColorRef = RGB(0xB6, 0xB2, 0xC0);
constexpr Gdiplus::ARGB kFrameColor = 0xFF00C0FF;
// The picture area's margins: the buttons' column on the left, 5 pixels elsewhere.
constexpr int kPictureLeft = 55;
constexpr int kPictureTop = 5;
// With 60 pixels of margin across and 10 down, the smallest frame still has a picture area of 300
// x 172.
constexpr int kMinWidth = 360;
constexpr int kMinHeight = 182;
// Pictures narrower or lower than this start tiled.
constexpr UINT kTileBelow = 100;
// A saved picture is at least this big, and a tiled one at most this high.
constexpr int kMinSaved = 200;
constexpr int kMaxTiledHeight = 800;

// In the order of kTileButton to kCancelButton, since OnPaint uses one index for label, rectangle
// and hover flag.
const wchar_t* const kButtonLabels[] = {L"타일", L"한장", L"적용", L"취소"};
// In the order of kTopLeft to kBottomRight, since OnLButtonDown indexes it with the part number.
const int kHandleEdges[] = {WMSZ_TOPLEFT, WMSZ_TOP,        WMSZ_TOPRIGHT, WMSZ_LEFT,
                            WMSZ_RIGHT,   WMSZ_BOTTOMLEFT, WMSZ_BOTTOM,   WMSZ_BOTTOMRIGHT};

}  // namespace

// The base class gets no parent. The opener is kept as a bare handle, which Finish can test for
// validity after its window has gone.
CImageSizeDlg::CImageSizeDlg(LPCWSTR picturePath, int availableWidth, int availableHeight, CWnd* pParent)
    : CDialogEx(IDD_IMAGE_SIZE, nullptr),
      m_nAvailableWidth(availableWidth),
      m_nAvailableHeight(availableHeight),
      m_hParentWnd(pParent ? pParent->GetSafeHwnd() : nullptr) {
    const CString path = picturePath ? picturePath : L"";
    // A failed load is not reported here. Code that uses the picture checks GetLastStatus first
    // and otherwise does without it.
    m_pPicture = new Gdiplus::Bitmap(path, FALSE);
    m_averageColor = GetAverageImageColor(path, Color(0xFF000000));
}

CImageSizeDlg::~CImageSizeDlg() {
    // Normally null by now, because OnDestroy has already deleted the miniature.
    delete m_pPreview;
    delete m_pPicture;
}

void CImageSizeDlg::PostNcDestroy() {
    CDialogEx::PostNcDestroy();
    // The object must therefore be created with new, and nobody may use the pointer once the
    // window is destroyed.
    delete this;
}

BOOL CImageSizeDlg::OnInitDialog() {
    CDialogEx::OnInitDialog();
    // The style has to be set before SetLayeredWindowAttributes below, which fails on a window
    // without it.
    ModifyStyleEx(0, WS_EX_LAYERED);
    const bool loaded = m_pPicture && m_pPicture->GetLastStatus() == Gdiplus::Ok;
    // An unreadable picture counts as 0 x 0 and so takes the first branch below, with both scales
    // 1.
    const REAL w = loaded ? static_cast<REAL>(m_pPicture->GetWidth()) : 0;
    const REAL h = loaded ? static_cast<REAL>(m_pPicture->GetHeight()) : 0;
    if (loaded && (m_pPicture->GetWidth() < kTileBelow || m_pPicture->GetHeight() < kTileBelow))
        m_bTile = 1;

    m_pPreview = new CSkinAdjustWnd;
    m_pPreview->Create(this);
    m_pPreview->ShowWindow(SW_SHOW);

    // The starting picture area has the proportions 4:3. An available height of 960 gives H0 = 900
    // and W0 = 1200, and with the margins a window of 1260 x 910.
    const REAL H0 = static_cast<REAL>(m_nAvailableHeight - 60);
    const REAL W0 = H0 * 4 / 3;
    if (w <= 0 || h <= 0 || H0 <= 0) {
        m_fWidthScale = m_fHeightScale = 1;
    } else if (w > W0 || h > H0) {
        // A picture larger than the area is fitted into it with its proportions kept.
        if (w / h >= W0 / H0) {
            // The picture is relatively wider than the area, so the width fills it. For 2400 x
            // 1200 in 1200 x 900 the height scale is 0.5 * 1200 / 900 = 0.667, which makes 1200 x
            // 600.
            m_fWidthScale = 1;
            m_fHeightScale = (h / w) * W0 / H0;
        } else {
            // The height fills the area. For 1000 x 2000 in 1200 x 900 the width scale is 0.5 *
            // 900 / 1200 = 0.375, which makes 450 x 900.
            m_fHeightScale = 1;
            m_fWidthScale = (w / h) * H0 / W0;
        }
    } else {
        // A smaller picture starts at its own size: 600 wide in an area of 1200 gives 0.5.
        m_fWidthScale = w / W0;
        m_fHeightScale = h / H0;
    }
    // The branches give at most 1 in exact arithmetic; this catches a result pushed above it by
    // float rounding.
    m_fWidthScale = std::min(m_fWidthScale, 1.0f);
    m_fHeightScale = std::min(m_fHeightScale, 1.0f);

    const int left = static_cast<int>(m_nAvailableWidth / 2 - W0 / 2);
    SetWindowPos(nullptr, left, 10, static_cast<int>(W0 + 60), static_cast<int>(H0 + 10), SWP_NOZORDER);
    // Placed after the frame, whose resizing may itself move the miniature. For an even available
    // height y comes to 15, the frame's top at 10 plus the 5-pixel margin, so the miniature starts
    // in the picture area's corner.
    m_pPreview->SetWindowPos(nullptr, left + kPictureLeft, static_cast<int>(m_nAvailableHeight / 2 - H0 / 2 - 15), 0, 0,
                             SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Everything painted in the key colour is see-through.
    SetLayeredWindowAttributes(kKeyColorRef, 0, LWA_COLORKEY);
    // Needed even though OnSize does the same: if the size did not change above, no WM_SIZE was
    // sent.
    ComputeHitRects();
    return TRUE;
}

// Sets the parts in client coordinates. The middle handles follow the picture area rather than the
// window: for W = 360, c is 155 and the top handle spans 200 to 210, centred on an area that runs
// from 55 to 355.
void CImageSizeDlg::ComputeHitRects() {
    CRect client;
    GetClientRect(&client);
    const int W = client.Width(), H = client.Height();
    const int c = (W - 50) / 2, m = (H + 10) / 2;
    m_hitRects[kTopLeft] = CRect(50, 0, 60, 10);
    m_hitRects[kTop] = CRect(c + 45, 0, c + 55, 10);
    m_hitRects[kTopRight] = CRect(W - 10, 0, W, 10);
    m_hitRects[kLeft] = CRect(50, m - 5, 60, m + 5);
    m_hitRects[kRight] = CRect(W - 10, m - 5, W, m + 5);
    m_hitRects[kBottomLeft] = CRect(50, H - 10, 60, H);
    m_hitRects[kBottom] = CRect(c + 45, H - 10, c + 55, H);
    m_hitRects[kBottomRight] = CRect(W - 10, H - 10, W, H);
    // The buttons do not depend on the window size. The lowest ends at 145, inside the minimum
    // height of 182.
    m_hitRects[kTileButton] = CRect(0, 5, 50, 35);
    m_hitRects[kSingleButton] = CRect(0, 40, 50, 70);
    m_hitRects[kApplyButton] = CRect(0, 80, 50, 110);
    m_hitRects[kCancelButton] = CRect(0, 115, 50, 145);
    // This rectangle also covers parts of the buttons and handles. It works only because PartAt
    // tests it last.
    m_hitRects[kDragArea] = CRect(10, 10, W - 20, H - 10);
}

// The first rectangle that contains the point wins, so the order of Part is also the priority. The
// point (20, 20) lies in both the tile button and the drag area, and the button is returned.
// Outside all parts the result is -1.
int CImageSizeDlg::PartAt(CPoint point) const {
    for (int i = 0; i < kPartCount; ++i) {
        if (m_hitRects[static_cast<std::size_t>(i)].PtInRect(point))
            return i;
    }
    return -1;
}

// Draws neither frame, handles nor buttons, so that Apply can use it for the file. The size must
// be that of the whole window, margins included.
void CImageSizeDlg::DrawPicture(Gdiplus::Graphics& g, int W, int H) {
    const REAL areaW = static_cast<REAL>(W - 60), areaH = static_cast<REAL>(H - 10);
    // The size of the picture, or of one tile. At 1260 x 910 with scales 0.5 and 0.333 it is about
    // 600 x 300.
    const REAL sw = areaW * m_fWidthScale, sh = areaH * m_fHeightScale;
    Gdiplus::SolidBrush average{Color(m_averageColor)};
    g.FillRectangle(&average, REAL(kPictureLeft), REAL(kPictureTop), areaW, areaH);
    // Without a usable picture only the average colour fills the area.
    const bool loaded = m_pPicture && m_pPicture->GetLastStatus() == Gdiplus::Ok && m_pPicture->GetWidth() > 0 &&
                        m_pPicture->GetHeight() > 0;
    if (loaded && sw > 0 && sh > 0) {
        if (m_bTile) {
            // Tiles of sw x sh from the area's corner for as long as a tile starts inside it; one brush paints
            // them all, however small the tiles are.
            const REAL columns = std::ceil((W - 10 - kPictureLeft) / sw);
            const REAL rows = std::ceil((H - 10 - kPictureTop) / sh);
            Gdiplus::TextureBrush tiles(m_pPicture, Gdiplus::WrapModeTile);
            // GDI+ puts each new transform in front of the earlier ones, so the scaling acts first
            // and the shift stays 55 and 5 pixels. Swapped, the shift would be scaled as well.
            tiles.TranslateTransform(REAL(kPictureLeft), REAL(kPictureTop));
            tiles.ScaleTransform(sw / m_pPicture->GetWidth(), sh / m_pPicture->GetHeight());
            g.FillRectangle(&tiles, REAL(kPictureLeft), REAL(kPictureTop), columns * sw, rows * sh);
        } else {
            g.DrawImage(m_pPicture, REAL(kPictureLeft), REAL(kPictureTop), sw, sh);
            // The right and bottom edges fade into the average colour.
            const Color clear(static_cast<Gdiplus::ARGB>(m_averageColor & 0x00FFFFFF));
            const Color solid(m_averageColor | 0xFF000000);
            // The strip ends exactly at the picture's right edge, 55 + sw: for sw = 600 it runs
            // from 629 to 655. The lower strip likewise ends at 5 + sh.
            Gdiplus::RectF right(sw + 29, REAL(kPictureTop), 26, sh - 5);
            Gdiplus::LinearGradientBrush toRight(right, clear, solid, Gdiplus::LinearGradientModeHorizontal);
            g.FillRectangle(&toRight, right);
            Gdiplus::RectF bottom(REAL(kPictureLeft), sh - 21, sw, 26);
            Gdiplus::LinearGradientBrush toBottom(bottom, clear, solid, Gdiplus::LinearGradientModeVertical);
            g.FillRectangle(&toBottom, bottom);
        }
    }
    // The outer strips are see-through: tiles that run over end there.
    Gdiplus::SolidBrush key{Color(kKeyColor)};
    // Left and top need no strip, because drawing starts at 55 and 5. Apply leaves out the same 5
    // pixels when it measures a tiled cut-out.
    g.FillRectangle(&key, W - 5, 0, 5, H);
    g.FillRectangle(&key, 0, H - 5, W, 5);
}

BOOL CImageSizeDlg::OnEraseBkgnd(CDC*) {
    // OnPaint covers the whole client area from a buffer, so erasing first would only cause
    // flicker.
    return TRUE;
}

void CImageSizeDlg::OnPaint() {
    // Must exist before the early return below, because it validates the update region; otherwise
    // WM_PAINT would keep coming.
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    const int W = client.Width(), H = client.Height();
    if (W <= 0 || H <= 0)
        return;
    Gdiplus::Bitmap buffer(W, H, PixelFormat32bppARGB);
    {
        Gdiplus::Graphics g(&buffer);
        // What nothing else covers, such as the gaps between the buttons, stays in the key colour
        // and is see-through.
        g.Clear(Color(kKeyColor));
        DrawPicture(g, W, H);

        Gdiplus::Pen frame(Color(kFrameColor), 2);
        g.DrawRectangle(&frame, kPictureLeft, kPictureTop, W - 60, H - 10);
        Gdiplus::SolidBrush handle{Color(kFrameColor)};
        // Relies on the eight handles being consecutive values in Part.
        for (int i = kTopLeft; i <= kBottomRight; ++i) {
            const CRect& r = m_hitRects[static_cast<std::size_t>(i)];
            g.FillRectangle(&handle, r.left, r.top, r.Width(), r.Height());
        }

        g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
        Gdiplus::Font* font = CResManager::GetGlobalGdipFont(L"dotum.bold.11");
        Gdiplus::StringFormat centred;
        centred.SetAlignment(Gdiplus::StringAlignmentCenter);
        centred.SetLineAlignment(Gdiplus::StringAlignmentCenter);
        Gdiplus::SolidBrush face{Color(0xFFE5E5E5)};
        Gdiplus::SolidBrush black{Color(0xFF000000)};
        for (int b = 0; b < 4; ++b) {
            const CRect& r = m_hitRects[static_cast<std::size_t>(kTileButton + b)];
            const Gdiplus::Rect box(r.left, r.top, r.Width(), r.Height());
            PaintRoundRect(&g, Color(0xFF949494), box, 3, &face);
            // The glow is a translucent white gradient laid over the face, so the face has to be
            // painted first.
            if (m_buttonHover[static_cast<std::size_t>(b)]) {
                Gdiplus::LinearGradientBrush glow(box, Color(0x32FFFFFF), Color(0xC8FFFFFF),
                                                  Gdiplus::LinearGradientModeVertical);
                PaintRoundRect(&g, Color(kFrameColor), box, 3, &glow);
            }
            // Without the font the buttons appear unlabelled but still work.
            if (font) {
                g.DrawString(kButtonLabels[b], -1, font,
                             Gdiplus::RectF(REAL(r.left), REAL(r.top), REAL(r.Width()), REAL(r.Height())), &centred,
                             &black);
            }
        }
    }
    Gdiplus::Graphics screen(dc.GetSafeHdc());
    // The explicit size copies pixel for pixel. Without it GDI+ would scale by the resolutions of
    // bitmap and screen.
    screen.DrawImage(&buffer, 0, 0, W, H);
}

BOOL CImageSizeDlg::OnSetCursor(CWnd* pWnd, UINT hitTest, UINT message) {
    // WM_SETCURSOR carries no coordinates, so the position is asked for and converted to the
    // client area.
    POINT cursor;
    ::GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    LPCWSTR shape = nullptr;
    switch (PartAt(cursor)) {
        case kTopLeft:
        case kBottomRight:
            shape = IDC_SIZENWSE;
            break;
        case kTop:
        case kBottom:
            shape = IDC_SIZENS;
            break;
        case kTopRight:
        case kBottomLeft:
            shape = IDC_SIZENESW;
            break;
        case kLeft:
        case kRight:
            shape = IDC_SIZEWE;
            break;
        default:
            break;
    }
    if (!shape)
        return CDialogEx::OnSetCursor(pWnd, hitTest, message);
    ::SetCursor(::LoadCursorW(nullptr, shape));
    // TRUE stops further processing, which would put the default cursor back.
    return TRUE;
}

void CImageSizeDlg::OnLButtonDown(UINT flags, CPoint point) {
    const int part = PartAt(point);
    if (part >= kTopLeft && part <= kBottomRight) {
        // Hands over to the system's own sizing loop: kRight is 4, and kHandleEdges[4] is
        // WMSZ_RIGHT. The call returns when sizing ends, and each new size arrives through OnSize.
        SendMessage(WM_SYSCOMMAND, SC_SIZE + kHandleEdges[part], MAKELPARAM(point.x, point.y));
        return;
    }
    switch (part) {
        case kTileButton:
        case kSingleButton:
            // Both modes use the same scales, so switching changes only the layout in DrawPicture.
            m_bTile = part == kTileButton;
            Invalidate(FALSE);
            return;
        case kApplyButton:
            Apply();
            return;
        case kCancelButton:
            Cancel();
            return;
        case kDragArea:
            ::GetCursorPos(&m_ptLast);
            // m_ptLast is kept in screen coordinates because client coordinates shift with the
            // window being dragged. The capture keeps the moves coming when the cursor leaves the
            // window.
            m_bDragging = TRUE;
            SetCapture();
            return;
        default:
            CDialogEx::OnLButtonDown(flags, point);
    }
}

void CImageSizeDlg::OnMouseMove(UINT flags, CPoint point) {
    if (m_bDragging) {
        POINT cursor;
        ::GetCursorPos(&cursor);
        CRect window;
        GetWindowRect(&window);
        // Moves by the distance since the last message: a left edge at 100 and a cursor going from
        // 500 to 512 give 112.
        SetWindowPos(nullptr, window.left + cursor.x - m_ptLast.x, window.top + cursor.y - m_ptLast.y, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER);
        m_ptLast = cursor;
        // The miniature does not travel with the frame. It stays where it is until a margin
        // reaches it and pushes it along, so dragging the frame chooses another part of the
        // picture.
        KeepPreviewInside();
    }
    for (int b = 0; b < 4; ++b) {
        const CRect& r = m_hitRects[static_cast<std::size_t>(kTileButton + b)];
        const BOOL hover = r.PtInRect(point);
        // Only a button whose state changed is repainted.
        if (hover != m_buttonHover[static_cast<std::size_t>(b)]) {
            m_buttonHover[static_cast<std::size_t>(b)] = hover;
            InvalidateRect(&r, FALSE);
        }
    }
    CDialogEx::OnMouseMove(flags, point);
}

void CImageSizeDlg::OnLButtonUp(UINT flags, CPoint point) {
    if (m_bDragging) {
        m_bDragging = FALSE;
        ::ReleaseCapture();
    }
    CDialogEx::OnLButtonUp(flags, point);
}

void CImageSizeDlg::OnGetMinMaxInfo(MINMAXINFO* info) {
    info->ptMinTrackSize = POINT{kMinWidth, kMinHeight};
    info->ptMaxTrackSize = POINT{m_nAvailableWidth, m_nAvailableHeight};
    info->ptMaxSize = POINT{m_nAvailableWidth, m_nAvailableHeight};
}

void CImageSizeDlg::OnSize(UINT type, int cx, int cy) {
    CDialogEx::OnSize(type, cx, cy);
    // WM_SIZE can arrive before the miniature exists; KeepPreviewInside then does nothing.
    KeepPreviewInside();
    ComputeHitRects();
    Invalidate(FALSE);
}

// Works in screen coordinates and moves the miniature only as far as needed. With the frame's
// right edge at 1000, a miniature 300 wide ending at 1010 is put at 995 - 300 = 695.
void CImageSizeDlg::KeepPreviewInside() {
    if (!m_pPreview || !m_pPreview->GetSafeHwnd())
        return;
    CRect D, P;
    GetWindowRect(&D);
    m_pPreview->GetWindowRect(&P);
    CPoint to = P.TopLeft();
    if (P.right > D.right - 5)
        to.x = D.right - 5 - P.Width();
    else
        to.x = std::max<int>(P.left, D.left + kPictureLeft);
    if (P.bottom > D.bottom - 5)
        to.y = D.bottom - 5 - P.Height();
    else
        to.y = std::max<int>(P.top, D.top + kPictureTop);
    if (to != P.TopLeft())
        m_pPreview->SetWindowPos(nullptr, to.x, to.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Renders the frame's content again off screen and cuts the saved picture from it, starting at the
// miniature's top-left corner. The size comes from the mode, not from the miniature.
void CImageSizeDlg::Apply() {
    CRect D, P;
    GetWindowRect(&D);
    if (m_pPreview && m_pPreview->GetSafeHwnd())
        m_pPreview->GetWindowRect(&P);
    int width = 0, height = 0;
    if (m_bTile) {
        // A tiled cut-out reaches from the miniature to the area's right and lower edges: a frame
        // ending at 1270 and a miniature at 70 give a width of 1195.
        width = D.right - P.left - 5;
        height = std::min(D.bottom - P.top - 5, kMaxTiledHeight);
    } else {
        // A single picture is saved at its displayed size: 1200 * 0.5 = 600, while 1200 * 0.1 =
        // 120 is raised to 200.
        width = std::max(static_cast<int>((D.Width() - 60) * m_fWidthScale), kMinSaved);
        height = std::max(static_cast<int>((D.Height() - 10) * m_fHeightScale), kMinSaved);
    }
    // The path is set again only after a successful save, so an empty one tells the opener that
    // there is no file.
    m_strResultPath.Empty();
    if (width > 0 && height > 0 && D.Width() > 0 && D.Height() > 0) {
        Gdiplus::Bitmap whole(D.Width(), D.Height(), PixelFormat24bppRGB);
        {
            Gdiplus::Graphics g(&whole);
            DrawPicture(g, D.Width(), D.Height());
        }
        // What lies under the miniature; beyond the rendered area the picture is black.
        Gdiplus::Bitmap saved(width, height, PixelFormat24bppRGB);
        {
            Gdiplus::Graphics g(&saved);
            g.Clear(Color(0xFF000000));
            // The bitmap starts at the window's corner, so the miniature's offset from the frame
            // is directly the source position.
            g.DrawImage(&whole, Gdiplus::Rect(0, 0, width, height), P.left - D.left, P.top - D.top, width, height,
                        Gdiplus::UnitPixel);
        }
        char stamp[32] = {};
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        // The stamp takes 19 characters plus the terminator, well within the buffer.
        std::strftime(stamp, sizeof(stamp), "_%Y%m%d%H%M%S.png", &local);
        const CString path = CMyInfo::GetInstance()->GetUserFolder(L"temp") + CString(stamp);
        CLSID png{};
        if (GetEncoderClsid(L"image/png", &png) && saved.Save(path, &png, nullptr) == Gdiplus::Ok)
            m_strResultPath = path;
    }
    Finish(IDOK);
}

void CImageSizeDlg::Cancel() {
    Finish(IDCANCEL);
}

void CImageSizeDlg::Finish(int command) {
    // Frame and miniature leave the screen at once. The window itself goes with a message posted after the command:
    // the opener reads the saved path when the command arrives, before the dialog is gone (or destroys it itself).
    if (m_pPreview && m_pPreview->GetSafeHwnd())
        m_pPreview->ShowWindow(SW_HIDE);
    if (m_hParentWnd && ::IsWindow(m_hParentWnd))
        ::PostMessageW(m_hParentWnd, WM_COMMAND, static_cast<WPARAM>(command), 0);
    EndDialog(command);
    // Posted, not called directly, because Finish runs inside this object's own handlers, and they
    // must return before the object is deleted.
    PostMessage(kCloseMessage, 0, 0);
}

LRESULT CImageSizeDlg::OnCloseMessage(WPARAM, LPARAM) {
    // Runs OnDestroy and PostNcDestroy before it returns, so no member may be touched afterwards.
    DestroyWindow();  // deletes this
    return 0;
}

BOOL CImageSizeDlg::PreTranslateMessage(MSG* pMsg) {
    // Escape cancels before the dialog manager sees it.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE) {
        Cancel();
        return TRUE;
    }
    return CDialogEx::PreTranslateMessage(pMsg);
}

void CImageSizeDlg::OnDestroy() {
    if (m_pPreview) {
        if (m_pPreview->GetSafeHwnd())
            m_pPreview->DestroyWindow();
        delete m_pPreview;
        // Cleared so that the destructor does not delete it again and later calls of
        // KeepPreviewInside return at once.
        m_pPreview = nullptr;
    }
    CDialogEx::OnDestroy();
}
