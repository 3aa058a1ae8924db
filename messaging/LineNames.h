// Display names inside protocol lines. A name travels in fields that are not the last of their line (the sender of
// a group message, the members of a room, the login line), and the lines have no escaping, so a name that holds a
// field or list separator would shift every field after it and lose the line.
#pragma once

#include <string>
#include <string_view>

// Whether the name holds ':' or ',' (the line's field and member separators) or a line break.
bool HasLineSeparator(std::wstring_view name);

// The name as it can go into a line: ':' and ',' become their full-width forms, which read the same, and a line break
// becomes a blank.
std::wstring LineSafeName(std::wstring_view name);
