// Where a file whose name comes from outside (a peer, a server, a message, an archive) may be written: the name is
// reduced to a plain base name and placed inside the given folder under a name no existing file has.
#pragma once

#include <functional>
#include <string>

// The full path folder + safe name. The name loses everything up to its last '/' or '\\', its control characters
// and the invisible characters that reorder text; the characters other systems reserve in names (< > : " | ? *)
// become '_', so the file can be copied anywhere; "." and ".." and names left empty become "file". A name too long
// for the file system is shortened, keeping its extension. When a file (or link) of that name exists, " (1)",
// " (2)" ... go before the extension. The folder gets a trailing '/' when it has no separator at its end. The result
// always lies directly inside the folder. A path for which `taken` is true counts as existing too (a name already
// promised to a file that is not written yet).
std::wstring MakeSafeFileName(const std::wstring& folder, const std::wstring& name,
                              const std::function<bool(const std::wstring&)>& taken = nullptr);

// True when the path is the folder (as written, with or without its final separator) followed by one name that is
// neither "." nor "..": an entry directly inside the folder.
bool IsPathInsideFolder(const std::wstring& folder, const std::wstring& path);
