/*
 * Shows a balloon-shaped help window with a few lines of text and a sample picture. The window is
 * a plain rectangle whose surroundings are painted in a key colour that the layered style makes
 * transparent. A click posts UWM_SKINSET_CLOSED and destroys the window, and PostNcDestroy then
 * deletes the object, so it must be created with new.
 */
#include "settings/SkinHelpDlg.h"

#include "core/VorbelApp.h"
#include "mainwnd/AccountWnd.h"
#include "res/Resource.h"
#include "ui/MemDC.h"
#include "ui/ResManager.h"

using namespace Gdiplus;

BEGIN_MESSAGE_MAP(CSkinHelpDlg, CDialogEx)
ON_WM_ERASEBKGND()
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CSkinHelpDlg::CSkinHelpDlg(CWnd* parent) : CDialogEx(IDD_SKIN_HELP, parent) {}

CSkinHelpDlg::~CSkinHelpDlg() {
    delete m_pSample;
}

void CSkinHelpDlg::PostNcDestroy() {
    CDialogEx::PostNcDestroy();
    delete this;
}

BOOL CSkinHelpDlg::OnInitDialog() {
    CDialogEx::OnInitDialog();
    ModifyStyleEx(0, WS_EX_TOOLWINDOW | WS_EX_LAYERED);
    // Works only once WS_EX_LAYERED is set. OnPaint's kKeyColor has to be this same colour, or the
    // surroundings stay visible.
    SetLayeredWindowAttributes(RGB(182, 178, 192), 0, LWA_COLORKEY);
    // A file that fails to load still yields an Image object; OnPaint checks its status before
    // drawing.
    m_pSample = new Image(theApp.m_strSkinFolder + L"sample.png", FALSE);
    return TRUE;
}

// The body starts at x 20 and the tail's tip is at (0, 170). The - 1 keeps the outline inside the
// window: for W 300 the right edge is drawn at 299.
void CSkinHelpDlg::MakeOutline(GraphicsPath& path, int W, int H) {
    const Point corners[] = {{20, 0}, {W - 1, 0}, {W - 1, H - 1}, {20, H - 1}, {20, 200}, {0, 170}, {20, 140}};
    path.AddPolygon(corners, static_cast<INT>(std::size(corners)));
}

// OnPaint covers every pixel, so erasing first would only add flicker.
BOOL CSkinHelpDlg::OnEraseBkgnd(CDC*) {
    return TRUE;
}

void CSkinHelpDlg::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    const int W = client.Width(), H = client.Height();
    if (W <= 0 || H <= 0)
        return;
    VORBEL::CMemDC memory(&dc, &client);
    Graphics g(memory.GetSafeHdc());
    SolidBrush key{Color(kKeyColor)};
    g.FillRectangle(&key, 0, 0, W, H);

    GraphicsPath outline;
    MakeOutline(outline, W, H);
    SolidBrush white{Color(0xFFFFFFFF)};
    // Shapes are drawn without smoothing; blended edge pixels would miss the key colour and show
    // as a fringe.
    g.FillPath(&white, &outline);
    Pen edge(Color(0xFFDCDCDC), 1);
    g.DrawPath(&edge, &outline);

    g.SetTextRenderingHint(TextRenderingHintAntiAlias);
    SolidBrush grey{Color(0xFF4F4F4F)};
    SolidBrush red{Color(0xFFFF0000)};
    struct Line {
        LPCWSTR text;
        LPCWSTR font;
        SolidBrush* brush;
        RectF box;
    };
    // The red and grey texts at y 40 read as one sentence, so their x positions depend on each
    // other.
    const Line lines[] = {
        {L"자신만의 스킨을 꾸며보세요!", L"dotum.13", &grey, RectF(30, 10, 200, 13)},
        {L"사용자 이미지 선택", L"dotum.11", &red, RectF(30, 40, 250, 13)},
        {L"버튼을 클릭하시고", L"dotum.11", &grey, RectF(130, 40, 250, 13)},
        {L"가지고 있는 이미지(사진)으로 스킨을 꾸며보세요~!", L"dotum.11", &grey, RectF(30, 55, 280, 13)},
        {L"GIF 파일을 이용하시면 움직이는 스킨이 적용됩니다.", L"dotum.11", &grey, RectF(30, 75, 300, 13)},
        {L"< Sample >", L"dotum.12", &grey, RectF(24, 100, 100, 13)},
    };
    for (const Line& line : lines)
        g.DrawString(line.text, -1, CResManager::GetGlobalGdipFont(line.font), line.box, nullptr, line.brush);

    if (m_pSample && m_pSample->GetLastStatus() == Ok && m_pSample->GetWidth() > 0) {
        g.SetInterpolationMode(InterpolationModeHighQualityBicubic);
        // Stretched to the box whatever the picture's proportions; its right side ends at W - 3,
        // inside the outline.
        g.DrawImage(m_pSample, RectF(25, 116, REAL(W - 28), 250));
    }
}

void CSkinHelpDlg::OnLButtonDown(UINT flags, CPoint point) {
    CDialogEx::OnLButtonDown(flags, point);
    // Must come before DestroyWindow, after which no member may be touched.
    if (m_hNotifyWnd && ::IsWindow(m_hNotifyWnd))
        ::PostMessageW(m_hNotifyWnd, UWM_SKINSET_CLOSED, 0, 0);
    DestroyWindow();  // deletes this
}
