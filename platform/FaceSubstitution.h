// Inside the platform layer only: the installed families that stand in for the font faces the program names, so
// GDI fonts and GDI+ fonts resolve a face the same way.
#pragma once

#include <QString>

namespace platform::detail {

// "gulim", "dotum", "굴림", "돋움", "Tahoma" -> NanumGothic; "Arial" -> Liberation Sans; and a few more. Faces
// without a stand-in come back unchanged (trimmed). Case does not matter.
QString SubstituteFace(const QString& face);

}  // namespace platform::detail
