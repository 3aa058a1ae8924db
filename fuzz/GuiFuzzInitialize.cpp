// The start-up shared by the fuzz targets whose code under test posts window messages: a private folder for settings
// and data, an off-screen application and the GUI thread of the window layer, made once before the first input.
#include <QApplication>

#include "fuzz/FuzzSupport.h"
#include "platform/windows/Application.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    vorbel_fuzz::Folder();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* application = new QApplication(*argc, *argv);
    (void)application;
    platform::InitializeGuiThread();
    return 0;
}
