// Entry point of every test program: a headless application object, so window tests have a GUI thread, in folders
// of the program's own.
#include <QApplication>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <gtest/gtest.h>

#include "platform/windows/Application.h"
#include "platform/gdi/Gdi.h"
#include "platform/windows/WinUser.h"

namespace {

// Whoever runs the tests (scripts/test, ctest, a person, an editor), they never read or write the user's home,
// settings, data, cache, runtime folder, session bus or keyring: every program gets a fresh folder for all of them, which the
// processes its tests start inherit, and which goes at exit. The desktop's platform theme is left out as well, so
// dialogs are the toolkit's own, which tests can find and answer.
class Sandbox {
public:
    Sandbox() {
        // A test program that a test started as its second process shares the first one's folders.
        if (const char* outer = std::getenv("VORBEL_TEST_SANDBOX"); outer && *outer)
            return;
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vorbel-tests-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            return;  // mkdtemp made it 0700, as a runtime folder must be
        m_root = pattern;
        for (const char* sub : {"home", "config", "data", "cache"})
            std::filesystem::create_directories(m_root / sub);
        ::setenv("HOME", (m_root / "home").c_str(), 1);  // the documents, desktop and download folders live there
        ::setenv("XDG_RUNTIME_DIR", m_root.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (m_root / "config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (m_root / "data").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (m_root / "cache").c_str(), 1);
        ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (m_root / "no-session-bus").string()).c_str(), 1);
        ::unsetenv("QT_QPA_PLATFORMTHEME");
        ::setenv("VORBEL_TEST_SANDBOX", m_root.c_str(), 1);
    }
    ~Sandbox() {
        std::error_code ignored;
        if (!m_root.empty())
            std::filesystem::remove_all(m_root, ignored);
    }

private:
    std::filesystem::path m_root;
};

// A quit request a test leaves behind (a window that ends the program posts one) would end the next test's modal
// loops at once when a whole test program runs in one process: each test starts without one.
class QuitRequestSweeper : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--gtest_list_tests", 18) == 0)
            return RUN_ALL_TESTS();
    }
    Sandbox sandbox;
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int result = 0;
    {
        QApplication app(argc, argv);
        platform::InitializeGuiThread();
        platform::InstallFontSubstitutions();
        ::testing::UnitTest::GetInstance()->listeners().Append(new QuitRequestSweeper);
        result = RUN_ALL_TESTS();
        platform::ShutdownGuiThread();
    }
    return result;
}
