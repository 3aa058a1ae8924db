// Where a file whose name comes from outside (a peer, a server, a message, an archive) may be written: the name is
// reduced to a plain base name and placed inside the given folder under a name no existing file has.
#pragma once

#include <functional>
#include <string>

// The full path folder + safe name. The name loses everything up to its last '/' or '\\', its control characters
// and the invisible characters that reorder text; the characters other systems reserve in names (< > : " | ? *)
// become '_', so the file can be copied anywhere; leading dots go, so that no name makes a hidden file; names left
// empty become "file". A name too long
// for the file system is shortened, keeping its extension. When a file (or link) of that name exists, " (1)",
// " (2)" ... go before the extension. The folder gets a trailing '/' when it has no separator at its end. The result
// always lies directly inside the folder. A path for which `taken` is true counts as existing too (a name already
// promised to a file that is not written yet).
std::wstring MakeSafeFileName(const std::wstring& folder, const std::wstring& name,
                              const std::function<bool(const std::wstring&)>& taken = nullptr);

// The name alone, reduced as above (before any counter): what a file of that name from outside is saved as, and so
// what the program shows of it.
std::wstring SafeBaseName(const std::wstring& name);

// Gives a complete file, made under a temporary name in the folder, its final name: the name reduced as above, with
// the counter when a file has it. The name is checked and taken in one atomic step, so a file that another writer
// gave that name meanwhile is never replaced. With `replace` (only for the program's own cache files) the reduced
// name is taken over an existing file, atomically. Returns the final path; empty when the file could not be moved
// (it then stays where it was, for its maker to remove).
std::wstring MoveToSafeFileName(const std::wstring& temporaryPath, const std::wstring& folder, const std::wstring& name,
                                bool replace = false);

// True when the path is the folder (as written, with or without its final separator) followed by one name that is
// neither "." nor "..": an entry directly inside the folder.
bool IsPathInsideFolder(const std::wstring& folder, const std::wstring& path);
