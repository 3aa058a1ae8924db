// Entry point of every test program: a headless application object, so window tests have a GUI thread.
#include <QApplication>
#include <cstring>
#include <gtest/gtest.h>

#include "platform/windows/Application.h"
#include "platform/gdi/Gdi.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--gtest_list_tests", 18) == 0)
            return RUN_ALL_TESTS();
    }
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::InitializeGuiThread();
    platform::InstallFontSubstitutions();
    int result = RUN_ALL_TESTS();
    platform::ShutdownGuiThread();
    return result;
}
