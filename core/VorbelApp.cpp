/*
 * Sets up the framework side of the application and hands over to the program through three
 * member-function pointers. InitInstance prepares resources, common controls, the settings key, a
 * first window placement, the managers and the tooltips, then returns the answer of
 * s_startProgram. ExitInstance runs s_endProgramWork, then s_releaseProgram for a completed start,
 * then the framework's own end. GDI+ is held by a static object that outlives theApp.
 */
#include "core/VorbelApp.h"

#include "platform/gdiplus/Gdiplus.h"
#include "platform/system/Profile.h"
#include "platform/system/SingleInstance.h"
#include "platform/system/SystemInfo.h"
#include "platform/windows/Controls.h"
#include "platform/windows/Dialog.h"
#include "res/Resource.h"

namespace {

// The GDI+ start of static initialisation: GDI+ is usable before the application object runs.
struct StaticGdiplus {
    // Filled by the start-up call and needed again by the shutdown; g_staticGdiplus stands above
    // theApp in this file, so it is constructed before it and destroyed after it.
    ULONG_PTR token = 0;
    StaticGdiplus() {
        Gdiplus::GdiplusStartupInput input;
        Gdiplus::GdiplusStartup(&token, &input, nullptr);
    }
    ~StaticGdiplus() { Gdiplus::GdiplusShutdown(token); }
} g_staticGdiplus;

}  // namespace

// Windows gives every process that registers this text the same number, so two instances agree on
// the message without a fixed constant.
const UINT g_uVorbelCreatedMessage = ::RegisterWindowMessageW(L"VorbelCreated");
const wchar_t kVorbelVersionText[] = L"1,0,1,245";

// Null is a constant initialiser, in place before any dynamic initialisation, so a value set by
// another static initialiser is not overwritten here.
BOOL (CVorbelApp::*CVorbelApp::s_startProgram)() = nullptr;
void (CVorbelApp::*CVorbelApp::s_releaseProgram)() = nullptr;
void (CVorbelApp::*CVorbelApp::s_endProgramWork)() = nullptr;

CVorbelApp theApp;

// The About dialog on template 100.
class CAboutDlg : public CDialogEx {
public:
    CAboutDlg() : CDialogEx(IDD_ABOUTBOX) {}

protected:
    BOOL OnInitDialog() override {
        CDialogEx::OnInitDialog();
        SendDlgItemMessageW(m_hWnd, IDC_ABOUT_ICON, STM_SETICON,
                            reinterpret_cast<WPARAM>(::LoadIconW(nullptr, MAKEINTRESOURCEW(IDR_MAINFRAME))), 0);
        return TRUE;
    }
};

BEGIN_MESSAGE_MAP(CVorbelApp, CWinAppEx)
    ON_COMMAND(ID_APP_ABOUT, OnAppAbout)
END_MESSAGE_MAP()

CVorbelApp::CVorbelApp() {
    m_bHiColorIcons = TRUE;
    m_dwRestartManagerSupportFlags = AFX_RESTART_MANAGER_SUPPORT_RESTART;
    // The id holds no version number, so the taskbar identity stays the same when
    // kVorbelVersionText changes.
    SetAppID(L"Vorbel.AppID.NoVersion");
}

CVorbelApp::~CVorbelApp() = default;

BOOL CVorbelApp::InitInstance() {
    res::RegisterProgramResources();
    INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), 0xFF};
    InitCommonControlsEx(&controls);
    CWinAppEx::InitInstance();
    EnableTaskbarInteraction(FALSE);
    SetRegistryKey(L"Quillfen");
    SetDefaultWindowPlacement();

    // The managers come before the tooltip settings and PreLoadState, which work on them.
    InitContextMenuManager();
    InitKeyboardManager();
    InitTooltipManager();
    CMFCToolTipInfo params;
    params.m_bBoldLabel = FALSE;
    params.m_bDrawIcon = TRUE;
    params.m_bDrawDescription = TRUE;
    params.m_bRoundedCorners = FALSE;
    params.m_bBalloonTooltip = TRUE;
    params.m_bShowSeparator = TRUE;
    params.m_bVislManagerTheme = TRUE;
    params.m_nMaxDescrWidth = 200;
    GetTooltipManager()->SetTooltipParams(AFX_TOOLTIP_TYPE_ALL, RUNTIME_CLASS(CMFCToolTipCtrl), &params);
    PreLoadState();

    // FALSE, also the result without a hook, makes the framework skip the message loop and go
    // straight to ExitInstance.
    return s_startProgram ? (this->*s_startProgram)() : FALSE;
}

int CVorbelApp::ExitInstance() {
    if (s_endProgramWork)
        (this->*s_endProgramWork)();
    // A start that broke off is not released here; only its work is ended, by the hook above.
    if (m_bStartupComplete == 1 && s_releaseProgram)
        (this->*s_releaseProgram)();
    return CWinAppEx::ExitInstance();
}

void CVorbelApp::PreLoadState() {
    std::wstring name;
    platform::LoadResourceString(IDS_EDIT_MENU, name);
    GetContextMenuManager()->AddMenu(name.c_str(), IDR_POPUP_EDIT);
}

void CVorbelApp::LoadCustomState() {}
void CVorbelApp::SaveCustomState() {}

// Acts only when no placement is stored, so a position the user left is kept. Centres a 300 by 500
// window: a work area ending at 1920, 1040 gives left 810 and top 270, stored as 810, 270, 1110,
// 770.
void CVorbelApp::SetDefaultWindowPlacement() {
    RECT stored;
    int flags = 0, show = 0;
    if (platform::LoadWindowPlacement(stored, flags, show)) return;
    RECT work{0, 0, 0, 0};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    int left = (work.right - 300) / 2;
    int top = (work.bottom - 500) / 2;
    platform::StoreWindowPlacement(RECT{left, top, left + 300, top + 500}, 0, SW_SHOWNORMAL);
}

void CVorbelApp::OnAppAbout() {
    CAboutDlg about;
    about.DoModal();
}

// Asks twice, because GetVersionEx goes by the size field: first with the basic record, then, on
// NT above major version 4, with the extended one. The record is cleared first, so extended fields
// that are not filled stay zero. A null pointer or a failed first call gives FALSE; the second
// call's result does not change the answer.
BOOL GetOsVersionInfo(OSVERSIONINFOEXW* info) {
    if (!info) return FALSE;
    *info = OSVERSIONINFOEXW{};
    info->dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);
    if (!::GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(info))) return FALSE;
    if (info->dwPlatformId == VER_PLATFORM_WIN32_NT && info->dwMajorVersion > 4) {
        info->dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXW);
        ::GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(info));
    }
    return TRUE;
}
