#include "contacts/CamDlg.h"

#include "res/Resource.h"

BEGIN_MESSAGE_MAP(CCamDlg, CBaseDlg)
ON_COMMAND(IDC_CAM_CLOSE, OnTakeAgainOrClose)
ON_WM_DESTROY()
ON_WM_PAINT()
ON_WM_GETMINMAXINFO()
ON_WM_TIMER()
END_MESSAGE_MAP()

CCamDlg::CCamDlg(int driverIndex, CWnd* pParent) : CBaseDlg(IDD_CAM_DLG, pParent, TRUE), m_nDriverIndex(driverIndex) {}

CCamDlg::~CCamDlg() = default;

BOOL CCamDlg::OnInitDialog() {
    CBaseDlg::OnInitDialog();
    return TRUE;
}

void CCamDlg::OnOK() {
    (void)m_nDriverIndex, (void)m_hCapture, (void)m_bConnected, (void)m_nCountdown;
    EndDialog(IDCANCEL);
}

void CCamDlg::OnTakeAgainOrClose() {
    EndDialog(IDCANCEL);
}

void CCamDlg::StartPreview() {}
void CCamDlg::StopPreview() {}
void CCamDlg::Grab() {}

void CCamDlg::OnDestroy() {
    CBaseDlg::OnDestroy();
}

void CCamDlg::OnPaint() {
    CPaintDC dc(this);
}

void CCamDlg::OnGetMinMaxInfo(MINMAXINFO* info) {
    info->ptMinTrackSize = POINT{kWidth, kHeight};
    info->ptMaxTrackSize = POINT{kWidth, kHeight};
}

void CCamDlg::OnTimer(UINT_PTR) {}
