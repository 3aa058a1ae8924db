// What the fuzz targets share: a private folder for the files a target writes (removed when the run ends), so a
// target never reads or changes the user's settings and data, whole-file writes into it, and GDI+ started once.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "platform/gdiplus/Gdiplus.h"

namespace vorbel_fuzz {

// Made on first use under $TMPDIR (or /tmp); XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME and XDG_RUNTIME_DIR
// point into it from then on.
inline const std::filesystem::path& Folder() {
    // Never destroyed: the clean-up at exit runs after the destructors of statics made later than it was registered.
    static const std::filesystem::path& folder = *new std::filesystem::path([] {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/vorbel-fuzz-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            std::abort();
        const std::filesystem::path root = pattern;
        for (const char* name : {"config", "data", "cache", "runtime"})
            std::filesystem::create_directories(root / name);
        std::filesystem::permissions(root / "runtime", std::filesystem::perms::owner_all);
        ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", (root / "runtime").c_str(), 1);
        // The loopback servers of the targets are reached directly; any other address (a redirect the input names)
        // goes to a proxy on a closed local port, so nothing ever leaves the machine.
        for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"})
            ::setenv(name, "http://127.0.0.1:9", 1);
        ::setenv("no_proxy", "127.0.0.1", 1);
        ::setenv("NO_PROXY", "127.0.0.1", 1);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(Folder(), ignored);
        });
        return root;
    }());
    return folder;
}

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// GDI+ for the targets that decode or draw pictures, started on the first call.
inline void StartGdiplus() {
    static const ULONG_PTR token = [] {
        ULONG_PTR t = 0;
        Gdiplus::GdiplusStartupInput input;
        Gdiplus::GdiplusStartup(&t, &input, nullptr);
        return t;
    }();
    (void)token;
}

}  // namespace vorbel_fuzz
