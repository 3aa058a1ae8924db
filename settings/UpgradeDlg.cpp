/*
 * Runs the update dialog: it decides whether the install folder may be replaced, downloads the
 * package, has it verified and unpacked beside that folder, and closes itself by timer.
 * OnInitDialog decides and StartDownload sends the request; its progress, end and time-out come
 * back through callbacks that ignore task ids other than m_nTaskId. OnDownloadFinished passes the
 * body to StagePackage, and success leaves m_strStagingFolder and m_bDownloadSucceeded set.
 * Failures leave their text in m_strFailure. A rate timer beside the download stops one that is
 * too slow.
 */
#include "settings/UpgradeDlg.h"

#include <filesystem>
#include <fstream>
#include <memory>

#include "core/Config.h"
#include "core/VorbelApp.h"
#include "core/WindowUtils.h"
#include "platform/system/ProgramStart.h"
#include "settings/UpdatePackage.h"
#include "settings/UpgradeMngr.h"
#include "ui/ImageTextButton.h"
#include "ui/MemDC.h"
#include "ui/ResManager.h"

namespace {

constexpr UINT kProgressId = IDC_UPGRADE_PROGRESS;
constexpr UINT kDescriptionId = IDC_UPGRADE_DESCRIPTION;
// This timer and the next fire once and keep the last state on screen for a second before the
// dialog ends; kRateTimer repeats during the download.
constexpr UINT_PTR kFinishedTimer = 1000;
constexpr UINT_PTR kFailedTimer = 1001;
constexpr UINT_PTR kRateTimer = 1002;
constexpr int kWidth = 302;
constexpr int kHeight = 355;
// A download that receives nothing for this long is given up; a slow one that keeps receiving is not.
constexpr int kDownloadIdleMs = 60000;
constexpr wchar_t kPackageFileName[] = L"VorbelUpdate.pkg";

std::filesystem::path PathOf(const CString& text) {
    return std::filesystem::path(std::wstring(text.GetString()));
}

// An empty folder stays empty, since a lone "/" would name the root of the file system.
CString WithSlash(CString folder) {
    if (!folder.IsEmpty() && folder.Right(1) != L"/")
        folder += L"/";
    return folder;
}

CString DownloadFailedText() {
    return LangText(L"lang.upgrade.download_failed", L"업데이트 파일을 내려받지 못했습니다. 보벨을 계속 사용합니다.");
}

}  // namespace

// When set before a dialog is constructed, it takes the place of the platform's install root.
CString CUpgradeDlg::s_strInstallRoot;
// Set by a dialog constructed while no other is active; a further dialog leaves it alone, and the
// destructor clears it just for the one it points to.
CUpgradeDlg* CUpgradeDlg::s_pActive = nullptr;
// Half a kilobyte a second on average over each minute: slower than that a package takes hours.
int CUpgradeDlg::s_nRateWindowMs = 60000;
// 30,720 bytes in 60 seconds are 512 a second. The two values belong together: a longer window
// with the same minimum tolerates a slower line.
long CUpgradeDlg::s_nMinBytesPerWindow = 30 * 1024;

// IDOK starts the download here instead of closing the dialog; the dialog ends with IDOK from
// OnTimer.
BEGIN_MESSAGE_MAP(CUpgradeDlg, CBaseDlg)
ON_COMMAND(IDOK, StartDownload)
ON_WM_PAINT()
ON_WM_TIMER()
ON_WM_DESTROY()
ON_WM_CTLCOLOR()
ON_WM_GETMINMAXINFO()
END_MESSAGE_MAP()

CUpgradeDlg::CUpgradeDlg(const std::wstring& url, const std::wstring& description, const std::wstring& forceupgrade)
    : CBaseDlg(IDD, nullptr, TRUE),
      m_strInstallRoot(
          WithSlash(s_strInstallRoot.IsEmpty() ? CString(platform::GetInstallRoot().c_str()) : s_strInstallRoot)),
      m_strUrl(url),
      m_strDescription(description),
      m_strForceUpgrade(forceupgrade),
      m_strStatus1(L"보벨이 업데이트 되었습니다."),
      m_strStatus2(L"최신 버전으로 업데이트 해주세요!") {
    if (!s_pActive)
        s_pActive = this;
}

CUpgradeDlg::~CUpgradeDlg() {
    // The window goes while the object is still a CUpgradeDlg, so its own OnDestroy can run and
    // free the buttons and the brush.
    if (m_hWnd)
        DestroyWindow();
    if (s_pActive == this)
        s_pActive = nullptr;
}

// "/opt/app/" gives "/opt/.app.update-staging/". The folder lies beside the install folder, not in
// it, so leftovers there do not make HoldsOnlyInstalledFiles fail. Without a slash ReverseFind
// gives -1, and the name is built from the start of the text.
CString CUpgradeDlg::StagingFolderOf(const CString& installRoot) {
    CString root = installRoot;
    while (root.GetLength() > 1 && root.Right(1) == L"/")
        root.Truncate(root.GetLength() - 1);
    const int slash = root.ReverseFind(L'/');
    return root.Left(slash + 1) + L"." + root.Mid(slash + 1) + L".update-staging/";
}

// Binds the two template controls to their members. OnInitDialog uses them right after its base
// call, which in MFC is what triggers this exchange.
void CUpgradeDlg::DoDataExchange(CDataExchange* pDX) {
    CBaseDlg::DoDataExchange(pDX);
    DDX_Control(pDX, kProgressId, m_progress);
    DDX_Control(pDX, kDescriptionId, m_editDescription);
}

// A forced update starts by itself, shows no cancel button while it downloads and makes OnCancel
// refuse while the request exists.
bool CUpgradeDlg::IsForced() const {
    return IsForcedUpgrade(m_strForceUpgrade);
}

// The controls are built and m_bCanReplace is decided before a forced update calls StartDownload,
// which depends on them.
BOOL CUpgradeDlg::OnInitDialog() {
    CBaseDlg::OnInitDialog();
    m_pWhiteBrush = new CBrush(RGB(255, 255, 255));
    SetWindowText(L"보벨 업데이트");
    m_strTitle = L"업데이트";
    Gdiplus::Color titleColor(255, 109, 111, 111);
    Gdiplus::Color secondColor(255, 109, 111, 111);
    Gdiplus::Font* titleFont = CResManager::GetGlobalGdipFont(L"dotum.11");
    m_skinFrame.SetTitleText(m_strTitle.c_str(), titleFont, titleColor, titleFont, secondColor, L"");
    m_skinFrame.HideSlider();
    SetWindowPos(nullptr, 0, 0, kWidth, kHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    CenterWindow();

    m_progress.MoveWindow(61, 92, 180, 20);
    m_progress.SetRange(0, 100);
    m_progress.SetPos(0);
    m_progress.ShowWindow(SW_HIDE);

    const CString skin = theApp.m_strSkinFolder;
    // Both buttons get the same rectangle, so no more than one may be visible at a time. OnDestroy
    // deletes them.
    auto makeButton = [&](LPCWSTR caption, UINT id) {
        auto* button =
            new CImageTextButton(caption, skin + L"btn_03_n.png", skin + L"btn_03_r.png", skin + L"btn_03_o.png");
        button->SetFontName(L"dotum");
        button->SetFontSize(12);
        button->SetCaptionColor(0xFF464748);
        button->Create(nullptr, WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(63, 138, 229, 171), this, id);
        return button;
    };
    m_pUpdateButton = makeButton(L"업데이트", IDOK);
    m_pCancelButton = makeButton(L"취 소", IDCANCEL);
    m_pCancelButton->ShowWindow(SW_HIDE);

    m_editDescription.MoveWindow(21, 211, 261, 89);
    if (CFont* font = CResManager::GetInstance()->GetFont(L"gulim.12"))
        m_editDescription.SetFont(font);
    // Moves the text area inside the edit box 6 pixels right and 7 down, keeping its size.
    CRect format;
    m_editDescription.SendMessage(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
    format.OffsetRect(6, 7);
    m_editDescription.SendMessage(EM_SETRECT, 0, reinterpret_cast<LPARAM>(&format));

    // A system package is updated by the package manager; replacing its folder would fight it (and fail). A folder
    // that holds more than the install laid down (the program unpacked among the person's own files) is not
    // replaced either: its other files would go with the old version.
    const std::wstring root(m_strInstallRoot.GetString());
    // For a system package the && below skips HoldsOnlyInstalledFiles, and with it a walk through
    // the whole folder.
    const bool systemPackage = !platform::CanReplaceFolder(root);
    m_bCanReplace = !systemPackage && HoldsOnlyInstalledFiles(root);
    if (systemPackage) {
        m_strStatus1 = LangText(L"lang.upgrade.system_package1", L"보벨이 시스템 패키지로 설치되어 있습니다.");
        m_strStatus2 = LangText(L"lang.upgrade.system_package2", L"패키지 관리자로 업데이트해 주세요.");
    } else if (!m_bCanReplace) {
        m_strStatus1 = LangText(L"lang.upgrade.shared_folder1", L"설치 폴더에 다른 파일이 함께 있습니다.");
        m_strStatus2 = LangText(L"lang.upgrade.shared_folder2", L"보벨만 있는 폴더에 새로 설치해 주세요.");
    }
    // Comes before the forced case, so a forced update that cannot be installed does not start.
    // The cancel button becomes the way out, and OnCancel lets it through because no download has
    // begun.
    if (!m_bCanReplace) {
        m_pUpdateButton->ShowWindow(SW_HIDE);
        m_pCancelButton->SetCaption(LangText(L"lang.upgrade.close", L"닫 기"));
        m_pCancelButton->ShowWindow(SW_SHOW);
    } else if (IsForced()) {
        StartDownload();
    } else {
        m_pUpdateButton->ShowWindow(SW_SHOW);
    }
    ForceForegroundWindow(m_hWnd);
    return TRUE;
}

// The timeout is the idle limit, which OnDownloadProgress restarts as data arrives. The id kept in
// m_nTaskId is what the callbacks compare against.
int CUpgradeDlg::DownloadSetup(const std::wstring& url) {
    HttpRequestHeader header(0);
    header.m_url = url;
    header.m_serverPort = PortOfUrl(CString(url.c_str()));
    header.m_timeoutMs = kDownloadIdleMs;
    m_nTaskId = AddRequest(header);
    return m_nTaskId;
}

// The guard is needed although the button is hidden, because the IDOK command leads here by
// itself. It also prevents a second request while one is running.
void CUpgradeDlg::StartDownload() {
    if (!m_bCanReplace || m_bDownloadStarted)
        return;
    m_bDownloadStarted = true;
    m_strStatus1.Empty();
    m_strStatus2.Empty();
    DownloadSetup(m_strUrl);
    // The baseline for the first rate check; the timer set next measures from here.
    m_nReceivedAtCheck = 0;
    SetTimer(kRateTimer, static_cast<UINT>(s_nRateWindowMs), nullptr);
    m_progress.ShowWindow(SW_SHOW);
    m_pUpdateButton->ShowWindow(SW_HIDE);
    m_pCancelButton->ShowWindow(IsForced() ? SW_HIDE : SW_SHOW);
    Invalidate(TRUE);
}

// Has three cases: a forced download that is running stays, an ordinary one is retired, and an
// update already staged is deleted before the dialog closes.
void CUpgradeDlg::OnCancel() {
    // A forced update cannot be cancelled once it runs; it still ends when the download fails or stalls.
    if (IsForced() && m_bDownloadStarted && FindRequest(m_nTaskId))
        return;
    if (m_bDownloadStarted && FindRequest(m_nTaskId))
        RetireRequest(m_nTaskId);
    // Cancelled in the second between staging and the end of the dialog: the staged version is not wanted.
    if (m_bDownloadSucceeded) {
        std::error_code error;
        std::filesystem::remove_all(PathOf(m_strStagingFolder), error);
        // Both members are reset together so that neither points to a staged version that has been
        // deleted.
        m_strStagingFolder.Empty();
        m_bDownloadSucceeded = 0;
    }
    CBaseDlg::OnCancel();
}

void CUpgradeDlg::OnRequestFinished(FCHttpRequest& request) {
    OnDownloadFinished(request);
}

void CUpgradeDlg::OnReceiveProgress(FCHttpRequest& request) {
    OnDownloadProgress(request);
}

void CUpgradeDlg::OnRequestTimeout(FCHttpRequest& request) {
    if (request.GetTaskId() != m_nTaskId)
        return;
    // Without this the rate check could still fire during the second in which the failure is
    // shown.
    KillTimer(kRateTimer);
    Fail(DownloadFailedText());
    SetTimer(kFailedTimer, 1000, nullptr);
}

void CUpgradeDlg::OnDownloadProgress(FCHttpRequest& request) {
    if (request.GetTaskId() != m_nTaskId)
        return;
    // The time-out counts from the last bytes received, so a large package on a slow line is not cut off.
    ::SetTimer(GetHttpEventWindow(), static_cast<UINT_PTR>(m_nTaskId), kDownloadIdleMs, nullptr);
    // With no usable length the bar stays where it is, but the time-out above has already been
    // restarted.
    const int length = request.GetResponseInfo().m_contentLength;
    if (length <= 0 || !m_progress.m_hWnd)
        return;
    const long received = request.GetReceivedCount();
    // 3,000,000 of 12,000,000 bytes gives 25. The 100.0 makes the sum floating point, so the
    // division keeps its fraction until the cast, and receiving more than announced stays at 100.
    m_progress.SetPos(received >= length ? 100 : static_cast<int>(received * 100.0 / length));
    m_progress.Invalidate(TRUE);
    m_progress.UpdateWindow();
}

// An incomplete request ends the dialog with IDCANCEL. A complete one ends it with IDOK even when
// StagePackage refuses the package, so m_bDownloadSucceeded, not the dialog result, tells whether
// an update is staged.
void CUpgradeDlg::OnDownloadFinished(FCHttpRequest& request) {
    if (request.GetTaskId() != m_nTaskId)
        return;
    KillTimer(kRateTimer);
    if (!request.IsComplete()) {
        Fail(DownloadFailedText());
        SetTimer(kFailedTimer, 1000, nullptr);
        return;
    }
    std::string body;
    request.TakeBody(body);
    if (body.empty())
        Fail(DownloadFailedText());
    m_bDownloadSucceeded = !body.empty() && StagePackage(body) ? 1 : 0;
    if (m_progress.m_hWnd)
        m_progress.SetPos(100);
    SetTimer(kFinishedTimer, 1000, nullptr);
}

// Verifies and unpacks the bytes in memory; the file written first is not read back, so what is
// unpacked is exactly what was verified. The keys come from the installed program's Bin folder,
// not from the package.
bool CUpgradeDlg::StagePackage(const std::string& body) {
    std::error_code error;
    const CString folder = WithSlash(m_strDownloadFolder);
    std::filesystem::create_directories(PathOf(folder), error);
    const std::filesystem::path packageFile = PathOf(folder + kPackageFileName);
    {
        std::ofstream out(packageFile, std::ios::binary | std::ios::trunc);
        out.write(body.data(), static_cast<std::streamsize>(body.size()));
        if (!out) {
            out.close();
            std::filesystem::remove(packageFile, error);
            Fail(LangText(L"lang.upgrade.write_failed", L"업데이트 파일을 저장하지 못했습니다."));
            return false;
        }
    }
    const CString binFolder =
        theApp.m_strBinFolder.IsEmpty() ? CString(platform::GetInstallFolder(L"Bin").c_str()) : theApp.m_strBinFolder;
    UpdateManifest manifest;
    std::size_t archiveOffset = 0;
    CString reason;
    bool staged =
        VerifyUpdatePackage(body, ReadTrustedKeys(std::wstring((binFolder + kTrustedKeysFileName).GetString())),
                            m_strExpectedVersion, manifest, archiveOffset, reason);
    const CString staging = StagingFolderOf(m_strInstallRoot);
    if (staged) {
        // Leftovers of an earlier attempt have to go first: create_directory returns false for a
        // folder that already exists, and the archive needs an empty one.
        std::filesystem::remove_all(PathOf(staging), error);
        // What the package laid down is listed, so that the next update knows what it may replace.
        staged = std::filesystem::create_directory(PathOf(staging), error) &&
                 UnpackUpdateArchive(body.data() + archiveOffset, body.size() - archiveOffset,
                                     std::wstring(staging.GetString()), reason) &&
                 WriteInstallManifest(std::wstring(staging.GetString()));
        if (!staged)
            std::filesystem::remove_all(PathOf(staging), error);
        // create_directory and WriteInstallManifest give no text of their own, so their failures
        // get the general one.
        if (!staged && reason.IsEmpty())
            reason = DownloadFailedText();
    }
    // The package has served its purpose either way: a refused one must not stay where anything could run it, and
    // a good one now lives unpacked in the staging folder.
    std::filesystem::remove(packageFile, error);
    if (!staged) {
        Fail(reason);
        return false;
    }
    // Set after all steps have succeeded, so it does not name a folder that was cleared after a
    // failure.
    m_strStagingFolder = staging;
    return true;
}

// Records the text and nothing more; closing the dialog is up to the caller's timer. A later call
// replaces the earlier text.
void CUpgradeDlg::Fail(const CString& reason) {
    m_strFailure = reason;
}

// Catches a download that trickles: each small piece restarts the idle time-out, so that alone
// would not end it. With 40,000 bytes at the first check the baseline moves to 40,000; with 60,000
// at the second the gain is 20,000, below 30,720, and the request is retired.
void CUpgradeDlg::CheckDownloadRate() {
    FCHttpRequest* request = FindRequest(m_nTaskId);
    if (!request) {
        KillTimer(kRateTimer);
        return;
    }
    const long received = request->GetReceivedCount();
    if (received - m_nReceivedAtCheck >= s_nMinBytesPerWindow) {
        m_nReceivedAtCheck = received;
        return;
    }
    KillTimer(kRateTimer);
    RetireRequest(m_nTaskId);
    Fail(DownloadFailedText());
    SetTimer(kFailedTimer, 1000, nullptr);
}

void CUpgradeDlg::OnTimer(UINT_PTR id) {
    // Returns before KillTimer because this timer has to repeat; the others are stopped on their
    // first tick.
    if (id == kRateTimer) {
        CheckDownloadRate();
        return;
    }
    KillTimer(id);
    if (id == kFinishedTimer) {
        EndDialog(IDOK);
    } else if (id == kFailedTimer) {
        EndDialog(IDCANCEL);
    }
}

void CUpgradeDlg::OnPaint() {
    CPaintDC paint(this);
    CRect client;
    GetClientRect(&client);
    {
        VORBEL::CMemDC dc(&paint, &client);
        dc.FillSolidRect(&client, RGB(255, 255, 255));
        {
            // The inner block ends the GDI+ object before plain GDI draws text on the same device
            // context.
            Gdiplus::Graphics graphics(dc.GetSafeHdc());
            std::unique_ptr<Gdiplus::Image> logo(
                Gdiplus::Image::FromFile((theApp.m_strSkinFolder + L"logo_147.png").GetString()));
            // A logo that is missing or cannot be decoded is left out, and the rest is still
            // painted.
            if (logo && logo->GetLastStatus() == Gdiplus::Ok)
                graphics.DrawImage(logo.get(), 73, 49, static_cast<INT>(logo->GetWidth()),
                                   static_cast<INT>(logo->GetHeight()));
        }
        CFont* font = CResManager::GetInstance()->GetFont(L"dotum.11");
        CFont* old = font ? dc.SelectObject(font) : nullptr;
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(RGB(50, 51, 51));
        // These lines lie where the progress bar appears (61 to 241 across, from 92 down), which
        // is why StartDownload empties both texts.
        CRect first(61, 92, 241, 102), second(61, 110, 241, 120);
        const UINT format = DT_CENTER | DT_VCENTER | DT_EXTERNALLEADING | DT_SINGLELINE | DT_NOCLIP;
        dc.DrawText(m_strStatus1, &first, format);
        dc.DrawText(m_strStatus2, &second, format);
        // The font belongs to the resource manager, so the earlier one is selected back before the
        // context goes away.
        if (old)
            dc.SelectObject(old);
    }
    CString shown;
    m_editDescription.GetWindowText(shown);
    // Set when it differs, not on each paint, which would keep resetting the text and its scroll
    // position.
    if (shown != m_strDescription.c_str())
        m_editDescription.SetWindowText(m_strDescription.c_str());
}

HBRUSH CUpgradeDlg::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
    // A read-only edit box asks for its colours as a static control, hence CTLCOLOR_STATIC. The
    // brush returned must outlive the call, so it is a member; once OnDestroy has cleared it, the
    // base class answers.
    if (ctlColor == CTLCOLOR_STATIC && wnd && wnd->GetDlgCtrlID() == static_cast<int>(kDescriptionId) &&
        m_pWhiteBrush) {
        dc->SetBkColor(RGB(255, 255, 255));
        dc->SetBkMode(TRANSPARENT);
        dc->SetTextColor(RGB(50, 51, 51));
        return static_cast<HBRUSH>(m_pWhiteBrush->GetSafeHandle());
    }
    return CBaseDlg::OnCtlColor(dc, wnd, ctlColor);
}

void CUpgradeDlg::OnGetMinMaxInfo(MINMAXINFO* info) {
    // Equal minimum and maximum sizes keep the window from being resized.
    info->ptMinTrackSize = CPoint(kWidth, kHeight);
    info->ptMaxTrackSize = CPoint(kWidth, kHeight);
}

void CUpgradeDlg::OnDestroy() {
    // Goes through the addresses of the members so that each pointer can be cleared after its
    // delete; a second call then finds nothing to free.
    for (CImageTextButton** button : {&m_pUpdateButton, &m_pCancelButton}) {
        if (*button) {
            (*button)->DestroyWindow();
            delete *button;
            *button = nullptr;
        }
    }
    delete m_pWhiteBrush;
    m_pWhiteBrush = nullptr;
    CBaseDlg::OnDestroy();
}
