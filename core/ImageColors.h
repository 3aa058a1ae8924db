// Colours taken from pictures and chosen against them: the average colour that tints the skin after a picture, and
// the black or white that reads on a colour.
#pragma once

#include "platform/gdiplus/Gdiplus.h"
#include "platform/base/String.h"

// The opaque average of the red, green and blue of every pixel of the picture in the file; the default colour when
// the picture has no pixels (or cannot be read).
Gdiplus::ARGB GetAverageImageColor(const CString& path, const Gdiplus::Color& defaultColor);
// Opaque white when (R + G + B) / 3 of the colour is below the threshold, else opaque black.
Gdiplus::ARGB GetContrastTextColor(int threshold, const Gdiplus::Color& color);
