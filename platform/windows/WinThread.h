// CWinThread and CWinApp: the program's message loop, its pre-translation of messages, its thread messages and
// its start-up and exit hooks. Every window runs on the GUI thread, which belongs to the application object.
#pragma once

#include <string>

#include "platform/windows/Wnd.h"

class CWinThread : public CCmdTarget {
    DECLARE_DYNAMIC(CWinThread)
public:
    CWinThread();
    ~CWinThread() override;

    CWnd* m_pMainWnd = nullptr;
    CWnd* m_pActiveWnd = nullptr;
    BOOL m_bAutoDelete = TRUE;
    DWORD m_nThreadID = 0;
    HANDLE m_hThread = nullptr;

    virtual BOOL InitInstance();
    virtual int ExitInstance();
    virtual int Run();
    virtual BOOL PreTranslateMessage(MSG* msg);
    virtual BOOL PumpMessage();
    virtual BOOL OnIdle(LONG count);
    virtual BOOL IsIdleMessage(MSG* msg);
    // Calls the thread-message entry (ON_THREAD_MESSAGE) of this thread's map for a message without a window.
    virtual BOOL DispatchThreadMessageEx(MSG* msg);
    virtual CWnd* GetMainWnd();
    BOOL PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // Starts a UI thread: it gets an id and a queue of its own, runs InitInstance first and its thread messages in
    // order, and ends at WM_QUIT (ExitInstance, then it deletes itself when it auto-deletes). Its handlers and
    // windows run on the GUI thread. The flags, stack size and security are accepted and not used.
    BOOL CreateThread(DWORD flags = 0, UINT stackSize = 0, void* security = nullptr);

    DECLARE_MESSAGE_MAP()
};

class CWinApp : public CWinThread {
    DECLARE_DYNAMIC(CWinApp)
public:
    explicit CWinApp(LPCTSTR appName = nullptr);
    ~CWinApp() override;

    HINSTANCE m_hInstance = nullptr;
    LPTSTR m_lpCmdLine = nullptr;
    int m_nCmdShow = SW_SHOWNORMAL;
    LPCTSTR m_pszAppName = nullptr;
    LPCTSTR m_pszExeName = nullptr;
    LPCTSTR m_pszRegistryKey = nullptr;
    LPCTSTR m_pszProfileName = nullptr;

    BOOL InitInstance() override;
    int ExitInstance() override;
    int Run() override;

    // The registry profile: HKCU\Software\<registry key>\<profile name>\<section>.
    void SetRegistryKey(LPCTSTR key);
    void SetRegistryKey(UINT stringId);
    CString GetProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR defaultValue = nullptr);
    BOOL WriteProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR value);
    UINT GetProfileInt(LPCTSTR section, LPCTSTR entry, int defaultValue);
    BOOL WriteProfileInt(LPCTSTR section, LPCTSTR entry, int value);
    BOOL GetProfileBinary(LPCTSTR section, LPCTSTR entry, BYTE** data, UINT* bytes);
    BOOL WriteProfileBinary(LPCTSTR section, LPCTSTR entry, const BYTE* data, UINT bytes);

    HCURSOR LoadCursor(UINT id) const;
    HCURSOR LoadStandardCursor(LPCTSTR name) const;
    HICON LoadIcon(UINT id) const;
    HICON LoadStandardIcon(LPCTSTR name) const;

    // The command line as the program received it, without the program name.
    const std::wstring& CommandLine() const { return m_commandLine; }

private:
    std::wstring m_commandLine;
    std::wstring m_appName;
    std::wstring m_registryKey;
    friend int AfxWinMain(int argc, char** argv);
};

CWinApp* AfxGetApp();
// The UI thread of that id while it runs (GUI thread only); null once it has ended.
CWinThread* AfxFindUiThread(DWORD threadId);
CWinThread* AfxGetThread();
CWnd* AfxGetMainWnd();
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
LPCTSTR AfxGetAppName();
int AfxMessageBox(LPCTSTR text, UINT type = MB_OK, UINT helpId = 0);
int AfxMessageBox(UINT stringId, UINT type = MB_OK, UINT helpId = 0);
BOOL AfxPumpMessage();
void AfxPostQuitMessage(int exitCode);

// Runs the program: the application object's InitInstance, the message loop, ExitInstance.
int AfxWinMain(int argc, char** argv);

namespace platform::detail {
// One pass of a modal loop: returns when the loop is ended (false when the program is quitting).
bool RunModalLoopOnce(void** loopSlot);
void ExitModalLoop(void* loop);
}  // namespace platform::detail
