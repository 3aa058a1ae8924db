// Where a file whose name comes from outside (a peer, a server, a message, an archive) may be written: the name is
// reduced to a plain base name and placed inside the given folder under a name no existing file has.
#pragma once

#include <string>

// The full path folder + safe name. The name loses everything up to its last '/' or '\\', its control characters
// and the invisible characters that reorder text; "." and ".." and names left empty become "file". A name too long
// for the file system is shortened, keeping its extension. When a file of that name exists, " (1)", " (2)" ...
// go before the extension. The folder gets a trailing '/' when it has no separator at its end.
std::wstring MakeSafeFileName(const std::wstring& folder, const std::wstring& name);
