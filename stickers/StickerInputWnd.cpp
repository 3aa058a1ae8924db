#include "stickers/StickerInputWnd.h"

#include <memory>

#include "core/VorbelApp.h"
#include "ui/MemDC.h"

IMPLEMENT_DYNAMIC(CStickerInputWnd, CWnd)

BEGIN_MESSAGE_MAP(CStickerInputWnd, CWnd)
ON_WM_CREATE()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_SIZE()
ON_WM_DESTROY()
ON_COMMAND(kCancelButtonId, OnCancel)
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CStickerInputWnd::CStickerInputWnd() = default;

CStickerInputWnd::~CStickerInputWnd() {
    if (m_hWnd)
        DestroyWindow();
    delete m_pPreviewImage;
}

bool CStickerInputWnd::SetStickerImage(const std::wstring& path) {
    m_strRequestedImagePath = path;
    if (path.empty()) {
        // Cancelled or sent: the old picture stays in memory until the next one replaces it.
        m_strStickerKey.clear();
        m_bHasSticker = 0;
        return false;
    }
    delete m_pPreviewImage;
    m_pPreviewImage = nullptr;
    Gdiplus::Image* loaded = Gdiplus::Image::FromFile(path.c_str());
    if (loaded && loaded->GetLastStatus() == Gdiplus::Ok)
        m_pPreviewImage = loaded->Clone();
    delete loaded;
    if (!m_pPreviewImage || m_pPreviewImage->GetLastStatus() != Gdiplus::Ok) {
        delete m_pPreviewImage;
        m_pPreviewImage = nullptr;
        m_strStickerKey.clear();
        m_bHasSticker = 0;
        return false;
    }
    m_bHasSticker = 1;
    if (m_hWnd)
        Invalidate(TRUE);
    m_strShownImagePath = path;
    return true;
}

int CStickerInputWnd::OnCreate(LPCREATESTRUCT cs) {
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    m_btnCancel.Create(L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(0, 0, kCancelButtonSize, kCancelButtonSize),
                       this, kCancelButtonId);
    const CString normal = theApp.m_strSkinFolder + L"btn_sticker_cancel_n.png";
    const CString pressed = theApp.m_strSkinFolder + L"btn_sticker_cancel_r.png";
    m_btnCancel.LoadImages(normal, pressed, pressed, L"");
    return 0;
}

BOOL CStickerInputWnd::OnEraseBkgnd(CDC*) {
    return TRUE;  // the paint covers the whole strip
}

void CStickerInputWnd::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    if (client.Width() <= 0 || client.Height() <= 0)
        return;
    {
        VORBEL::CMemDC mem(&dc, &client);
        Gdiplus::Graphics graphics(mem.GetSafeHdc());
        graphics.Clear(Gdiplus::Color(255, 255, 255, 255));
        if (m_pPreviewImage && m_pPreviewImage->GetLastStatus() == Gdiplus::Ok) {
            graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
            graphics.SetInterpolationMode(Gdiplus::InterpolationModeHighQuality);
            // Stretched over the whole strip, whatever the picture's proportions.
            graphics.DrawImage(m_pPreviewImage, Gdiplus::Rect(0, 0, client.Width(), client.Height()), 0, 0,
                               static_cast<INT>(m_pPreviewImage->GetWidth()),
                               static_cast<INT>(m_pPreviewImage->GetHeight()), Gdiplus::UnitPixel);
        }
    }
    // The cancel button shows the strip through its round picture: it copies the strip again now that a new
    // picture may lie under it.
    if (m_btnCancel.GetSafeHwnd())
        m_btnCancel.RefreshBackground();
}

void CStickerInputWnd::OnSize(UINT type, int cx, int cy) {
    CWnd::OnSize(type, cx, cy);
    if (!m_btnCancel.GetSafeHwnd())
        return;
    m_btnCancel.MoveWindow(cx - kCancelButtonSize, 0, kCancelButtonSize, kCancelButtonSize);
    // The button keeps a copy of the strip's pixels under it, which the move made stale.
    m_btnCancel.RefreshBackground();
}

void CStickerInputWnd::OnDestroy() {
    CWnd::OnDestroy();
    if (m_btnCancel.GetSafeHwnd())
        m_btnCancel.DestroyWindow();
    delete m_pPreviewImage;
    m_pPreviewImage = nullptr;
}

void CStickerInputWnd::OnCancel() {
    if (CWnd* parent = GetParent())
        parent->PostMessage(UWM_STICKER_INPUT_CANCEL, 0, 0);
}

void CStickerInputWnd::OnLButtonDown(UINT flags, CPoint point) {
    PlayShownSticker();
    CWnd::OnLButtonDown(flags, point);
}

void CStickerInputWnd::PlayShownSticker() {
    // The copy is the receiver's: its handler hands it to the sticker player, or its destruction frees it.
    CWnd* parent = GetParent();
    if (!parent)
        return;
    auto path = std::make_unique<std::wstring>(m_strShownImagePath);
    if (parent->PostMessage(UWM_CHAT_PLAY_STICKER, reinterpret_cast<WPARAM>(path.get()), 0))
        path.release();
}
