// A private folder for one test, with XDG_CONFIG_HOME and XDG_DATA_HOME pointed into it, so tests that run side by
// side never share settings or data files. Removed with everything in it when the test ends.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

class TempHome {
public:
    TempHome() {
        const char* base = std::getenv("XDG_RUNTIME_DIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/vorbel-test-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            ADD_FAILURE() << "cannot make a temporary folder";
        m_root = pattern;
        Remember("XDG_CONFIG_HOME", m_savedConfig);
        Remember("XDG_DATA_HOME", m_savedData);
        std::filesystem::create_directories(m_root / "config");
        std::filesystem::create_directories(m_root / "data");
        ::setenv("XDG_CONFIG_HOME", (m_root / "config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (m_root / "data").c_str(), 1);
    }
    ~TempHome() {
        Restore("XDG_CONFIG_HOME", m_savedConfig);
        Restore("XDG_DATA_HOME", m_savedData);
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    const std::filesystem::path& Root() const { return m_root; }
    std::filesystem::path Config() const { return m_root / "config"; }
    std::filesystem::path Data() const { return m_root / "data"; }
    // The folder as a wide text with a trailing '/', the form the program's folder texts take.
    static std::wstring Folder(const std::filesystem::path& p) { return p.wstring() + L"/"; }

private:
    struct Saved {
        bool set = false;
        std::string value;
    };
    static void Remember(const char* name, Saved& saved) {
        const char* v = std::getenv(name);
        saved.set = v != nullptr;
        if (v)
            saved.value = v;
    }
    static void Restore(const char* name, const Saved& saved) {
        if (saved.set)
            ::setenv(name, saved.value.c_str(), 1);
        else
            ::unsetenv(name);
    }

    std::filesystem::path m_root;
    Saved m_savedConfig;
    Saved m_savedData;
};
