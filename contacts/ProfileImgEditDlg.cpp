#include "contacts/ProfileImgEditDlg.h"

#include "core/ImageFitting.h"

using namespace Gdiplus;

IMPLEMENT_DYNAMIC(CProfileImgEditDlg, CBaseDlg)

BEGIN_MESSAGE_MAP(CProfileImgEditDlg, CBaseDlg)
ON_WM_GETMINMAXINFO()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CProfileImgEditDlg::CProfileImgEditDlg(CWnd*) : CBaseDlg(IDD, nullptr, TRUE) {
    m_backgroundColor = Color(0xFFFFFFFF);
}

CProfileImgEditDlg::~CProfileImgEditDlg() {
    if (m_effectWorker.joinable())
        m_effectWorker.join();
    if (GetSafeHwnd())
        DestroyWindow();
}

BOOL CProfileImgEditDlg::CreateModeless(CWnd* pParent) {
    if (!Create(IDD, pParent))
        return FALSE;
    m_bModeless = true;
    ShowWindow(SW_SHOW);
    return TRUE;
}

void CProfileImgEditDlg::DoDataExchange(CDataExchange* pDX) {
    CBaseDlg::DoDataExchange(pDX);
}

BOOL CProfileImgEditDlg::OnInitDialog() {
    CBaseDlg::OnInitDialog();
    m_skinFrame.HideSlider();
    m_skinFrame.m_bResizable = false;
    return TRUE;
}

void CProfileImgEditDlg::OnGetMinMaxInfo(MINMAXINFO* info) {
    info->ptMinTrackSize = {kWidth, kHeight};
    info->ptMaxTrackSize = {kWidth, kHeight};
}

void CProfileImgEditDlg::OnDestroy() {
    WaitForEffectWorker();
    CBaseDlg::OnDestroy();
}

void CProfileImgEditDlg::PostNcDestroy() {
    CBaseDlg::PostNcDestroy();
    if (m_bModeless)
        delete this;
}

bool CProfileImgEditDlg::LoadPicture(const std::wstring&) {
    return false;
}

void CProfileImgEditDlg::WaitForEffectWorker() {
    if (m_effectWorker.joinable())
        m_effectWorker.join();
    m_bEffectBusy = false;
}

Bitmap* CProfileImgEditDlg::FitToCanvas(Image* source) {
    return ScaleImageToFit(source, kCanvasWidth, kCanvasHeight);
}

int CProfileImgEditDlg::HitTestCrop(CPoint) const {
    return kHitNone;
}
