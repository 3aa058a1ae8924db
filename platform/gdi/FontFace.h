// Inside the platform layer only: whether a font the toolkit chose or fell back on is a real face. Where no installed
// face will draw a script, the toolkit hands back a stand-in that draws every character as a box; it is valid, but it
// has no family, and asking it for one ends the program. Such a font counts as "no face found": the letters are then
// left to the toolkit, which draws them as it draws letters it has no face for.
#pragma once

#include <QRawFont>

namespace platform::detail {

// True when the font is valid, is a face of a real font file and has a family; only then may its family, style and
// tables be read.
bool IsFace(const QRawFont& font);

}  // namespace platform::detail
