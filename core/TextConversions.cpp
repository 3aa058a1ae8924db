/*
 * Converts between wide text and UTF-8 with one strict decoder and one strict encoder. The public
 * conversions are thin wrappers around these two, so a change to either one reaches the ANSI and
 * the UTF-8 names alike. Both check values with IsScalarValue and return the part converted before
 * a fault, with no sign that the text was cut.
 */
#include "core/TextConversions.h"

namespace {

bool IsScalarValue(char32_t c) {
    return c < 0xD800 || (c > 0xDFFF && c <= 0x10FFFF);
}

// Decodes UTF-8 strictly (no overlong forms, no surrogates) and stops at the first fault or zero byte.
std::wstring DecodeUtf8UntilFault(const std::string& text) {
    std::wstring out;
    out.reserve(text.size());
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        // The lead byte gives the count of continuation bytes, the top bits of the value, and the
        // smallest value that really needs this length.
        unsigned char lead = *p;
        if (lead == 0)
            break;
        int extra;
        char32_t c;
        char32_t minimum;
        if (lead < 0x80) {
            out.push_back(static_cast<wchar_t>(lead));
            ++p;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1, c = lead & 0x1F, minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2, c = lead & 0x0F, minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3, c = lead & 0x07, minimum = 0x10000;
        } else {
            break;
        }
        // The whole sequence must fit: a lead with two extra bytes needs at least three bytes
        // left, so p[i] below never reads past the end.
        if (end - p <= extra)
            break;
        bool ok = true;
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
            c = (c << 6) | (p[i] & 0x3F);
        }
        // The minimum rejects overlong forms: C0 80 would decode to 0, which is below 0x80.
        if (!ok || c < minimum || !IsScalarValue(c))
            break;
        // One wide character per code point, which relies on the 32-bit wchar_t of Linux for
        // values above 0xFFFF.
        out.push_back(static_cast<wchar_t>(c));
        p += extra + 1;
    }
    return out;
}

std::string EncodeUtf8UntilFault(const std::wstring& text) {
    std::string out;
    out.reserve(text.size());
    for (wchar_t w : text) {
        auto c = static_cast<char32_t>(w);
        if (c == 0 || !IsScalarValue(c))
            break;
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            // 0xE9 becomes C3 A9: the upper bits go into the lead byte, the low six into the
            // continuation byte.
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

}  // namespace

std::string WideToAnsi(const std::wstring& text) {
    return EncodeUtf8UntilFault(text);
}
std::wstring AnsiToWide(const std::string& text) {
    return DecodeUtf8UntilFault(text);
}
std::string WideToUtf8(const std::wstring& text) {
    return EncodeUtf8UntilFault(text);
}
std::wstring Utf8ToWide(const std::string& text) {
    return DecodeUtf8UntilFault(text);
}
// Not a plain copy, although both forms are UTF-8: the trip through wide text cuts the result at
// the first fault or zero byte.
std::string Utf8ToAnsi(const std::string& text) {
    return WideToAnsi(Utf8ToWide(text));
}
std::string AnsiToUtf8(const std::string& text) {
    return WideToUtf8(AnsiToWide(text));
}

void AppendHexByte(std::string& out, unsigned char byte) {
    static const char digits[] = "0123456789ABCDEF";
    out.push_back(digits[byte >> 4]);
    out.push_back(digits[byte & 0x0F]);
}
