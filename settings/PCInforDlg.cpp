#include "settings/PCInforDlg.h"

#include <algorithm>

#include "core/Config.h"
#include "core/TextConversions.h"
#include "core/TextDrawing.h"
#include "core/VorbelApp.h"
#include "core/WindowUtils.h"
#include "mainwnd/FrameMessages.h"
#include "settings/UpgradeDlg.h"
#include "settings/UpgradeMngr.h"
#include "ui/InforDlg.h"
#include "ui/MemDC.h"
#include "ui/ResManager.h"

using namespace Gdiplus;

namespace {

constexpr ARGB kBorderColor = 0xFFE5E5E5;
constexpr ARGB kVersionColor = 0xFF4F4F4F;
constexpr ARGB kLinkColor = 0xFF0024FF;
constexpr ARGB kLinkHoverColor = 0xFFFF0000;
constexpr ARGB kCheckColor = 0xFF8A8B8C;
constexpr ARGB kCheckFailedColor = 0xFFC03030;

constexpr int kLogoTop = 49;
constexpr int kLogoHeight = 21;
constexpr int kVersionTop = 91;
constexpr int kFirstLinkTop = 120;
constexpr int kLinkGap = 10;
constexpr int kUnderlineReach = 3;

// The update button is 62 by 23 and sits at 192 unless the links reach lower; the window ends a margin below it.
constexpr int kButtonHalfWidth = 31;
constexpr int kButtonHeight = 23;
constexpr int kButtonTop = 192;
constexpr int kButtonGap = 12;
constexpr int kBottomMargin = 16;
// Without the button the window ends this far below the last link.
constexpr int kLinksMargin = 20;
constexpr int kShortHeight = 168;
// The check's line keeps clear of the window's border.
constexpr int kCheckMargin = 8;

constexpr wchar_t kConfirmText[] = L"실행 중 인 보벨을 종료하고 업그레이드를 진행하시겠습니까?";

// A version as people read it: "1,0,1,245" becomes "1.0.1.245".
CString ReadableVersion(const std::wstring& version) {
    CString text(version.c_str());
    text.Replace(L',', L'.');
    return text;
}

// The client's own version line: "버전 1.0.1.245".
CString VersionLine() {
    return CString(L"버전 ") + ReadableVersion(kVorbelVersionText);
}

// A server's version is shown only in the length a version has.
constexpr int kMaxShownVersion = 24;

}  // namespace

IMPLEMENT_DYNAMIC(CPCInforDlg, CBaseDlg)

BEGIN_MESSAGE_MAP(CPCInforDlg, CBaseDlg)
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_GETMINMAXINFO()
ON_COMMAND(kUpdateButtonId, OnUpdateCommand)
ON_WM_MOUSEMOVE()
ON_WM_MOUSELEAVE()
END_MESSAGE_MAP()

CPCInforDlg::CPCInforDlg()
    : CBaseDlg(IDD, nullptr, TRUE),
      m_btnUpdate(L"업데이트", theApp.m_strSkinFolder + L"btn_02_n.png", theApp.m_strSkinFolder + L"btn_02_r.png",
                  theApp.m_strSkinFolder + L"btn_02_o.png") {
    m_backgroundColor = Color(0xFFFFFFFF);
    m_skinFrame.HideSlider();
    m_skinFrame.m_bResizable = false;
    m_nHeight = m_nLinksHeight = m_nButtonHeight = kShortHeight;
}

CPCInforDlg::~CPCInforDlg() {
    if (m_hWnd)
        DestroyWindow();
}

BOOL CPCInforDlg::OnInitDialog() {
    CBaseDlg::OnInitDialog();
    RequestVersionInfo();

    m_strLinks[LINK_TERMS] = L"이용약관";
    m_strLinks[LINK_PRIVACY] = L"개인정보 취급방침";
    m_strLinks[LINK_NOTICES] = L"오픈소스 저작권 정보";
    LayoutLinks();

    // The template's size means nothing: the window takes its measured size and comes up in the middle of the screen.
    SetWindowPos(nullptr, 0, 0, kWidth, m_nHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    CenterWindow();

    const int centre = kWidth / 2;
    const int top = m_nButtonHeight - kBottomMargin - kButtonHeight;
    m_btnUpdate.SetFontName(L"돋움");
    m_btnUpdate.SetFontSize(11);
    m_btnUpdate.Create(L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW,
                       CRect(centre - kButtonHalfWidth, top, centre + kButtonHalfWidth, top + kButtonHeight), this,
                       kUpdateButtonId);
    m_btnUpdate.ShowWindow(SW_HIDE);
    return TRUE;
}

void CPCInforDlg::LayoutLinks() {
    const float centre = static_cast<float>(kWidth / 2);
    Font* measureFont = CResManager::GetGlobalGdipFont(L"dotum.11");
    int top = kFirstLinkTop;
    for (int i = 0; i < LINK_COUNT; ++i) {
        const RectF size = MeasureStringGdiPlus(nullptr, m_strLinks[i].GetString(), -1, measureFont);
        const int left = static_cast<int>(centre - size.Width * 0.5f);
        m_rcLinks[i].SetRect(left, top, static_cast<int>(left + size.Width + 1), static_cast<int>(top + size.Height));
        top = m_rcLinks[i].bottom + kLinkGap;
    }
    // The line of the check's result follows the links across the whole width.
    const RectF checkSize = MeasureStringGdiPlus(nullptr, L"최신 버전을 확인하고 있습니다.", -1,
                                                 CResManager::GetGlobalGdipFont(L"dotum.11"));
    const int checkTop = m_rcLinks[LINK_NOTICES].bottom + kLinkGap;
    m_rcCheck.SetRect(kCheckMargin, checkTop, kWidth - kCheckMargin, checkTop + static_cast<int>(checkSize.Height + 1));
    // The button keeps its place unless the links reach lower, as they do in larger fonts.
    const int lastBottom = m_rcCheck.bottom;
    const int buttonTop = std::max(kButtonTop, lastBottom + kButtonGap);
    m_nButtonHeight = buttonTop + kButtonHeight + kBottomMargin;
    m_nLinksHeight = std::max(kShortHeight, lastBottom + kLinksMargin);
    m_nHeight = m_nLinksHeight;
}

int CPCInforDlg::RequestVersionInfo() {
    AddRequest(MakeVersionQuery(CUpgradeMngr::GetInstance()->QueryUrl()));
    return 1;
}

void CPCInforDlg::OnRequestFinished(FCHttpRequest& request) {
    OnVersionReply(request);
}

void CPCInforDlg::OnRequestTimeout(FCHttpRequest&) {
    CheckFailed();
}

void CPCInforDlg::OnVersionReply(FCHttpRequest& request) {
    if (!request.IsComplete()) {
        CheckFailed();
        return;
    }
    std::string body;
    request.TakeBody(body);
    if (body.empty()) {
        CheckFailed();
        return;
    }
    m_strReplyBody = std::move(body);
    CheckVersion();
}

std::wstring CPCInforDlg::ParseVersionReply() {
    return ::ParseVersionReply(m_strReplyBody, m_strUrl, m_strDescription, m_strForceUpgrade);
}

void CPCInforDlg::CheckVersion() {
    m_strVersion = ParseVersionReply();
    if (m_strVersion.empty()) {
        CheckFailed();
        return;
    }
    const bool newer = IsNewerClientVersion(m_strVersion);
    m_nCheckState = newer ? CHECK_NEWER : CHECK_UP_TO_DATE;
    ShowCheckResult(newer);
}

void CPCInforDlg::CheckFailed() {
    m_strVersion.clear();
    m_nCheckState = CHECK_FAILED;
    ShowCheckResult(false);
}

CString CPCInforDlg::GetCheckText() const {
    switch (m_nCheckState) {
        case CHECK_RUNNING:
            return LangText(L"lang.pcinfor.checking", L"최신 버전을 확인하고 있습니다.");
        case CHECK_UP_TO_DATE:
            return LangText(L"lang.pcinfor.up_to_date", L"최신 버전을 사용하고 있습니다.");
        case CHECK_NEWER: {
            CString text = LangText(L"lang.pcinfor.newer", L"새 버전(%s)이 있습니다.");
            text.Replace(L"%s", ReadableVersion(m_strVersion.substr(0, kMaxShownVersion)));
            return text;
        }
        case CHECK_FAILED:
            break;
    }
    return LangText(L"lang.pcinfor.check_failed", L"최신 버전을 확인하지 못했습니다.");
}

void CPCInforDlg::ShowCheckResult(bool newer) {
    if (!m_btnUpdate.GetSafeHwnd())
        return;
    // The window grows to hold the button and shrinks again without it; its top stays where it is.
    m_nHeight = newer ? m_nButtonHeight : m_nLinksHeight;
    SetWindowPos(nullptr, 0, 0, kWidth, m_nHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    m_btnUpdate.ShowWindow(newer ? SW_SHOW : SW_HIDE);
    Invalidate(TRUE);
}

void CPCInforDlg::OnPaint() {
    CPaintDC paint(this);
    CRect client;
    GetClientRect(&client);
    if (client.IsRectEmpty())
        return;
    VORBEL::CMemDC mem(&paint, &client);
    const int cx = client.Width();
    const int cy = client.Height();
    Graphics g(mem.GetSafeHdc());
    DrawBackground(&g);

    Pen border(Color(kBorderColor), 1);
    g.DrawRectangle(&border, 0, 0, cx - 1, cy - 2);

    Image* logo = CResManager::GetGlobalImage(L"pcinfor.bi");
    if (logo && logo->GetWidth() > 0) {
        const INT width = static_cast<INT>(logo->GetWidth());
        g.DrawImage(logo, cx / 2 - width / 2, kLogoTop, width, kLogoHeight);
    }

    const CString version = VersionLine();
    Font* versionFont = CResManager::GetGlobalGdipFont(L"gulim.12");
    const RectF versionSize = MeasureStringGdiPlus(nullptr, version.GetString(), -1, versionFont);
    SolidBrush versionInk{Color(kVersionColor)};
    g.DrawString(version.GetString(), -1, versionFont,
                 RectF(cx / 2 - versionSize.Width * 0.5f, kVersionTop, versionSize.Width, versionSize.Height), nullptr,
                 &versionInk);

    Font* checkFont = CResManager::GetGlobalGdipFont(L"dotum.11");
    StringFormat centred;
    centred.SetAlignment(StringAlignmentCenter);
    SolidBrush checkInk{Color(m_nCheckState == CHECK_FAILED ? kCheckFailedColor : kCheckColor)};
    const CString checkText = GetCheckText();
    g.DrawString(checkText.GetString(), -1, checkFont,
                 RectF(static_cast<REAL>(m_rcCheck.left), static_cast<REAL>(m_rcCheck.top),
                       static_cast<REAL>(m_rcCheck.Width()), static_cast<REAL>(m_rcCheck.Height())),
                 &centred, &checkInk);

    Font* linkFont = CResManager::GetGlobalGdipFont(L"dotum.underline.11");
    // The rectangles are measured without the underline, which must not be cut off below them.
    StringFormat linkFormat;
    linkFormat.SetFormatFlags(StringFormatFlagsNoClip);
    for (int i = 0; i < LINK_COUNT; ++i) {
        SolidBrush ink{Color(m_bLinkHover[i] ? kLinkHoverColor : kLinkColor)};
        const CRect& r = m_rcLinks[i];
        g.DrawString(m_strLinks[i].GetString(), -1, linkFont,
                     RectF(static_cast<REAL>(r.left), static_cast<REAL>(r.top), static_cast<REAL>(r.Width()),
                           static_cast<REAL>(r.Height())),
                     &linkFormat, &ink);
    }
}

void CPCInforDlg::OnLButtonDown(UINT flags, CPoint point) {
    CBaseDlg::OnLButtonDown(flags, point);
    if (m_rcLinks[LINK_TERMS].PtInRect(point)) {
        OpenBridgePage(kTermsPageId);
    } else if (m_rcLinks[LINK_PRIVACY].PtInRect(point)) {
        OpenBridgePage(kPrivacyPageId);
    } else if (m_rcLinks[LINK_NOTICES].PtInRect(point)) {
        const CString notices = theApp.m_strBinFolder + L"License.txt";
        ::ShellExecuteW(nullptr, L"open", notices, nullptr, nullptr, SW_SHOWNORMAL);
    } else {
        EndDialog(IDOK);
    }
}

void CPCInforDlg::OnGetMinMaxInfo(MINMAXINFO* info) {
    info->ptMinTrackSize.x = info->ptMaxTrackSize.x = kWidth;
    info->ptMinTrackSize.y = info->ptMaxTrackSize.y = m_nHeight;
}

void CPCInforDlg::OnMouseMove(UINT flags, CPoint point) {
    bool overLink = false;
    for (int i = 0; i < LINK_COUNT; ++i) {
        if (m_rcLinks[i].PtInRect(point)) {
            overLink = true;
            m_bLinkHover[i] = 1;
            ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
            InvalidateLink(i);
        } else if (m_bLinkHover[i]) {
            m_bLinkHover[i] = 0;
            InvalidateLink(i);
        }
    }
    if (overLink) {
        // The mouse may leave straight onto the update button or out of the window; the link must not stay red.
        TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 0};
        ::TrackMouseEvent(&track);
    }
    CBaseDlg::OnMouseMove(flags, point);
}

void CPCInforDlg::OnMouseLeave() {
    for (int i = 0; i < LINK_COUNT; ++i) {
        if (m_bLinkHover[i]) {
            m_bLinkHover[i] = 0;
            InvalidateLink(i);
        }
    }
    CBaseDlg::OnMouseLeave();
}

void CPCInforDlg::InvalidateLink(int link) {
    // The underline lies just below the measured text, so the repainted area reaches a little lower.
    CRect repaint = m_rcLinks[link];
    repaint.bottom += kUnderlineReach;
    InvalidateRect(&repaint, TRUE);
}

namespace {

// Brings the update that already runs (the one offered at start-up, say) to the front; false when none runs.
bool ShowRunningUpdate() {
    CUpgradeDlg* running = CUpgradeDlg::Active();
    if (!running)
        return false;
    if (running->GetSafeHwnd())
        ForceForegroundWindow(running->m_hWnd);
    return true;
}

}  // namespace

void CPCInforDlg::OnUpdateCommand() {
    // A second update would download beside the first and swap the install folder under it.
    if (ShowRunningUpdate())
        return;
    {
        CInforDlg confirm(kConfirmText, INFOR_BTN_OKCANCEL, this, INFOR_ICON_INFO);
        if (confirm.RunModal() != IDOK)
            return;
    }
    // The start-up check may have opened its update while the question was open.
    if (ShowRunningUpdate())
        return;
    CWnd* frame = AfxGetMainWnd();
    const HWND frameHandle = frame ? frame->GetSafeHwnd() : nullptr;
    if (frameHandle)
        ::ShowWindow(frameHandle, SW_HIDE);
    ShowWindow(SW_HIDE);
    // This dialog is among the closed ones: from here on only its object is used, never its window.
    CloseOpenDialogs();
    if (frameHandle && ::IsWindow(frameHandle))
        ::PostMessageW(frameHandle, UWM_TRAY_HIDE, 0, 0);
    RunUpgrade();
}

void CPCInforDlg::RunUpgrade() {
    const std::wstring description = AnsiToWide(m_strDescription);
    const std::wstring forceupgrade = AnsiToWide(m_strForceUpgrade);
    std::wstring url = AnsiToWide(m_strUrl);
    if (url.empty()) {
        // A person may name the download address in the settings; otherwise it follows the configured download
        // host, so the default is not written down where it would outlive a change of host.
        url = GetAppConfig().GetValue(L"UpgradeUrl", L"").GetString();
        if (url.empty())
            url = SetupDownloadUrl().GetString();
    }

    CUpgradeDlg dlg(url, description, forceupgrade);
    dlg.m_strDownloadFolder = theApp.m_strTempFolder;
    dlg.m_strExpectedVersion = m_strVersion;
    const INT_PTR result = dlg.RunModal();
    if (result == IDOK && dlg.DownloadSucceeded() && CUpgradeMngr::StartStagedUpgrade(dlg))
        return;
    CUpgradeMngr::ReportUpgradeFailure(dlg);
}
