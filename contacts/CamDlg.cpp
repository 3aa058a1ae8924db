/*
 * Shows the live picture of one capture driver in a child capture window, counts down on a window
 * timer and turns the current frame into a still read back from a temporary file. Two members hold
 * the state: m_nCountdown is -1 unless a countdown runs, and m_pPicture is set only while a still
 * is shown. The two buttons change their meaning with that state. The preview and the still take
 * turns: Grab ends the preview before it loads the file, and taking again drops the still before
 * the preview restarts. After an OK the file stays on disk for the caller.
 */
#include "contacts/CamDlg.h"

#include "core/VorbelApp.h"
#include "core/WindowUtils.h"
#include "platform/system/Files.h"
#include "platform/system/Folders.h"
#include "platform/windows/VideoCapture.h"
#include "platform/windows/WindowGuard.h"
#include "res/Resource.h"
#include "ui/InforDlg.h"
#include "ui/MemDC.h"
#include "ui/ResManager.h"

using namespace Gdiplus;

BEGIN_MESSAGE_MAP(CCamDlg, CBaseDlg)
ON_COMMAND(IDC_CAM_CLOSE, OnTakeAgainOrClose)
ON_WM_DESTROY()
ON_WM_PAINT()
ON_WM_GETMINMAXINFO()
ON_WM_TIMER()
END_MESSAGE_MAP()

namespace {

constexpr UINT_PTR kCountdownTimer = 0;
constexpr int kCountdownSeconds = 3;
// Where the live and the still picture show, in client pixels.
constexpr int kPictureLeft = 10;
constexpr int kPictureTop = 10;
constexpr int kPictureWidth = 600;
constexpr int kPictureHeight = 450;
constexpr int kButtonTop = 470;

}  // namespace

CCamDlg::CCamDlg(int driverIndex, CWnd* pParent) : CBaseDlg(IDD_CAM_DLG, pParent, TRUE), m_nDriverIndex(driverIndex) {
    m_backgroundColor = Color(0xFFFFFFFF);
    m_skinFrame.HideSlider();
    m_skinFrame.m_bResizable = false;
    // The frame draws no second text, but it needs a font for one.
    Color mainColor(0xFF2F2F31);
    Color secondColor(0xFF2F2F31);
    Font secondFont(L"굴림", 9, FontStyleRegular, UnitPixel);
    m_skinFrame.SetTitleText(L"사진 찍기", CResManager::GetGlobalGdipFont(L"dotum.11"), mainColor, &secondFont,
                             secondColor, L"");
}

CCamDlg::~CCamDlg() = default;

BOOL CCamDlg::OnInitDialog() {
    CBaseDlg::OnInitDialog();
    StartPreview();
    // SWP_NOSIZE keeps the size from the dialog resource, so the two zeros are not used.
    if (CWnd* take = GetDlgItem(IDOK))
        take->SetWindowPos(nullptr, 223, kButtonTop, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (CWnd* close = GetDlgItem(IDC_CAM_CLOSE))
        close->SetWindowPos(nullptr, 321, kButtonTop, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    SetButtons(L"사진 찍기", L"닫기", true);
    return TRUE;
}

void CCamDlg::SetButtons(LPCWSTR take, LPCWSTR close, bool shown) {
    for (const auto& [id, text] : {std::pair{IDOK, take}, std::pair{IDC_CAM_CLOSE, close}}) {
        if (CWnd* button = GetDlgItem(id)) {
            button->SetWindowText(text);
            button->ShowWindow(shown ? SW_SHOW : SW_HIDE);
        }
    }
}

void CCamDlg::StartPreview() {
    // A capture window that is already there is kept, so a repeated call does not open the driver
    // twice.
    if (m_hCapture)
        return;
    m_hCapture = capCreateCaptureWindowW(L"Capture Window", WS_CHILD | WS_VISIBLE, 0, 0, kPictureWidth, kPictureHeight,
                                         m_hWnd, IDC_CAM_CAPTURE);
    if (!m_hCapture)
        return;
    // The message returns nonzero once the driver is connected. A driver that is missing or in use
    // fails here, and the window is given up at once: a null m_hCapture is what makes OnPaint draw
    // the notice and OnOK close the dialog.
    m_bConnected = static_cast<BOOL>(::SendMessage(m_hCapture, WM_CAP_DRIVER_CONNECT, m_nDriverIndex, 0));
    if (!m_bConnected) {
        ::DestroyWindow(m_hCapture);
        m_hCapture = nullptr;
        Invalidate(TRUE);
        return;
    }
    ::SendMessage(m_hCapture, WM_CAP_SET_PREVIEWRATE, 66, 0);
    ::SendMessage(m_hCapture, WM_CAP_SET_PREVIEW, TRUE, 0);
    ::SendMessage(m_hCapture, WM_CAP_SET_SCALE, TRUE, 0);
    // Overlay is asked for only when the driver reports that it has it; otherwise the preview set
    // above does the work.
    CAPDRIVERCAPS caps{};
    if (::SendMessage(m_hCapture, WM_CAP_DRIVER_GET_CAPS, sizeof(caps), reinterpret_cast<LPARAM>(&caps)) &&
        caps.fHasOverlay)
        ::SendMessage(m_hCapture, WM_CAP_SET_OVERLAY, TRUE, 0);
    ::MoveWindow(m_hCapture, kPictureLeft, kPictureTop, kPictureWidth, kPictureHeight, TRUE);
}

void CCamDlg::StopPreview() {
    // The capture window is a child of the dialog and can be gone before this runs, so the handle
    // is checked before anything is sent to it. The driver is disconnected while its window still
    // exists.
    if (m_hCapture && ::IsWindow(m_hCapture)) {
        ::SendMessage(m_hCapture, WM_CAP_DRIVER_DISCONNECT, 0, 0);
        ::DestroyWindow(m_hCapture);
    }
    m_hCapture = nullptr;
    m_bConnected = FALSE;
}

void CCamDlg::OnOK() {
    // Enter during the countdown reaches here too, with the buttons hidden: nothing may happen then.
    if (m_nCountdown >= 0)
        return;
    // Without a still the button starts the countdown; with one it accepts the photo.
    if (!m_pPicture) {
        if (!m_hCapture) {
            EndDialog(IDCANCEL);
            return;
        }
        if (!m_bConnected)
            return;
        SetTimer(kCountdownTimer, 1000, nullptr);
        // OnTimer counts 3, 2, 1 and grabs when it reaches 0, on the third tick, about three
        // seconds after the click.
        m_nCountdown = kCountdownSeconds;
        SetButtons(L"사진 찍기", L"닫기", false);
        Invalidate(TRUE);
        return;
    }
    if (!m_strFilePath.IsEmpty())
        EndDialog(IDOK);
}

// Without a still this closes the dialog; with one it throws the still away and goes back to the
// live picture.
void CCamDlg::OnTakeAgainOrClose() {
    if (m_nCountdown >= 0)
        return;
    if (!m_pPicture) {
        KillTimer(kCountdownTimer);
        StopPreview();
        EndDialog(IDCANCEL);
        return;
    }
    SetButtons(L"사진 찍기", L"닫기", true);
    // GDI+ can hold a file open as long as a bitmap loaded from it lives, so the picture is
    // released before its file is deleted.
    m_pPicture.reset();
    // The declined take is of no use any more.
    if (!m_strFilePath.IsEmpty())
        ::DeleteFileW(m_strFilePath);
    m_strFilePath.Empty();
    StartPreview();
    Invalidate(TRUE);
}

void CCamDlg::OnTimer(UINT_PTR id) {
    // A tick that was already queued when the countdown ended still arrives; the negative count
    // sends it to the base class instead of grabbing again.
    if (id != kCountdownTimer || m_nCountdown < 0) {
        CBaseDlg::OnTimer(id);
        return;
    }
    if (--m_nCountdown <= 0)
        Grab();
    Invalidate(TRUE);
}

void CCamDlg::Grab() {
    // The countdown ends before anything else, so that the message box below, which runs its own
    // message loop, gets no more ticks and the buttons respond again.
    KillTimer(kCountdownTimer);
    m_nCountdown = -1;
    const CString folder = theApp.m_strTempFolder;
    ::SHCreateDirectoryExW(nullptr, folder, nullptr);
    wchar_t path[MAX_PATH] = {};
    // With 0 as the number the call creates an empty file under the new name. That is why a failed
    // grab has a file to delete even if no frame was written.
    const bool named = ::GetTempFileNameW(folder, L"cap", 0, path) != 0;
    const bool saved = named && m_hCapture && ::IsWindow(m_hCapture) &&
                       ::SendMessage(m_hCapture, WM_CAP_FILE_SAVEDIBW, 0, reinterpret_cast<LPARAM>(path));
    // The capture window lies exactly where the still is painted and would cover it, so it goes
    // first.
    StopPreview();
    std::unique_ptr<Bitmap> picture;
    if (saved) {
        // Reading the file back shows whether the driver really wrote a usable picture; its own
        // answer is not enough.
        picture = std::make_unique<Bitmap>(path);
        if (picture->GetLastStatus() != Ok || picture->GetWidth() == 0)
            picture.reset();
    }
    if (!picture) {
        if (named)
            ::DeleteFileW(path);
        m_strFilePath.Empty();
        SetButtons(L"사진 찍기", L"닫기", true);
        // The box runs a message loop in which the dialog may be closed, so the preview restarts
        // only if the window is still there.
        CWindowGuard guard(this);
        ShowMessageBox(L"사진을 찍지 못했습니다.\r\n다시 찍어 주세요.", INFOR_BTN_OK, this);
        if (guard)
            StartPreview();
        return;
    }
    m_strFilePath = path;
    m_pPicture = std::move(picture);
    SetButtons(L"사용", L"취소", true);
}

void CCamDlg::OnDestroy() {
    CBaseDlg::OnDestroy();
    KillTimer(kCountdownTimer);
    m_nCountdown = -1;
    StopPreview();
}

void CCamDlg::OnGetMinMaxInfo(MINMAXINFO* info) {
    // Equal smallest and largest sizes fix the dialog at one size.
    info->ptMinTrackSize = POINT{kWidth, kHeight};
    info->ptMaxTrackSize = POINT{kWidth, kHeight};
}

void CCamDlg::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    {
        VORBEL::CMemDC mem(&dc, &client);
        Graphics graphics(mem.GetSafeHdc());
        DrawBackground(&graphics);
        const Rect picture(kPictureLeft, kPictureTop, kPictureWidth, kPictureHeight);
        StringFormat centred;
        centred.SetAlignment(StringAlignmentCenter);
        centred.SetLineAlignment(StringAlignmentCenter);
        SolidBrush black(Color(0xFF000000));
        if (m_pPicture) {
            // The still is stretched to the 600 x 450 area, whatever the proportions of the frame
            // are.
            graphics.SetInterpolationMode(InterpolationModeHighQualityBicubic);
            graphics.DrawImage(m_pPicture.get(), picture);
        } else if (!m_hCapture) {
            Pen frame(Color(0xFF000000), 1);
            graphics.DrawRectangle(&frame, picture);
            graphics.DrawString(L"장치가 사용중이거나 없습니다.", -1, CResManager::GetGlobalGdipFont(L"dotum.bold.12"),
                                RectF(static_cast<REAL>(picture.X), static_cast<REAL>(picture.Y),
                                      static_cast<REAL>(picture.Width), static_cast<REAL>(picture.Height)),
                                &centred, &black);
        }
        // The remaining seconds stand in the strip below the picture, in the place of the buttons
        // hidden by OnOK.
        if (m_nCountdown >= 0) {
            CString seconds;
            seconds.Format(L"%d", m_nCountdown);
            graphics.DrawString(seconds, -1, CResManager::GetGlobalGdipFont(L"dotum.bold.15"),
                                RectF(0, static_cast<REAL>(kButtonTop), static_cast<REAL>(client.Width()),
                                      static_cast<REAL>(client.Height() - kButtonTop)),
                                &centred, &black);
        }
    }
    m_skinFrame.m_bPaintClient = FALSE;
}
