// The colours of the default skin: a light theme with one accent, the program's own blue. Every picture of the
// skin takes its colours from here so that they read as one product.
#pragma once

#include "platform/gdiplus/Types.h"

namespace skin {

using Gdiplus::ARGB;

constexpr ARGB kAccent = 0xFF2C8BBF;         // the program's colour (icon, title text)
constexpr ARGB kAccentHover = 0xFF3A9BD0;    // an accent surface under the pointer
constexpr ARGB kAccentPressed = 0xFF22729E;  // an accent surface held down
constexpr ARGB kAccentTint = 0xFFE4F0F8;     // a light surface under the pointer
constexpr ARGB kAccentTintDeep = 0xFFD0E4F1;
constexpr ARGB kInk = 0xFF38414A;        // primary glyphs
constexpr ARGB kGlyph = 0xFF66727D;      // secondary glyphs
constexpr ARGB kGlyphSoft = 0xFF9AA5AF;  // quiet glyphs
constexpr ARGB kDisabled = 0xFFC3CBD2;   // disabled glyphs and surfaces
constexpr ARGB kOutline = 0xFFA7B2BC;    // the window outline
constexpr ARGB kLine = 0xFFD3DAE0;       // borders of fields and boxes
constexpr ARGB kHairline = 0xFFE3E8EC;   // separators
constexpr ARGB kSurface = 0xFFF3F6F8;    // quiet surfaces (caption, tabs, buttons)
constexpr ARGB kSurfaceDeep = 0xFFE9EEF2;
constexpr ARGB kWhite = 0xFFFFFFFF;
constexpr ARGB kAlert = 0xFFE0594E;  // only for the stop sign

// The colour with its alpha replaced.
constexpr ARGB WithAlpha(ARGB color, unsigned alpha) {
    return (color & 0x00FFFFFFu) | (ARGB(alpha & 0xFF) << 24);
}

// a + (b - a) * t per channel, alpha included.
inline ARGB Mix(ARGB a, ARGB b, float t) {
    ARGB out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        float va = float((a >> shift) & 0xFF);
        float vb = float((b >> shift) & 0xFF);
        out |= ARGB(va + (vb - va) * t + 0.5f) << shift;
    }
    return out;
}

// Faces: the user-interface face and the rounded display face of the logo.
constexpr const wchar_t* kFace = L"NanumGothic";
constexpr const wchar_t* kDisplayFace = L"NanumSquareRound";

}  // namespace skin
