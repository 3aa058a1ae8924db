// Where the build lays out the install folder the program reads at run time.
#pragma once

#include <string>

inline std::string InstallPath(const std::string& relative) {
    return std::string(VORBEL_INSTALL_ROOT) + relative;
}

inline std::wstring WideAscii(const std::string& ascii) {
    return std::wstring(ascii.begin(), ascii.end());
}
