// A yes-or-no property of characters read from the Unicode library once for the whole basic plane and kept as bits:
// for questions asked of every character of a text, where the library's own look-up costs more than the answer.
#pragma once

#include <cstdint>

namespace platform {

// What Answer gives for the character: read from the bits for the basic plane, asked anew beyond it.
template <bool (*Answer)(char32_t)>
bool AnsweredByBits(char32_t c) {
    if (c > 0xFFFF)
        return c <= 0x10FFFF && Answer(c);
    static const std::uint64_t* const bits = [] {
        auto* made = new std::uint64_t[0x10000 / 64]();
        for (char32_t k = 0; k <= 0xFFFF; ++k) {
            if (Answer(k))
                made[k / 64] |= std::uint64_t(1) << (k % 64);
        }
        return made;
    }();
    return (bits[c / 64] >> (c % 64)) & 1;
}

}  // namespace platform
