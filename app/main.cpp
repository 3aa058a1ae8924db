// The client program: the application object runs start-up, the message loop and the release at exit.
#include "core/VorbelApp.h"

// The application object lives in a library; this reference keeps it in the program.
CWinApp* volatile g_application = &theApp;

int main(int argc, char** argv) { return AfxWinMain(argc, argv); }
