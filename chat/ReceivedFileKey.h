// Whether a file key that arrived in a message may be asked for on the file server. The key travels inside the
// request line and names a file in the server's store, so a key that could end the line early, add a field to it
// or reach into another folder is never sent.
#pragma once

#include <string>

// The longest key a message may name; the program's own keys are about 30 characters.
inline constexpr std::size_t kMaxReceivedFileKeyLength = 128;

// False for an empty or over-long key and for one holding a control character, a path separator ('/', '\\') or a
// field separator of the request line or the transfer text (':', '|').
bool IsUsableFileKey(const std::wstring& key);
