/*
 * Prepares a button's state pictures at the moment its window is created. The constructor only
 * stores the file paths, because the button's size is not known until then. OnCreate reads the
 * client size, has MakeStateImage build one bitmap per state and passes them to SetImages.
 */
#include "ui/ImageTextButton.h"

#include <algorithm>

using namespace Gdiplus;

namespace {
constexpr wchar_t kDefaultFace[] = L"gulim";
constexpr int kDefaultFontSize = 10;
}  // namespace

BEGIN_MESSAGE_MAP(CImageTextButton, CImageButton)
ON_WM_CREATE()
END_MESSAGE_MAP()

CImageTextButton::CImageTextButton() {
    m_strFontName = kDefaultFace;
    m_nFontSize = kDefaultFontSize;
}

CImageTextButton::CImageTextButton(LPCTSTR caption, LPCTSTR normalPath, LPCTSTR pressedPath, LPCTSTR hoverPath)
    : m_strNormalPath(normalPath), m_strPressedPath(pressedPath), m_strHoverPath(hoverPath) {
    m_strCaption = caption;
    m_strFontName = kDefaultFace;
    m_nFontSize = kDefaultFontSize;
}

int CImageTextButton::OnCreate(LPCREATESTRUCT cs) {
    // The base class goes first; its -1 makes window creation fail, so no pictures are built.
    int result = CImageButton::OnCreate(cs);
    if (result == -1)
        return result;
    // A caption given to the constructor takes precedence over the window text.
    if (m_strCaption.IsEmpty())
        GetWindowText(m_strCaption);
    CRect client;
    GetClientRect(&client);
    SetImages(MakeStateImage(m_strNormalPath, client.Width(), client.Height()),
              MakeStateImage(m_strPressedPath, client.Width(), client.Height()),
              MakeStateImage(m_strHoverPath, client.Width(), client.Height()),
              MakeStateImage(m_strDisabledPath, client.Width(), client.Height()), 1, 1);
    return result;
}

// Each non-empty path gives a new bitmap, even if the file cannot be read.
Bitmap* CImageTextButton::MakeStateImage(LPCTSTR path, int width, int height) {
    if (!path || !*path)
        return nullptr;
    // GDI+ cannot create a bitmap with a side of 0.
    const INT W = std::max(width, 1);
    const INT H = std::max(height, 1);
    auto* result = new Bitmap(W, H, PixelFormat32bppARGB);
    Image picture(path, FALSE);
    if (picture.GetLastStatus() != Ok)
        return result;
    const INT w = static_cast<INT>(picture.GetWidth());
    const INT h = static_cast<INT>(picture.GetHeight());
    Graphics graphics(result);
    // Stretching one-pixel strips must not blend in their neighbours.
    graphics.SetInterpolationMode(InterpolationModeNearestNeighbor);
    // Shifts sampling to pixel centres, so that each enlarged strip fills its rectangle exactly.
    graphics.SetPixelOffsetMode(PixelOffsetModeHalf);
    struct Piece {
        Rect destination;
        Rect source;
    };
    // A 20 x 20 picture on a 78 x 29 button gets a centre of 74 x 25, stretched from a column 1
    // wide and 16 high.
    const Piece pieces[] = {
        {Rect(0, 0, 2, 2), Rect(0, 0, 2, 2)},                  // top-left corner
        {Rect(2, 0, W - 4, 2), Rect(2, 0, 2, 2)},              // top edge
        {Rect(W - 2, 0, 2, 2), Rect(w - 2, 0, 2, 2)},          // top-right corner
        {Rect(0, H - 2, 2, 2), Rect(0, h - 2, 2, 2)},          // bottom-left corner
        {Rect(2, H - 2, W - 4, 2), Rect(2, h - 2, 2, 2)},      // bottom edge
        {Rect(W - 2, H - 2, 2, 2), Rect(w - 2, h - 2, 2, 2)},  // bottom-right corner
        {Rect(2, 2, W - 4, H - 4), Rect(2, 2, 1, h - 4)},      // centre: keeps the picture's vertical gradient
        {Rect(0, 2, 2, H - 4), Rect(0, 2, 2, 1)},              // left edge
        {Rect(W - 2, 2, 2, H - 4), Rect(w - 2, 2, 1, h - 4)},  // right edge
    };
    for (const Piece& piece : pieces) {
        // A side of 4 pixels or less leaves nothing between the borders: a width of 3 gives 3 - 4
        // = -1, and such pieces are skipped.
        if (piece.destination.Width <= 0 || piece.destination.Height <= 0 || piece.source.Width <= 0 ||
            piece.source.Height <= 0)
            continue;
        graphics.DrawImage(&picture, piece.destination, piece.source.X, piece.source.Y, piece.source.Width,
                           piece.source.Height, UnitPixel);
    }
    return result;
}
