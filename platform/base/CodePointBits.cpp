/*
 * Builds a table of 65536 bits by walking the library's property map a range at a time, so that
 * takes runs once per range and answer only on characters of taken ranges.
 */
#include "platform/base/CodePointBits.h"

#include <unicode/uchar.h>
#include <unicode/ucpmap.h>

#include <algorithm>

namespace platform::detail {

const std::uint64_t* BitsByPropertyRanges(int property, bool (*takes)(std::uint32_t value), bool (*answer)(char32_t),
                                          bool withoutMap) {
    // The parentheses zero the 1024 words, so only set bits are written. The array is not freed
    // here.
    auto* made = new std::uint64_t[0x10000 / 64]();
    UErrorCode status = U_ZERO_ERROR;
    const UCPMap* map = u_getIntPropertyMap(static_cast<UProperty>(property), &status);
    const bool mapped = U_SUCCESS(status) && map;
    for (char32_t start = 0; start <= 0xFFFF;) {
        bool taken = withoutMap;
        char32_t end = 0xFFFF;
        if (mapped) {
            std::uint32_t value = 0;
            const UChar32 last =
                ucpmap_getRange(map, static_cast<UChar32>(start), UCPMAP_RANGE_NORMAL, 0, nullptr, nullptr, &value);
            // A range may run past the plane, so its end is cut to 0xFFFF; a negative result also
            // ends the walk.
            end = last < 0 ? 0xFFFF : std::min<char32_t>(static_cast<char32_t>(last), 0xFFFF);
            taken = takes(value);
        }
        if (taken) {
            for (char32_t k = start; k <= end; ++k) {
                if (!answer || answer(k))
                    made[k / 64] |= std::uint64_t(1) << (k % 64);
            }
        }
        start = end + 1;
    }
    return made;
}

}  // namespace platform::detail
