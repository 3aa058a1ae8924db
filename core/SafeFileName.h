// The one place where a file name that comes from outside (a peer, a server, a message, an archive) becomes the
// name of a local file: reduced to a safe base name and kept inside the folder it is meant for.
#pragma once

#include <string>

// The base name: everything up to the last '/' or '\' goes; control characters (C0, DEL, C1) and the invisible
// direction marks and overrides that disguise names are removed; an empty result, "." and ".." become "file"; a
// name longer than 255 UTF-8 bytes is shortened before its extension.
std::wstring SafeFileName(const std::wstring& name);
// The path of the safe base name in the folder (which ends in '/'); with unique, a file or link already there makes
// the name "stem (1).ext", "stem (2).ext", ... instead, so nothing present is ever overwritten.
std::wstring SafeFilePath(const std::wstring& folder, const std::wstring& name, bool unique = true);
