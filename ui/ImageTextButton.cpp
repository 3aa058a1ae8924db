#include "ui/ImageTextButton.h"

using namespace Gdiplus;

BEGIN_MESSAGE_MAP(CImageTextButton, CImageButton)
ON_WM_CREATE()
END_MESSAGE_MAP()

CImageTextButton::CImageTextButton() {
    m_strFontName = L"gulim";
    m_nFontSize = 10;
}

CImageTextButton::CImageTextButton(LPCWSTR caption, LPCWSTR normalPath, LPCWSTR pressedPath, LPCWSTR hoverPath)
    : CImageTextButton() {
    m_strCaption = caption ? caption : L"";
    m_strNormalPath = normalPath ? normalPath : L"";
    m_strPressedPath = pressedPath ? pressedPath : L"";
    m_strHoverPath = hoverPath ? hoverPath : L"";
}

int CImageTextButton::OnCreate(LPCREATESTRUCT cs) {
    if (CImageButton::OnCreate(cs) == -1)
        return -1;
    if (m_strCaption.IsEmpty())
        GetWindowText(m_strCaption);
    SetImages(MakeStateImage(m_strNormalPath), MakeStateImage(m_strPressedPath), MakeStateImage(m_strHoverPath),
              MakeStateImage(m_strDisabledPath), 1, 1);
    return 0;
}

// A picture that cannot be read draws nothing, so the button still shows its caption.
Bitmap* CImageTextButton::MakeStateImage(const CString& path) {
    if (path.IsEmpty() || !m_hWnd)
        return nullptr;
    CRect client;
    GetClientRect(&client);
    const INT W = std::max(1, static_cast<int>(client.Width()));
    const INT H = std::max(1, static_cast<int>(client.Height()));
    Bitmap picture(path.GetString(), FALSE);
    const INT w = static_cast<INT>(picture.GetWidth());
    const INT h = static_cast<INT>(picture.GetHeight());
    auto* result = new Bitmap(W, H, PixelFormat32bppARGB);
    Graphics g(result);
    struct Piece {
        INT dx, dy, dw, dh, sx, sy, sw, sh;
    };
    // Corners and edges 2 pixels wide; the centre and the right edge keep the picture's vertical gradient.
    const Piece pieces[] = {
        {0, 0, 2, 2, 0, 0, 2, 2},
        {2, 0, W - 4, 2, 2, 0, 2, 2},
        {W - 2, 0, 2, 2, w - 2, 0, 2, 2},
        {0, H - 2, 2, 2, 0, h - 2, 2, 2},
        {2, H - 2, W - 4, 2, 2, h - 2, 2, 2},
        {W - 2, H - 2, 2, 2, w - 2, h - 2, 2, 2},
        {2, 2, W - 4, H - 4, 2, 2, 1, h - 4},
        {0, 2, 2, H - 4, 0, 2, 2, 1},
        {W - 2, 2, 2, H - 4, w - 2, 2, 1, h - 4},
    };
    if (picture.GetLastStatus() == Ok) {
        for (const Piece& p : pieces) {
            if (p.dw <= 0 || p.dh <= 0 || p.sw <= 0 || p.sh <= 0)
                continue;
            g.DrawImage(&picture, Rect(p.dx, p.dy, p.dw, p.dh), p.sx, p.sy, p.sw, p.sh, UnitPixel);
        }
    }
    return result;
}
