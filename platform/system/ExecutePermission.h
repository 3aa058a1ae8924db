// Whether a file may be executed, and taking that right away. Files that came from outside are never made or left
// executable.
#pragma once

#include <string>

// True when anyone may execute the file (any of the three execute bits), also through a link.
bool HasExecutePermission(const std::wstring& path);
// Clears the three execute bits of a regular file (never through a link); true when none is left set.
bool RemoveExecutePermission(const std::wstring& path);
