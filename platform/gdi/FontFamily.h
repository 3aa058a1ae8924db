// Which installed font draws a face the program names.
#pragma once

#include <string>

namespace platform {

// The family this system draws a face with: the font a substitution names ("굴림" is drawn with a Korean font this
// system has), or the nearest one it has; the face itself without a running application.
std::wstring FontFamilyInUse(const std::wstring& face);

}  // namespace platform
