/*
 * Takes the program from start to exit: AfxWinMain readies Qt and the GUI thread, fills in the
 * application object and calls its start-up, loop and exit hooks. That object registers itself in
 * g_app on construction, so it has to exist before AfxWinMain runs. The Afx accessors read the
 * same pointer and give null or an empty name without it. Modal loops are nested Qt event loops,
 * ended through a slot their caller holds.
 */
#include "platform/windows/WinThread.h"

#include <QApplication>
#include <QEventLoop>

#include <memory>

#include "platform/windows/Application.h"
#include "platform/gdi/Gdi.h"
#include "platform/system/Profile.h"
#include "platform/windows/Resources.h"
#include "platform/windows/WindowInternal.h"
#include "platform/windows/WindowGuard.h"

namespace {
CWinApp* g_app = nullptr;
// Exit code that tells a loop ended by ExitModalLoop from one ended for another reason, such as
// the 0 of a plain quit.
constexpr int kModalLoopEnded = 0x5EEDF00D;
}  // namespace

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)
IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

BEGIN_MESSAGE_MAP(CWinThread, CCmdTarget)
END_MESSAGE_MAP()

CWinThread::CWinThread() = default;
CWinThread::~CWinThread() = default;

// A plain thread declines to run unless a derived class overrides this, whereas CWinApp answers
// TRUE.
BOOL CWinThread::InitInstance() { return FALSE; }
int CWinThread::ExitInstance() { return 0; }
int CWinThread::Run() { return platform::RunMessageLoop(); }

BOOL CWinThread::PreTranslateMessage(MSG* msg) {
    // Messages without a window go to the thread's own map first; one handled there never reaches
    // the windows.
    if (!msg->hwnd && DispatchThreadMessageEx(msg)) return TRUE;
    CWnd* mainWnd = GetMainWnd();
    if (CWnd::WalkPreTranslateTree(mainWnd ? mainWnd->m_hWnd : nullptr, msg)) return TRUE;
    if (mainWnd && msg->hwnd) {
        // A window counts as the main window's if its root is the main window or its chain of
        // owners ends there. A dialog owned by the main window is therefore skipped here, while an
        // unowned top-level window is offered to it.
        HWND top = ::GetAncestor(msg->hwnd, GA_ROOT);
        // Windows outside the main window's tree still let the main window see their messages.
        if (top != mainWnd->m_hWnd && ::GetAncestor(top, GA_ROOTOWNER) != mainWnd->m_hWnd) {
            return mainWnd->PreTranslateMessage(msg);
        }
    }
    return FALSE;
}

BOOL CWinThread::PumpMessage() { return platform::PumpMessage() ? TRUE : FALSE; }
BOOL CWinThread::OnIdle(LONG) { return FALSE; }
BOOL CWinThread::IsIdleMessage(MSG*) { return TRUE; }

BOOL CWinThread::DispatchThreadMessageEx(MSG* msg) {
    if (!msg || msg->hwnd) return FALSE;
    // Thread messages are answered by ON_THREAD_MESSAGE entries only.
    LRESULT result = 0;
    return DispatchToMessageMap(msg->message, msg->wParam, msg->lParam, &result) ? TRUE : FALSE;
}

CWnd* CWinThread::GetMainWnd() { return m_pMainWnd; }

BOOL CWinThread::PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::PostThreadMessageW(m_nThreadID, message, wParam, lParam);
}

BOOL CWinThread::CreateThread(DWORD, UINT, void*) {
    return platform::detail::StartUiThread(this) != 0 ? TRUE : FALSE;
}

CWinApp::CWinApp(LPCTSTR appName) {
    if (appName) {
        m_appName = appName;
        m_pszAppName = m_appName.c_str();
    }
    g_app = this;
}

CWinApp::~CWinApp() {
    // Clears the pointer only if it still names this object, so destroying an older application
    // object keeps a newer one registered.
    if (g_app == this) g_app = nullptr;
}

BOOL CWinApp::InitInstance() { return TRUE; }
int CWinApp::ExitInstance() { return 0; }
int CWinApp::Run() { return platform::RunMessageLoop(); }

void CWinApp::SetRegistryKey(LPCTSTR key) {
    m_registryKey = key ? key : L"";
    m_pszRegistryKey = m_registryKey.c_str();
    // The profile is named after the application title (string 57344) when the program has one.
    std::wstring title;
    // The title has to replace the name before the profile name is taken from it below. Assigning
    // m_appName can move its buffer, so m_pszAppName is set again right after.
    if (platform::LoadResourceString(57344, title) && !title.empty()) {
        m_appName = title;
        m_pszAppName = m_appName.c_str();
    }
    m_pszProfileName = m_pszAppName;
    platform::SetProfileName(m_registryKey, m_pszProfileName ? m_pszProfileName : L"");
}

void CWinApp::SetRegistryKey(UINT stringId) {
    std::wstring text;
    platform::LoadResourceString(stringId, text);
    SetRegistryKey(text.c_str());
}

HCURSOR CWinApp::LoadCursor(UINT id) const { return platform::LoadResourceCursor(id); }
HCURSOR CWinApp::LoadStandardCursor(LPCTSTR name) const { return ::LoadCursorW(nullptr, name); }
HICON CWinApp::LoadIcon(UINT id) const { return platform::LoadResourceIcon(id); }
HICON CWinApp::LoadStandardIcon(LPCTSTR name) const { return ::LoadIconW(nullptr, name); }

CWinApp* AfxGetApp() { return g_app; }
CWinThread* AfxFindUiThread(DWORD threadId) { return platform::detail::FindUiThread(threadId); }
// Gives the application object whichever UI thread's handler is running.
CWinThread* AfxGetThread() { return g_app; }
CWnd* AfxGetMainWnd() { return g_app ? g_app->GetMainWnd() : nullptr; }
HINSTANCE AfxGetInstanceHandle() { return g_app ? g_app->m_hInstance : nullptr; }
HINSTANCE AfxGetResourceHandle() { return AfxGetInstanceHandle(); }
LPCTSTR AfxGetAppName() { return g_app && g_app->m_pszAppName ? g_app->m_pszAppName : L""; }

int AfxMessageBox(LPCTSTR text, UINT type, UINT) {
    CWnd* owner = AfxGetMainWnd();
    return ::MessageBoxW(owner ? owner->m_hWnd : nullptr, text, AfxGetAppName(), type);
}

int AfxMessageBox(UINT stringId, UINT type, UINT helpId) {
    std::wstring text;
    platform::LoadResourceString(stringId, text);
    return AfxMessageBox(text.c_str(), type, helpId);
}

BOOL AfxPumpMessage() { return platform::PumpMessage() ? TRUE : FALSE; }
void AfxPostQuitMessage(int exitCode) { ::PostQuitMessage(exitCode); }

namespace platform::detail {

// Puts its loop in the slot and restores the previous one afterwards, so with loop B started
// inside loop A the slot holds B, then A again. The loop lives on this stack frame, so the pointer
// is valid only until exec returns. Without a Qt application it returns false at once.
bool RunModalLoopOnce(void** loopSlot) {
    if (!QCoreApplication::instance()) return false;
    QEventLoop loop;
    void* previous = *loopSlot;
    *loopSlot = &loop;
    NestedLoopScope nested;
    int code = loop.exec(QEventLoop::DialogExec);
    *loopSlot = previous;
    return code == kModalLoopEnded;
}

void ExitModalLoop(void* loop) {
    if (loop) static_cast<QEventLoop*>(loop)->exit(kModalLoopEnded);
}

}  // namespace platform::detail

int AfxWinMain(int argc, char** argv) {
    extern void AfxPrepareApplication(int& argc, char** argv);
    std::unique_ptr<QApplication> qtApp;
    if (!QCoreApplication::instance()) {
        // Runs before the QApplication is constructed. QApplication keeps a reference to argc,
        // which is this function's parameter and so outlives qtApp.
        AfxPrepareApplication(argc, argv);
        qtApp = std::make_unique<QApplication>(argc, argv);
    }
    platform::InitializeGuiThread();
    platform::InstallFontSubstitutions();
    CWinApp* app = AfxGetApp();
    int result = -1;
    if (app) {
        QStringList args = QCoreApplication::arguments();
        args.removeFirst();
        // Arguments "-x" and "file" become "-x file". m_lpCmdLine points into this string, so
        // changing m_commandLine later would leave it dangling.
        app->m_commandLine = args.join(QLatin1Char(' ')).toStdWString();
        app->m_lpCmdLine = app->m_commandLine.data();
        app->m_nThreadID = ::GetCurrentThreadId();
        // Fills in a missing name before InitInstance, so that a SetRegistryKey call made there
        // has one to fall back on.
        if (!app->m_pszAppName) {
            app->m_appName = QCoreApplication::applicationName().toStdWString();
            app->m_pszAppName = app->m_appName.c_str();
        }
        if (app->InitInstance()) {
            result = app->Run();
        }
        int exitCode = app->ExitInstance();
        // A nonzero loop result wins: 3 from Run stays 3 whatever ExitInstance returns. After a
        // refused InitInstance (-1) or a loop result of 0, the value of ExitInstance is used. With
        // no application object the result stays -1.
        if (result == -1 || result == 0) result = exitCode;
    }
    platform::ShutdownGuiThread();
    return result;
}
