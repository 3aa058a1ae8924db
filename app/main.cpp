// The client program: the application object runs start-up, the message loop and the release at exit.
#include <memory>

#include "core/VorbelApp.h"
#include "mainwnd/DesktopShell.h"
#include "mainwnd/MainFrame.h"

// The application object lives in a library; this reference keeps it in the program.
CWinApp* volatile g_application = &theApp;

int main(int argc, char** argv) {
    CVorbelApp::s_startProgram = &CVorbelApp::StartProgram;
    CVorbelApp::s_releaseProgram = &CVorbelApp::ReleaseResources;
    CVorbelApp::s_endProgramWork = &CVorbelApp::EndProgramWork;
    // The program's frame lives on the desktop: notification-area icon, jump list and taskbar progress.
    CMainFrame::s_shellFactory = [](CMainFrame& frame) { return std::make_unique<CDesktopShell>(frame); };
    return AfxWinMain(argc, argv);
}
