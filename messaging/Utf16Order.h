// Orders wide texts by their UTF-16 code units, the order the stores keep keys and room ids in. Wide text is UTF-32
// here, and the two orders differ for characters above U+FFFF against those from U+E000 to U+FFFF, so the units are
// produced on the fly and compared one by one.
#pragma once

#include <string>

struct Utf16Less {
    using is_transparent = void;

    bool operator()(const std::wstring& a, const std::wstring& b) const { return Compare(a, b) < 0; }

    // Negative, zero or positive as a sorts before, with or after b.
    static int Compare(const std::wstring& a, const std::wstring& b) {
        std::size_t i = 0, j = 0;
        unsigned pendingA = 0, pendingB = 0;  // the low surrogate still to come of the current character
        for (;;) {
            unsigned ua, ub;
            bool endA = !Next(a, i, pendingA, ua);
            bool endB = !Next(b, j, pendingB, ub);
            if (endA || endB)
                return endA == endB ? 0 : (endA ? -1 : 1);
            if (ua != ub)
                return ua < ub ? -1 : 1;
        }
    }

private:
    static bool Next(const std::wstring& text, std::size_t& index, unsigned& pending, unsigned& unit) {
        if (pending) {
            unit = pending;
            pending = 0;
            return true;
        }
        if (index >= text.size())
            return false;
        auto c = static_cast<unsigned>(text[index++]);
        if (c >= 0x10000 && c <= 0x10FFFF) {
            c -= 0x10000;
            unit = 0xD800 + (c >> 10);
            pending = 0xDC00 + (c & 0x3FF);
        } else {
            unit = c;
        }
        return true;
    }
};
