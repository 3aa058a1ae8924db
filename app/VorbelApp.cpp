// The program's part of the application object: one instance, the folders and documents, every subsystem's
// resources, the main frame and the release of them at exit. It reaches every library, so it lives beside main().
#include "core/VorbelApp.h"

#include <chrono>
#include <thread>

#include "app/VorbelDialogs.h"

#include "core/Config.h"
#include "core/ServiceHosts.h"
#include "core/TextConversions.h"
#include "mainwnd/FrameMessages.h"
#include "mainwnd/MainFrame.h"
#include "messaging/BuddyMngr.h"
#include "messaging/ChatRoomMngr.h"
#include "messaging/SocketMDataHandler.h"
#include "platform/system/CrashHandler.h"
#include "platform/system/EndRequest.h"
#include "platform/system/Folders.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/system/PrivateProfile.h"
#include "platform/system/Profile.h"
#include "platform/system/SingleInstance.h"
#include "platform/system/SystemInfo.h"
#include "platform/system/ToolkitLanguage.h"
#include "res/Resource.h"
#include "settings/UpgradeMngr.h"
#include "stickers/EmoticonMngr.h"
#include "stickers/StickerMngr.h"
#include "ui/ResManager.h"

namespace {

const wchar_t kMutexName[] = L"{5FEAE20F-F79E-4665-BF1A-7495ABE9D318}";
// How long the program's end waits for the workers of one kind once they were told to stop.
constexpr unsigned kWorkEndMs = 5000;

CString WithSeparator(CString folder) {
    if (!folder.IsEmpty() && folder[folder.GetLength() - 1] != L'/')
        folder += L'/';
    return folder;
}

// The application-data folder: the user's data folder + "Quillfen/".
CString ApplicationDataFolder() {
    wchar_t path[MAX_PATH] = {0};
    ::SHGetSpecialFolderPathW(nullptr, path, CSIDL_APPDATA, TRUE);
    return WithSeparator(path) + L"Quillfen/";
}

}  // namespace

BOOL CVorbelApp::StartProgram() {
    // The program speaks Korean; the toolkit's own dialogs and menus follow it.
    platform::LoadToolkitTranslations(L"ko");
    if (!CheckSingleInstance())
        return FALSE;
    // Started by the updater: the version this one replaced has ended, and its parked folder can go.
    if (CommandLine() == L"/Upgrade")
        CUpgradeMngr::RemoveReplacedVersion();
    if (!PrepareFoldersAndDocuments())
        return FALSE;

    EnableTaskbarInteraction(TRUE);
    m_bStartupComplete = 1;
    CrashHandler::Install("vorbel", "1,0,1,245", "win7", 100);

    InstallVorbelDialogs();
    auto* frame = new CMainFrame();
    m_pMainWnd = frame;
    if (!frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, nullptr)) {
        // A frame whose window could not be made has deleted itself.
        m_pMainWnd = nullptr;
        return FALSE;
    }
    frame->ShowWindow(SW_SHOW);
    frame->UpdateWindow();
    // TERM, INT and HUP end the program as its exit command does, so the documents and settings reach the disk.
    const HWND frameHandle = frame->GetSafeHwnd();
    platform::OnEndRequest([frameHandle] { ::PostMessageW(frameHandle, UWM_FRAME_QUIT, QUIT_BY_SYSTEM, 0); });

    CString handle;
    handle.Format(L"%x", static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(frame->GetSafeHwnd())));
    WriteProfileString(L"Setting", L"HWND", handle);
    return TRUE;
}

BOOL CVorbelApp::CheckSingleInstance() {
    m_singleInstance = std::make_unique<platform::SingleInstance>(kMutexName);
    bool acquired = m_singleInstance->Acquire();
    // The updater starts the new version before the old one has ended; the new one waits for it, for a while.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!acquired && CommandLine() == L"/Upgrade" && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        acquired = m_singleInstance->Acquire();
    }
    if (acquired) {
        // Requests of later instances reach the frame as "VorbelCreated", as a broadcast would.
        m_singleInstance->SetNoticeHandler([](const platform::SingleInstance::Notice& notice) {
            ::PostMessageW(HWND_BROADCAST, g_uVorbelCreatedMessage, notice.code, notice.param);
        });
        return TRUE;
    }
    m_singleInstance.reset();
    ForwardCommandLine(CommandLine());
    return FALSE;
}

void CVorbelApp::ForwardCommandLine(const std::wstring& commandLine) {
    platform::SingleInstance::Notice notice{UWM_FRAME_ACTIVATE, 0, {}};
    if (commandLine == L"/QUIT") {
        notice = {UWM_FRAME_QUIT, 1, {}};
    } else if (commandLine == L"/LOGOUT") {
        notice = {UWM_FRAME_LOGOUT, 2, {}};
    } else if (commandLine.rfind(L"/ROOM", 0) == 0) {
        // The second ':'-separated field is the room id; the running instance reads it from the profile.
        std::wstring room;
        std::size_t first = commandLine.find(L':');
        if (first != std::wstring::npos) {
            std::size_t second = commandLine.find(L':', first + 1);
            room =
                commandLine.substr(first + 1, second == std::wstring::npos ? std::wstring::npos : second - first - 1);
        }
        platform::WriteProfileString(L"Setting", L"ROOM", room.c_str());
        notice = {UWM_FRAME_OPEN_ROOM, 2, room};
    }
    platform::SingleInstance::SendNotice(kMutexName, notice);
}

BOOL CVorbelApp::PrepareFoldersAndDocuments() {
    ReadStageOverrides();
    m_bWorkStarted = true;
    CUpgradeMngr::GetInstance()->RequestVersionInfo();

    m_strRootFolder = WithSeparator(platform::GetInstallRoot().c_str());
    m_strBinFolder = m_strRootFolder + L"Bin/";
    m_strSkinFolder = m_strRootFolder + L"skin/";
    m_strEmoticonFolder = m_strRootFolder + L"Emoticon/";
    m_strSoundFolder = m_strRootFolder + L"Sound/";
    m_strStickerFolder = m_strRootFolder + L"sticker/";

    m_strAppDataFolder = ApplicationDataFolder();
    m_strTempFolder = m_strAppDataFolder + L"Temp/";
    m_strUserStickerFolder = m_strAppDataFolder + L"Sticker/";
    m_strUserStickerTempFolder = m_strAppDataFolder + L"Sticker/Temp/";
    for (const CString* folder :
         {&m_strAppDataFolder, &m_strTempFolder, &m_strUserStickerFolder, &m_strUserStickerTempFolder}) {
        ::SHCreateDirectoryExW(nullptr, *folder, nullptr);
    }
    // This is the one instance, and no transfer runs yet: what a run that ended early left half-done can go.
    CStickerMngr::CleanTemporaryFolders(m_strUserStickerTempFolder.GetString(), m_strTempFolder.GetString());

    GetAppConfig().Load(m_strAppDataFolder + L"config.xml", true, false);
    GetLangConfig().Load(m_strBinFolder + L"lang.xml", false, false);

    Gdiplus::GdiplusStartupInput input;
    if (Gdiplus::GdiplusStartup(&m_gdiplusToken, &input, nullptr) != Gdiplus::Ok) {
        AfxMessageBox(GetLangConfig().GetValue(L"lang.gdi_error", L""));
        return FALSE;
    }
    CResManager::GetInstance()->Load();
    CEmoticonMngr::GetInstance()->Load(m_strBinFolder + L"emoticons.xml");

    OSVERSIONINFOEXW version{};
    GetOsVersionInfo(&version);
    m_bVistaOrLater = (version.dwPlatformId == VER_PLATFORM_WIN32_NT && version.dwMajorVersion > 5) ? 1 : 0;
    return TRUE;
}

void CVorbelApp::ReadStageOverrides() {
    CString file = ApplicationDataFolder() + L"stage.ini";
    LoadServiceHosts(file);
    wchar_t value[512];
    if (::GetPrivateProfileStringW(L"M", L"ip", L"", value, 512, file) > 0) {
        m_bStage = true;
        m_stageHost = WideToAnsi(value);
        ApplyStageServer();
    }
    if (::GetPrivateProfileStringW(L"M", L"port", L"", value, 512, file) > 0) {
        m_bStage = true;
        m_stagePort = WideToAnsi(value);
        ApplyStageServer();
    }
    if (::GetPrivateProfileStringW(L"VER", L"url", L"", value, 512, file) > 0) {
        m_bUpdateUrlOverridden = true;
        CUpgradeMngr::GetInstance()->m_strQueryUrlOverride = value;
    }
}

void CVorbelApp::ApplyStageServer() {
    CSocketMDataHandler& handler = CSocketMDataHandler::GetInstance();
    handler.SetAssignedServer(m_stageHost.empty() ? handler.GetAssignedHost() : m_stageHost,
                              m_stagePort.empty() ? handler.GetAssignedPort() : m_stagePort);
}

void CVorbelApp::EndProgramWork() {
    if (!m_bWorkStarted)
        return;
    m_bWorkStarted = false;
    // What may start more work goes first: the update manager (whose answer opens the update dialog), then the
    // sticker transfers and unpacks, then the session's connections, web requests and loaders. Each is told to stop,
    // woken and joined here, while the windows, documents and libraries its threads use still exist.
    CUpgradeMngr::EndInstance();
    CStickerMngr::GetInstance()->EndWork();
    CSocketMDataHandler& handler = CSocketMDataHandler::GetInstance();
    handler.Disconnect();
    handler.EndRequests();
    handler.Buddies().StopLoading(kWorkEndMs);
    handler.Rooms().StopLoading(kWorkEndMs);
}

void CVorbelApp::ReleaseResources() {
    GetLangConfig().Clear();
    if (GetAppConfig().HasPath())
        GetAppConfig().Save();
    GetAppConfig().Clear();
    CEmoticonMngr::GetInstance()->Clear();
    CResManager::GetInstance()->Release();
    Gdiplus::GdiplusShutdown(m_gdiplusToken);
    m_gdiplusToken = 0;
    if (m_singleInstance) {
        m_singleInstance->Release();
        m_singleInstance.reset();
    }
}
