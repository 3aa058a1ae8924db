// Starting another program and replacing a program's folder as a whole: what an update needs of the system.
#pragma once

#include <string>
#include <vector>

namespace platform {

// Starts the program file with the arguments as they stand (an argument list, never a shell line), detached from
// this process so it outlives it, in the program's own folder. False when it could not be started.
bool StartProgram(const std::wstring& program, const std::vector<std::wstring>& arguments);

// Exchanges two folders of one file system in one step: each path names the other's contents afterwards, and no
// moment exists where either path is missing. False (nothing changed) when the system or file system cannot.
bool ExchangeFolders(const std::wstring& first, const std::wstring& second);

// Whether this user may replace the folder: it is this user's own, and it and the folder holding it are writable.
bool CanReplaceFolder(const std::wstring& folder);

}  // namespace platform
