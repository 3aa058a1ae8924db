// The desktop clipboard's text, for the program's clipboard history.
#pragma once

#include <string>

namespace platform {
// The clipboard's text; empty when it holds none.
std::wstring ClipboardText();
}  // namespace platform
