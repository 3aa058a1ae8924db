// What kind of data a local file holds, told from the freedesktop MIME database. Used to decide whether a file that
// came from outside may be handed to the desktop at all.
#pragma once

#include <string>
#include <vector>

// The MIME type name of the file's bytes (its name is not looked at): "image/png", "application/x-executable",
// "text/plain", "application/x-zerosize" for an empty file, "application/octet-stream" when nothing matches or the
// file cannot be read.
std::wstring MimeTypeByContent(const std::wstring& path);
// The MIME type name its name alone suggests (what a desktop picks a handler by); "application/octet-stream" when
// the name says nothing.
std::wstring MimeTypeByName(const std::wstring& path);
// The type itself (its alias resolved to the canonical name) followed by every type it derives from, nearest first,
// as the MIME database records them ("image/x-eps" is a kind of "application/postscript"). An unknown name comes
// back alone.
std::vector<std::wstring> MimeTypeWithAncestors(const std::wstring& mimeType);
