// The application's registry profile (HKCU\Software\<company>\<application>\<section>) as a file-backed store:
// $XDG_CONFIG_HOME/<company>/<application>.conf. Every call reads or writes the file itself, so a value written by
// one process is seen by the next read in another. The application object's GetProfileString, WriteProfileString,
// GetProfileInt and WriteProfileInt call these.
#pragma once

#include <string>
#include <vector>

#include "platform/base/Win32Types.h"

namespace platform {

// The company key and the application name of the profile; "Quillfen" and "Vorbel" until set.
void SetProfileName(const std::wstring& company, const std::wstring& application);
// The store's file.
std::wstring GetProfilePath();

std::wstring GetProfileString(const wchar_t* section, const wchar_t* entry, const wchar_t* defaultValue);
// A null value removes the entry; a null entry removes the whole section.
bool WriteProfileString(const wchar_t* section, const wchar_t* entry, const wchar_t* value);
// The entry as a number; the default when it is missing or not a number.
UINT GetProfileInt(const wchar_t* section, const wchar_t* entry, int defaultValue);
bool WriteProfileInt(const wchar_t* section, const wchar_t* entry, int value);
bool GetProfileBinary(const wchar_t* section, const wchar_t* entry, std::vector<BYTE>& data);
bool WriteProfileBinary(const wchar_t* section, const wchar_t* entry, const BYTE* data, UINT size);
// True when the entry exists.
bool HasProfileEntry(const wchar_t* section, const wchar_t* entry);

// The main window's stored placement: normal rectangle, placement flags and show command.
bool LoadWindowPlacement(RECT& normalPosition, int& flags, int& showCmd);
bool StoreWindowPlacement(const RECT& normalPosition, int flags, int showCmd);

}  // namespace platform
