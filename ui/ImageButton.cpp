/*
 * Paints a button from state images and turns raw mouse messages into hover, press and click.
 * SetImages or LoadImages fills the images, which the button owns, and the size that decides where
 * the mouse counts. The mouse handlers set the hover and press flags and ask for a repaint;
 * DrawItem picks the picture from those flags and builds background, picture and caption in a
 * memory bitmap. Without a usable normal image nothing is drawn. The parent's pixels are copied
 * once and reused until DropBackgroundCache discards them.
 */
#include "ui/ImageButton.h"

#include <algorithm>

using namespace Gdiplus;

namespace {

constexpr DWORD kHoverTimeMs = 100;

// A missing image and one that failed to load are treated alike, so DrawItem can fall through to
// another state's picture.
bool Usable(Image* image) {
    return image && image->GetLastStatus() == Ok;
}

// ARGB holds red in the high byte and COLORREF in the low one: 0xFF112233 becomes 0x00332211.
// Alpha is dropped.
COLORREF ToColorRef(ARGB color) {
    return RGB((color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF);
}

}  // namespace

BEGIN_MESSAGE_MAP(CImageButton, CButton)
ON_WM_MOUSEMOVE()
ON_WM_MOUSEHOVER()
ON_WM_MOUSELEAVE()
ON_WM_SETCURSOR()
ON_WM_LBUTTONDOWN()
// A second press in quick succession is a press like the first, so it never reaches the standard button.
VORBEL_WM(WM_LBUTTONDBLCLK, self->OnLButtonDown(static_cast<UINT>(wParam), VORBEL_POINT_LPARAM); *pResult = 0;
          return true;)
ON_WM_LBUTTONUP()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CImageButton::~CImageButton() {
    FreeImages();
    DropBackgroundCache();
}

void CImageButton::DropBackgroundCache() {
    if (!m_backgroundDC.GetSafeHdc())
        return;
    // GDI does not delete a bitmap that is still selected into a DC, so the old one goes back in
    // before both are deleted.
    if (m_pOldBackgroundBitmap)
        m_backgroundDC.SelectObject(m_pOldBackgroundBitmap);
    m_pOldBackgroundBitmap = nullptr;
    m_backgroundDC.DeleteDC();
    m_backgroundBitmap.DeleteObject();
}

void CImageButton::FreeImages() {
    delete m_pNormalImage;
    delete m_pPressedImage;
    delete m_pHoverImage;
    delete m_pDisabledImage;
    m_pNormalImage = m_pPressedImage = m_pHoverImage = m_pDisabledImage = nullptr;
}

void CImageButton::LoadHandCursor() {
    if (!m_hHandCursor)
        m_hHandCursor = ::LoadCursor(nullptr, IDC_HAND);
}

bool CImageButton::SetImages(Bitmap* normal, Bitmap* pressed, Bitmap* hover, Bitmap* disabled, int resize,
                             int takeOwnership) {
    // The old images go in either case; keeping them would only lose them.
    FreeImages();
    // The same bitmap may serve several states. Each entry is deleted only where it first appears:
    // for A, A, B, A the entries 0 and 2 are deleted.
    auto releaseGiven = [&] {
        if (!takeOwnership)
            return;
        Bitmap* given[] = {normal, pressed, hover, disabled};
        for (int i = 0; i < 4; ++i) {
            if (std::find(given, given + i, given[i]) == given + i)
                delete given[i];
        }
    };
    // The given images are released on this path too, so a caller that passed ownership has
    // nothing to delete after a failure.
    if (!normal || normal->GetLastStatus() != Ok) {
        releaseGiven();
        return false;
    }
    if (resize) {
        m_nImageWidth = static_cast<int>(normal->GetWidth());
        m_nImageHeight = static_cast<int>(normal->GetHeight());
        if (m_hWnd)
            SetWindowPos(nullptr, 0, 0, m_nImageWidth, m_nImageHeight,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE);
    } else {
        CRect client(0, 0, 0, 0);
        if (m_hWnd)
            GetClientRect(&client);
        m_nImageWidth = client.Width();
        m_nImageHeight = client.Height();
    }
    bool allCloned = true;
    // An absent state image is no error and stays null. One that cannot be cloned also ends up
    // null but makes SetImages return false, while the other clones are kept.
    auto cloneOf = [&](Bitmap* source) -> Image* {
        if (!source)
            return nullptr;
        Image* copy = Usable(source) ? source->Clone() : nullptr;
        if (!copy || copy->GetLastStatus() != Ok) {
            delete copy;
            allCloned = false;
            return nullptr;
        }
        return copy;
    };
    m_pNormalImage = cloneOf(normal);
    m_pPressedImage = cloneOf(pressed);
    m_pHoverImage = cloneOf(hover);
    m_pDisabledImage = cloneOf(disabled);
    releaseGiven();
    LoadHandCursor();
    return allCloned;
}

// Also returns false when only a state image fails. The normal image stays in place then and the
// button still draws, because DrawItem skips the failed one.
bool CImageButton::LoadImages(LPCTSTR normalPath, LPCTSTR pressedPath, LPCTSTR hoverPath, LPCTSTR disabledPath) {
    FreeImages();
    auto* normal = new Image(normalPath, FALSE);
    if (normal->GetLastStatus() != Ok) {
        delete normal;
        return false;
    }
    m_pNormalImage = normal;
    m_nImageWidth = static_cast<int>(normal->GetWidth());
    m_nImageHeight = static_cast<int>(normal->GetHeight());
    if (m_hWnd)
        SetWindowPos(nullptr, 0, 0, m_nImageWidth, m_nImageHeight,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE);
    bool allLoaded = true;
    auto load = [&](LPCTSTR path) -> Image* {
        if (!path || !*path)
            return nullptr;
        auto* image = new Image(path, FALSE);
        if (image->GetLastStatus() != Ok)
            allLoaded = false;
        return image;
    };
    m_pPressedImage = load(pressedPath);
    m_pHoverImage = load(hoverPath);
    m_pDisabledImage = load(disabledPath);
    LoadHandCursor();
    return allLoaded;
}

void CImageButton::SetBackColor(ARGB color) {
    DropBackgroundCache();
    m_backColor = color;
    m_bUseBackColor = 1;
    if (m_hWnd)
        Invalidate();
}

void CImageButton::RefreshBackground() {
    DropBackgroundCache();
    if (m_hWnd)
        Invalidate(FALSE);
}

bool CImageButton::InImageArea(CPoint point) const {
    // Points left of or above the button (reported while the mouse is captured) are outside too.
    return point.x >= 0 && point.y >= 0 && point.x <= m_nImageWidth && point.y <= m_nImageHeight;
}

// Windows reports a hover once per request, so OnMouseMove asks when the mouse enters and
// OnMouseHover asks again.
void CImageButton::TrackHoverAndLeave() {
    TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_HOVER | TME_LEAVE, m_hWnd, kHoverTimeMs};
    ::TrackMouseEvent(&track);
}

void CImageButton::OnMouseMove(UINT flags, CPoint point) {
    CButton::OnMouseMove(flags, point);
    if (!InImageArea(point)) {
        m_bHover = 0;
        Invalidate();
        // The cursor is chosen again now that it is off the button's picture.
        PostMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    } else if (!m_bHover) {
        ::SetCursor(m_hHandCursor);
        TrackHoverAndLeave();
        // Keeps further moves inside the picture from asking for tracking and repainting each
        // time.
        m_bHover = 1;
        Invalidate();
    }
}

void CImageButton::OnMouseHover(UINT, CPoint) {
    // Asking again keeps the leave report coming.
    TrackHoverAndLeave();
}

void CImageButton::OnMouseLeave() {
    m_bHover = 0;
    // Leaving also cancels the press, so a later release posts no click.
    m_bPressed = 0;
    Invalidate();
}

BOOL CImageButton::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) {
    // The message carries no position, so the cursor is looked up and converted to client
    // coordinates for InImageArea.
    POINT cursor;
    ::GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    if (m_hHandCursor && InImageArea(cursor)) {
        ::SetCursor(m_hHandCursor);
        return TRUE;
    }
    return CButton::OnSetCursor(wnd, hitTest, message);
}

// The base class is not called, so the click comes from OnLButtonUp alone. The capture brings the
// release here even when the mouse is outside the button by then.
void CImageButton::OnLButtonDown(UINT, CPoint point) {
    SetCapture();
    if (InImageArea(point)) {
        m_bPressed = 1;
        Invalidate();
    }
}

void CImageButton::OnLButtonUp(UINT, CPoint point) {
    ::ReleaseCapture();
    // A click needs both press and release on the picture. It is posted, not sent, so the parent's
    // handler runs after this method has finished with the members below.
    if (InImageArea(point) && m_bPressed) {
        ::PostMessage(::GetParent(m_hWnd), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), BN_CLICKED),
                      reinterpret_cast<LPARAM>(m_hWnd));
    }
    m_bPressed = 0;
    Invalidate();
}

// Reporting the background as erased avoids flicker; DrawItem lays it down in the memory bitmap.
BOOL CImageButton::OnEraseBkgnd(CDC*) {
    return TRUE;
}

// A set colour wins over the parent's pixels, and without a parent the ground is white. The copy
// keeps the size and place of the first paint, so RefreshBackground must be called after the
// button moves or changes size.
void CImageButton::PaintBackground(CDC& memDC, const CRect& client) {
    CWnd* parent = GetParent();
    if (m_bUseBackColor || !parent) {
        memDC.FillSolidRect(&client, ToColorRef(m_bUseBackColor ? m_backColor : 0xFFFFFFFF));
        return;
    }
    if (!m_backgroundDC.GetSafeHdc()) {
        CRect onParent;
        GetWindowRect(&onParent);
        parent->ScreenToClient(&onParent);
        CClientDC parentDC(parent);
        m_backgroundDC.CreateCompatibleDC(&parentDC);
        m_backgroundBitmap.CreateCompatibleBitmap(&parentDC, client.Width(), client.Height());
        m_pOldBackgroundBitmap = m_backgroundDC.SelectObject(&m_backgroundBitmap);
        m_backgroundDC.BitBlt(0, 0, client.Width(), client.Height(), &parentDC, onParent.left, onParent.top, SRCCOPY);
    }
    memDC.BitBlt(0, 0, client.Width(), client.Height(), &m_backgroundDC, 0, 0, SRCCOPY);
}

void CImageButton::DrawItem(LPDRAWITEMSTRUCT dis) {
    if (!dis || !Usable(m_pNormalImage))
        return;
    Image* picture = m_pNormalImage;
    ARGB captionColor = m_captionColor;
    // Pressed comes before hover, and hover before disabled. The caption colour changes only
    // together with the picture: without a hover image the caption keeps its normal colour.
    if (m_bPressed && Usable(m_pPressedImage)) {
        picture = m_pPressedImage;
        captionColor = kPressedCaptionColor;
    } else if (m_bHover && Usable(m_pHoverImage)) {
        picture = m_pHoverImage;
        captionColor = kHoverCaptionColor;
    } else if ((dis->itemState & ODS_DISABLED) && Usable(m_pDisabledImage)) {
        picture = m_pDisabledImage;
        captionColor = kDisabledCaptionColor;
    }

    CRect client;
    GetClientRect(&client);
    if (client.IsRectEmpty())
        return;
    CDC* target = CDC::FromHandle(dis->hDC);
    CDC memDC;
    memDC.CreateCompatibleDC(target);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(target, client.Width(), client.Height());
    CBitmap* oldBitmap = memDC.SelectObject(&bitmap);
    PaintBackground(memDC, client);

    const CRect item(dis->rcItem);
    {
        // The block ends the graphics object before the memory DC is copied to the screen, so all
        // its drawing is finished by then.
        Graphics graphics(memDC.GetSafeHdc());
        graphics.DrawImage(picture, Rect(item.left, item.top, item.Width(), item.Height()), 0, 0,
                           static_cast<INT>(picture->GetWidth()), static_cast<INT>(picture->GetHeight()), UnitPixel);
        if (!m_strCaption.IsEmpty()) {
            Font font(m_strFontName, static_cast<REAL>(m_nFontSize), m_bBold ? FontStyleBold : FontStyleRegular,
                      UnitPixel);
            RectF box;
            graphics.MeasureString(m_strCaption, -1, &font,
                                   RectF(0, 0, static_cast<REAL>(m_nImageWidth), static_cast<REAL>(m_nImageHeight)),
                                   &box);
            // Centres the caption, then moves it down 2 pixels. In an 80 by 24 area a text box of
            // 50 by 14 starts at x 15 and y 7; a caption that is too wide starts at 0.
            REAL x = std::max<REAL>(0, (static_cast<REAL>(m_nImageWidth) - box.Width) / 2);
            REAL y = std::max<REAL>(0, (static_cast<REAL>(m_nImageHeight) - box.Height) / 2) + 2;
            SolidBrush brush{Color(captionColor)};
            graphics.DrawString(m_strCaption, -1, &font, PointF(x, y), &brush);
        }
    }
    target->BitBlt(item.left, item.top, item.Width(), item.Height(), &memDC, item.left, item.top, SRCCOPY);
    // The bitmap is destroyed before memDC, as it was declared later, so it must be deselected
    // first.
    memDC.SelectObject(oldBitmap);
}
