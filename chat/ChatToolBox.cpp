/*
 * One table of button specs drives the strip: creation, background refresh and teardown all loop
 * over it. A click arrives as BN_CLICKED, and its handler casts the parent to CChatDlg and makes
 * one call there, or does nothing when the parent is another kind of window. Painting composes the
 * background in an off-screen bitmap and then copies it to the window through a memory DC.
 */
#include "chat/ChatToolBox.h"

#include "chat/ChatDlg.h"
#include "core/VorbelApp.h"
#include "platform/windows/WindowGuard.h"
#include "ui/FileDialogEx.h"
#include "ui/MemDC.h"
#include "ui/SkinMngr.h"

BEGIN_MESSAGE_MAP(CChatToolBox, CWnd)
ON_WM_CREATE()
ON_BN_CLICKED(CChatToolBox::kFileButtonId, OnAttachFile)
ON_BN_CLICKED(CChatToolBox::kEmoticonButtonId, OnEmoticon)
ON_BN_CLICKED(CChatToolBox::kClipboardButtonId, OnClipboard)
ON_BN_CLICKED(CChatToolBox::kCaptureButtonId, OnCapture)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace {

struct ButtonSpec {
    CImageButton CChatToolBox::*button;
    UINT id;
    const wchar_t* picture;  // the file name before "_n.png", "_r.png", "_o.png", "_d.png"
    int x, y;
};

// The emoticon button sits one pixel lower than the others.
constexpr ButtonSpec kButtons[] = {
    {&CChatToolBox::m_btnFile, CChatToolBox::kFileButtonId, L"icn_attachment", 6, 3},
    {&CChatToolBox::m_btnEmoticon, CChatToolBox::kEmoticonButtonId, L"icn_emoticon", 33, 4},
    {&CChatToolBox::m_btnClipboard, CChatToolBox::kClipboardButtonId, L"icn_clipboard", 60, 3},
    {&CChatToolBox::m_btnCapture, CChatToolBox::kCaptureButtonId, L"icn_capture", 87, 3},
};

CChatDlg* ChatWindowOf(CWnd* strip) {
    return dynamic_cast<CChatDlg*>(strip->GetParent());
}

}  // namespace

CChatToolBox::~CChatToolBox() = default;

BOOL CChatToolBox::Create(CWnd* parent, UINT id) {
    return CWnd::Create(nullptr, L"", WS_CHILD, CRect(0, 0, 0, 0), parent, id);
}

int CChatToolBox::OnCreate(LPCREATESTRUCT cs) {
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    const CString skin = theApp.m_strSkinFolder;
    for (const ButtonSpec& spec : kButtons) {
        CImageButton& button = this->*spec.button;
        button.Create(L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(0, 0, 24, 24), this, spec.id);
        // The parts are joined without a separator, so the skin folder must end in one: folder +
        // "icn_capture" + "_n.png".
        const CString base = skin + spec.picture;
        // A missing picture leaves the button bare.
        button.LoadImages(base + L"_n.png", base + L"_r.png", base + L"_o.png", base + L"_d.png");
        // SWP_NOSIZE makes the two zeros ignored, so only the position changes.
        button.SetWindowPos(nullptr, spec.x, spec.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return 0;
}

void CChatToolBox::RefreshButtons() {
    for (const ButtonSpec& spec : kButtons) {
        CImageButton& button = this->*spec.button;
        if (!button.GetSafeHwnd())
            continue;
        button.RefreshBackground();
        button.Invalidate(TRUE);
    }
}

std::vector<std::wstring> CChatToolBox::ChosenPaths(const CFileDialog& dialog) {
    std::vector<std::wstring> paths;
    POSITION pos = dialog.GetStartPosition();
    // GetNextPathName moves pos on and sets it to null after the last file, which ends the loop.
    while (pos)
        paths.push_back(dialog.GetNextPathName(pos).str());
    return paths;
}

void CChatToolBox::OnAttachFile() {
    CFileDialogEx dialog(this);
    // DoModal runs its own message loop, so the strip may be destroyed before it returns; the
    // guard is tested before the strip is used again.
    CWindowGuard guard(this);
    if (dialog.DoModal() != IDOK || !guard)
        return;
    const std::vector<std::wstring> paths = ChosenPaths(dialog);
    if (paths.empty())
        return;
    if (CChatDlg* chat = ChatWindowOf(this))
        chat->SendFiles(paths);
}

void CChatToolBox::OnEmoticon() {
    if (CChatDlg* chat = ChatWindowOf(this))
        chat->ShowEmoticonPicker();
}

void CChatToolBox::OnClipboard() {
    if (CChatDlg* chat = ChatWindowOf(this))
        chat->ToggleClipboardDialog();
}

void CChatToolBox::OnCapture() {
    if (CChatDlg* chat = ChatWindowOf(this))
        chat->StartCapture();
}

BOOL CChatToolBox::OnEraseBkgnd(CDC*) {
    for (const ButtonSpec& spec : kButtons) {
        CImageButton& button = this->*spec.button;
        if (button.GetSafeHwnd())
            button.RefreshBackground();
    }
    // TRUE stops the default erase, which would flicker; OnPaint covers the whole client area
    // itself.
    return TRUE;
}

void CChatToolBox::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    // The strip is created with a zero rectangle, and a bitmap cannot be made with no width or
    // height.
    if (client.IsRectEmpty())
        return;
    Gdiplus::Bitmap canvas(client.Width(), client.Height(), PixelFormat32bppARGB);
    {
        // The inner block ends this Graphics, and with it all drawing into the canvas, before the
        // canvas is used as a source.
        Gdiplus::Graphics g(&canvas);
        const CSkinMngr* skin = CSkinMngr::GetInstance();
        if (skin->m_bUseSkinColor) {
            g.Clear(Gdiplus::Color(skin->m_skinColor));
            // Alpha 0x3C is 60 of 255, so the skin colour moves about 24% towards white: a channel
            // of 100 becomes about 136.
            Gdiplus::SolidBrush wash(Gdiplus::Color(0x3CFFFFFF));
            g.FillRectangle(&wash, 0, 0, client.Width(), client.Height());
        } else {
            g.Clear(Gdiplus::Color(0xFFE8E9EB));
        }
        Gdiplus::SolidBrush edge(Gdiplus::Color(0xFFD0D1D3)), light(Gdiplus::Color(0xFFFFFFFF));
        g.FillRectangle(&edge, 0, 0, client.Width(), 1);
        g.FillRectangle(&edge, 0, client.Height() - 1, client.Width(), 1);
        // At height 30 the edges take rows 0 and 29 and the light line row 1; at height 1 there is
        // no row 1.
        if (client.Height() > 1)
            g.FillRectangle(&light, 0, 1, client.Width(), 1);
    }
    VORBEL::CMemDC mem(&dc, &client);
    // Declared after mem so that it is destroyed first and lets go of the DC while mem still
    // exists.
    Gdiplus::Graphics out(mem.GetSafeHdc());
    out.DrawImage(&canvas, 0, 0, client.Width(), client.Height());
}

void CChatToolBox::OnDestroy() {
    CWnd::OnDestroy();
    // WM_DESTROY reaches a parent before its children, so the buttons still have their windows
    // here.
    for (const ButtonSpec& spec : kButtons) {
        CImageButton& button = this->*spec.button;
        if (button.GetSafeHwnd())
            button.DestroyWindow();
    }
}
