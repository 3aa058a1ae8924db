#include "contacts/BuddyProfileDlg.h"

#include "messaging/TCPFileSession.h"
#include "res/Resource.h"
#include "ui/ImageButton.h"

IMPLEMENT_DYNAMIC(CBuddyProfileDlg, CBaseDlg)

BEGIN_MESSAGE_MAP(CBuddyProfileDlg, CBaseDlg)
ON_WM_PAINT()
ON_COMMAND(IDOK, OnChat)
ON_COMMAND(IDCANCEL, OnCancel)
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_GETMINMAXINFO()
END_MESSAGE_MAP()

CBuddyProfileDlg::CBuddyProfileDlg(CWnd* pParent, const std::wstring& key, const std::wstring&)
    : CBaseDlg(IDD_BUDDY_PROFILE, pParent, TRUE), m_strKey(key) {}

CBuddyProfileDlg::~CBuddyProfileDlg() {
    if (m_hWnd)
        DestroyWindow();
    destroyEventWindow();
    delete m_pDownloadedPhoto;
    delete m_pChatButton;
    delete m_pDefaultPhoto;
}

void CBuddyProfileDlg::DoDataExchange(CDataExchange*) {}

BOOL CBuddyProfileDlg::OnInitDialog() {
    CBaseDlg::OnInitDialog();
    return TRUE;
}

BOOL CBuddyProfileDlg::PreTranslateMessage(MSG* pMsg) {
    return CBaseDlg::PreTranslateMessage(pMsg);
}

CString CBuddyProfileDlg::FormatPhoneNumber() const {
    return CString();
}

void CBuddyProfileDlg::RequestLargePhoto(const std::string&, const std::string&) {}

std::wstring CBuddyProfileDlg::PhotoFilePath() const {
    return m_strUserFolder + m_strPhotoFileName;
}

void CBuddyProfileDlg::onProgressEvent(TCPFileSession*, const std::pair<int, int>&) {}

void CBuddyProfileDlg::onCompletedEvent(TCPFileSession*) {}

void CBuddyProfileDlg::onErrorEvent(TCPFileSession*, const SessionErrorRecord&) {}

void CBuddyProfileDlg::OnServerInfo(const ServerRecord*, const std::wstring&, int) {}

void CBuddyProfileDlg::OnPaint() {
    CPaintDC paint(this);
}

void CBuddyProfileDlg::OnChat() {
    EndDialog(IDOK);
}

void CBuddyProfileDlg::OnCancel() {
    EndDialog(IDCANCEL);
}

void CBuddyProfileDlg::OnLButtonDown(UINT, CPoint) {
    Default();
}

void CBuddyProfileDlg::OnMouseMove(UINT, CPoint) {
    Default();
}

void CBuddyProfileDlg::OnGetMinMaxInfo(MINMAXINFO* info) {
    info->ptMinTrackSize.x = info->ptMaxTrackSize.x = kWidth;
    info->ptMinTrackSize.y = info->ptMaxTrackSize.y = kHeight;
}
