#include "stickers/StickerInputWnd.h"

IMPLEMENT_DYNAMIC(CStickerInputWnd, CWnd)

BEGIN_MESSAGE_MAP(CStickerInputWnd, CWnd)
END_MESSAGE_MAP()

CStickerInputWnd::CStickerInputWnd() = default;
CStickerInputWnd::~CStickerInputWnd() {
    delete m_pPreviewImage;
}

bool CStickerInputWnd::SetStickerImage(const std::wstring& path) {
    m_strRequestedImagePath = path;
    return false;
}

int CStickerInputWnd::OnCreate(LPCREATESTRUCT) {
    return 0;
}
void CStickerInputWnd::OnPaint() {}
BOOL CStickerInputWnd::OnEraseBkgnd(CDC*) {
    return TRUE;
}
void CStickerInputWnd::OnSize(UINT, int, int) {}
void CStickerInputWnd::OnDestroy() {}
void CStickerInputWnd::OnCancel() {}
void CStickerInputWnd::OnLButtonDown(UINT, CPoint) {}
