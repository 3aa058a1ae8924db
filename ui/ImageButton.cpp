#include "ui/ImageButton.h"

using namespace Gdiplus;

namespace {

// A picture that failed measures 0 x 0; its status alone would read as good once it has been asked for.
bool Usable(Image* image) {
    return image && image->GetWidth() > 0 && image->GetHeight() > 0;
}

Image* CloneOf(Bitmap* image, bool* ok) {
    if (!image)
        return nullptr;
    Image* clone = image->Clone();
    if (!clone || clone->GetLastStatus() != Ok)
        *ok = false;
    return clone;
}

}  // namespace

BEGIN_MESSAGE_MAP(CImageButton, CButton)
ON_WM_MOUSEMOVE()
ON_WM_MOUSEHOVER()
ON_WM_MOUSELEAVE()
ON_WM_SETCURSOR()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CImageButton::~CImageButton() {
    FreeImages();
    DropBackgroundCache();
}

void CImageButton::FreeImages() {
    for (Image** image : {&m_pNormalImage, &m_pPressedImage, &m_pHoverImage, &m_pDisabledImage}) {
        delete *image;
        *image = nullptr;
    }
}

void CImageButton::DropBackgroundCache() {
    if (!m_dcBackground.m_hDC)
        return;
    if (m_pOldBackgroundBitmap)
        m_dcBackground.SelectObject(m_pOldBackgroundBitmap);
    m_pOldBackgroundBitmap = nullptr;
    m_dcBackground.DeleteDC();
    m_backgroundBitmap.DeleteObject();
}

bool CImageButton::SetImages(Bitmap* normal, Bitmap* pressed, Bitmap* hover, Bitmap* disabled, int resize,
                             int takeOwnership) {
    // The old images go in every case; keeping them after taking new ones would only lose them.
    FreeImages();
    auto dropGiven = [&] {
        if (!takeOwnership)
            return;
        for (Bitmap* given : {normal, pressed, hover, disabled})
            delete given;
    };
    if (!normal || normal->GetLastStatus() != Ok) {
        dropGiven();
        return false;
    }
    if (resize) {
        SetWindowPos(nullptr, 0, 0, static_cast<int>(normal->GetWidth()), static_cast<int>(normal->GetHeight()),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE);
        m_nImageWidth = static_cast<int>(normal->GetWidth());
        m_nImageHeight = static_cast<int>(normal->GetHeight());
    } else if (m_hWnd) {
        CRect client;
        GetClientRect(&client);
        m_nImageWidth = client.Width();
        m_nImageHeight = client.Height();
    }
    bool ok = true;
    m_pNormalImage = CloneOf(normal, &ok);
    m_pPressedImage = CloneOf(pressed, &ok);
    m_pHoverImage = CloneOf(hover, &ok);
    m_pDisabledImage = CloneOf(disabled, &ok);
    dropGiven();
    if (!m_hHandCursor)
        m_hHandCursor = ::LoadCursorW(nullptr, IDC_HAND);
    return ok;
}

bool CImageButton::LoadImages(LPCWSTR normalPath, LPCWSTR pressedPath, LPCWSTR hoverPath, LPCWSTR disabledPath) {
    FreeImages();
    if (!m_hHandCursor)
        m_hHandCursor = ::LoadCursorW(nullptr, IDC_HAND);
    auto* normal = new Bitmap(normalPath ? normalPath : L"", FALSE);
    if (normal->GetLastStatus() != Ok) {
        delete normal;
        return false;
    }
    m_nImageWidth = static_cast<int>(normal->GetWidth());
    m_nImageHeight = static_cast<int>(normal->GetHeight());
    if (m_hWnd) {
        SetWindowPos(nullptr, 0, 0, m_nImageWidth, m_nImageHeight,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE);
    }
    m_pNormalImage = normal;
    bool all = true;
    auto load = [&](LPCWSTR path) -> Image* {
        if (!path || !*path)
            return nullptr;
        auto* image = new Bitmap(path, FALSE);
        if (image->GetLastStatus() != Ok)
            all = false;
        return image;
    };
    m_pPressedImage = load(pressedPath);
    m_pHoverImage = load(hoverPath);
    m_pDisabledImage = load(disabledPath);
    return all;
}

void CImageButton::SetBackColor(ARGB color) {
    DropBackgroundCache();
    m_backColor = color;
    m_bUseBackColor = 1;
}

bool CImageButton::InReactingArea(CPoint point) const {
    return point.x <= m_nImageWidth && point.y <= m_nImageHeight;
}

void CImageButton::TrackHover() {
    TRACKMOUSEEVENT track{};
    track.cbSize = sizeof(track);
    track.dwFlags = TME_HOVER | TME_LEAVE;
    track.hwndTrack = m_hWnd;
    track.dwHoverTime = 100;
    ::TrackMouseEvent(&track);
}

void CImageButton::OnMouseMove(UINT flags, CPoint point) {
    CButton::OnMouseMove(flags, point);
    if (!InReactingArea(point)) {
        m_bHover = 0;
        Invalidate(FALSE);
        // The cursor is chosen again now that the pointer left the area.
        PostMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        return;
    }
    if (!m_bHover) {
        ::SetCursor(m_hHandCursor);
        TrackHover();
        m_bHover = 1;
        Invalidate(FALSE);
    }
}

// Tracking again after each hover makes sure the leave is always reported.
void CImageButton::OnMouseHover(UINT, CPoint) {
    TrackHover();
}

void CImageButton::OnMouseLeave() {
    m_bHover = 0;
    m_bPressed = 0;
    Invalidate(FALSE);
}

BOOL CImageButton::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) {
    POINT pointer;
    ::GetCursorPos(&pointer);
    ScreenToClient(&pointer);
    if (m_hHandCursor && InReactingArea(CPoint(pointer))) {
        ::SetCursor(m_hHandCursor);
        return TRUE;
    }
    return CButton::OnSetCursor(wnd, hitTest, message);
}

void CImageButton::OnLButtonDown(UINT, CPoint point) {
    SetCapture();
    if (InReactingArea(point)) {
        m_bPressed = 1;
        Invalidate(FALSE);
    }
}

void CImageButton::OnLButtonUp(UINT, CPoint point) {
    ::ReleaseCapture();
    if (InReactingArea(point) && m_bPressed) {
        if (CWnd* parent = GetParent()) {
            parent->PostMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), BN_CLICKED), reinterpret_cast<LPARAM>(m_hWnd));
        }
    }
    m_bPressed = 0;
    Invalidate(FALSE);
}

BOOL CImageButton::OnEraseBkgnd(CDC*) {
    return TRUE;
}

void CImageButton::DrawItem(LPDRAWITEMSTRUCT dis) {
    if (!dis || !m_pNormalImage)
        return;
    Image* picture = m_pNormalImage;
    ARGB captionColor = m_captionColor;
    if (m_bPressed && Usable(m_pPressedImage)) {
        picture = m_pPressedImage;
        captionColor = 0xFF4D4A4A;
    } else if (m_bHover && Usable(m_pHoverImage)) {
        picture = m_pHoverImage;
        captionColor = 0xFF757575;
    } else if ((dis->itemState & ODS_DISABLED) && Usable(m_pDisabledImage)) {
        picture = m_pDisabledImage;
        captionColor = 0xFFB7B7B7;
    }
    const CRect item(dis->rcItem);
    const int width = item.Width();
    const int height = item.Height();
    if (width <= 0 || height <= 0)
        return;
    CDC* target = CDC::FromHandle(dis->hDC);

    if (!m_bUseBackColor && !m_dcBackground.m_hDC) {
        // The parent's pixels under the button, copied once and reused.
        if (CWnd* parent = GetParent()) {
            CRect onParent;
            GetWindowRect(&onParent);
            parent->ScreenToClient(&onParent);
            CClientDC parentDc(parent);
            m_dcBackground.CreateCompatibleDC(&parentDc);
            m_backgroundBitmap.CreateCompatibleBitmap(&parentDc, width, height);
            m_pOldBackgroundBitmap = m_dcBackground.SelectObject(&m_backgroundBitmap);
            m_dcBackground.BitBlt(0, 0, width, height, &parentDc, onParent.left, onParent.top, SRCCOPY);
        }
    }

    CDC memory;
    memory.CreateCompatibleDC(target);
    CBitmap canvas;
    canvas.CreateCompatibleBitmap(target, width, height);
    CBitmap* previous = memory.SelectObject(&canvas);
    if (!m_bUseBackColor && m_dcBackground.m_hDC)
        memory.BitBlt(0, 0, width, height, &m_dcBackground, 0, 0, SRCCOPY);
    {
        Graphics g(memory.m_hDC);
        if (m_bUseBackColor) {
            SolidBrush back{Color(m_backColor)};
            g.FillRectangle(&back, 0, 0, width, height);
        }
        g.DrawImage(picture, Rect(0, 0, width, height), 0, 0, static_cast<INT>(picture->GetWidth()),
                    static_cast<INT>(picture->GetHeight()), UnitPixel);
        if (!m_strCaption.IsEmpty()) {
            Font font(m_strFontName.GetString(), static_cast<REAL>(m_nFontSize),
                      m_bBold ? FontStyleBold : FontStyleRegular, UnitPixel);
            RectF box;
            g.MeasureString(m_strCaption.GetString(), -1, &font,
                            RectF(0, 0, static_cast<REAL>(m_nImageWidth), static_cast<REAL>(m_nImageHeight)), &box);
            const REAL x = std::max<REAL>(0, (m_nImageWidth - box.Width) / 2);
            const REAL y = std::max<REAL>(0, (m_nImageHeight - box.Height) / 2) + 2;
            SolidBrush text{Color(captionColor)};
            g.DrawString(m_strCaption.GetString(), -1, &font, PointF(x, y), &text);
        }
    }
    target->BitBlt(item.left, item.top, width, height, &memory, 0, 0, SRCCOPY);
    memory.SelectObject(previous);
}
