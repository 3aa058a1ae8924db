// The application object: start-up (single instance, folders, override file, documents, resources, main frame)
// and the release of everything at exit. Its folders and flags are read by every window, so the object lives here;
// the part of start-up and release that reaches the main frame and every subsystem is the program's
// (app/VorbelApp.cpp), which main() hands to the framework's start and end.
#pragma once

#include <memory>
#include <string>

#include "platform/windows/WinAppEx.h"

namespace platform {
class SingleInstance;
}

// The number of the registered message "VorbelCreated", which carries a second instance's request.
extern const UINT g_uVorbelCreatedMessage;

// The client's version text, shown, compared by the updater and sent (without commas) at login.
extern const wchar_t kVorbelVersionText[];

class CVorbelApp : public CWinAppEx {
public:
    CVorbelApp();
    ~CVorbelApp() override;

    BOOL InitInstance() override;
    int ExitInstance() override;
    void PreLoadState() override;
    void LoadCustomState() override;
    void SaveCustomState() override;

    void SetDefaultWindowPlacement();

    // The program's part, defined beside main().
    BOOL StartProgram();
    BOOL CheckSingleInstance();
    BOOL PrepareFoldersAndDocuments();
    void ReadStageOverrides();
    // The end of everything the program started (transfers, workers, connections, the update manager), in order,
    // each woken and joined while what it uses still exists. Runs at every exit, before the release.
    void EndProgramWork();
    void ReleaseResources();
    // The messaging server named by "stage.ini" replaces the built-in one until a server assignment does.
    void ApplyStageServer();
    // What a second instance sends the running one for its command line (the framework's, without the program).
    static void ForwardCommandLine(const std::wstring& commandLine);

    // What the framework's start runs after its own set-up, and its end before the framework's release, once the
    // start has completed. The program sets them to its part; unset (a library's tests) the start ends there.
    static BOOL (CVorbelApp::*s_startProgram)();
    static void (CVorbelApp::*s_releaseProgram)();
    // What the framework's end runs first, however far the start came.
    static void (CVorbelApp::*s_endProgramWork)();

    int m_bStartupComplete = 0;
    int m_bVistaOrLater = 0;
    ULONG_PTR m_gdiplusToken = 0;
    CString m_strRootFolder;
    CString m_strBinFolder;
    CString m_strSkinFolder;
    CString m_strEmoticonFolder;
    CString m_strSoundFolder;
    CString m_strStickerFolder;
    CString m_strAppDataFolder;
    CString m_strTempFolder;
    CString m_strUserStickerFolder;
    CString m_strUserStickerTempFolder;
    bool m_bStage = false;
    bool m_bUpdateUrlOverridden = false;
    bool m_bWorkStarted = false;  // start-up came far enough to start work (the version query)
    std::string m_stageHost;
    std::string m_stagePort;

protected:
    afx_msg void OnAppAbout();
    DECLARE_MESSAGE_MAP()

private:
    std::unique_ptr<platform::SingleInstance> m_singleInstance;
};

extern CVorbelApp theApp;

// Fills the caller's version record: the NT family, major version 10.
struct OSVERSIONINFOEXW;
BOOL GetOsVersionInfo(OSVERSIONINFOEXW* info);
