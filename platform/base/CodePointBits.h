// A yes-or-no property of characters read from the Unicode library once for the whole basic plane and kept as bits:
// for questions asked of every character of a text, where the library's own look-up costs more than the answer.
#pragma once

#include <cstdint>

namespace platform {

namespace detail {
// Bits for the basic plane made from the library's map of an integer property (a UProperty), a range of one value at
// a time: a character is set where its range's value passes takes and, when answer is given, answer is true of it.
// Without the map, every range is taken where withoutMap says so. Far cheaper than asking of every character.
const std::uint64_t* BitsByPropertyRanges(int property, bool (*takes)(std::uint32_t value), bool (*answer)(char32_t),
                                          bool withoutMap);
}  // namespace detail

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
