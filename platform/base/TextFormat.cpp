/*
 * Formats text in the manner of printf and converts between UTF-8, UTF-16 and wide text that holds
 * one code point per character. Both formatters run one core, which walks the format, takes each
 * argument in turn and appends to a wide string. Numbers and pointers go through the C library one
 * conversion at a time, while characters and strings are padded and cut here. The narrow formatter
 * decodes its format and narrow arguments from UTF-8 on the way in and encodes the finished text
 * on the way out. The converters put U+FFFD in place of input they reject instead of failing, and
 * no state is kept between calls.
 */
#include "platform/base/TextFormat.h"

#include <cstdint>
#include <cstdio>
#include <cwchar>

namespace platform {

// Writes one to four bytes by the size of the code point: U+20AC takes the three-byte branch and
// gives E2 82 AC. The value is not checked here, so a caller must keep out surrogates and values
// past U+10FFFF, as WideToUtf8 does before it calls.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

namespace {

// One conversion of a format: the flags/width/precision text and the letter, with the length modifiers.
struct Spec {
    std::string flags;  // flags, width and precision as printf text ("-08.3")
    // A '*' leaves no digits in flags; FormatCore takes the number from the arguments instead.
    bool starWidth = false;
    bool starPrecision = false;
    // One 'h' is kShort and two are kHalf; one 'l' is kLong and two are kLongLong.
    enum { kNone, kHalf, kLong, kLongLong, kSize, kIntMax, kPtrDiff, kLongDouble, kShort } length = kNone;
    char letter = 0;
};

// Reads one conversion and leaves p just past its letter, so the caller goes on from there. The
// spec must be fresh, because flags is appended to. For "-08.3lf" the flags become "-08.3", the
// length kLong and the letter 'f'.
template <typename Ch>
bool ParseSpec(const Ch*& p, Spec& spec) {
    // p points just after '%'.
    while (*p == '-' || *p == '+' || *p == ' ' || *p == '#' || *p == '0') {
        spec.flags += static_cast<char>(*p++);
    }
    if (*p == '*') {
        spec.starWidth = true;
        ++p;
    } else {
        while (*p >= '0' && *p <= '9') spec.flags += static_cast<char>(*p++);
    }
    if (*p == '.') {
        spec.flags += '.';
        ++p;
        if (*p == '*') {
            spec.starPrecision = true;
            ++p;
        } else {
            while (*p >= '0' && *p <= '9') spec.flags += static_cast<char>(*p++);
        }
    }
    // Modifiers are read one at a time until something else is met, so a doubled letter is
    // recognised by the length its first half has already set.
    for (;;) {
        if (*p == 'h') {
            spec.length = (spec.length == Spec::kShort) ? Spec::kHalf : Spec::kShort;
            ++p;
        } else if (*p == 'l') {
            spec.length = (spec.length == Spec::kLong) ? Spec::kLongLong : Spec::kLong;
            ++p;
        } else if (*p == 'L') {
            spec.length = Spec::kLongDouble;
            ++p;
        } else if (*p == 'z') {
            spec.length = Spec::kSize;
            ++p;
        } else if (*p == 'j') {
            spec.length = Spec::kIntMax;
            ++p;
        } else if (*p == 't') {
            spec.length = Spec::kPtrDiff;
            ++p;
        } else if (*p == 'I' && p[1] == '6' && p[2] == '4') {
            // The tests stop at the first character that differs, so the look ahead to p[1] and
            // p[2] does not run past the end of the format.
            spec.length = Spec::kLongLong;
            p += 3;
        } else if (*p == 'I' && p[1] == '3' && p[2] == '2') {
            spec.length = Spec::kNone;
            p += 3;
        } else if (*p == 'I') {
            spec.length = Spec::kSize;
            ++p;
        } else {
            break;
        }
    }
    // The format ended before a conversion letter. p stays on the terminator.
    if (*p == 0) return false;
    spec.letter = static_cast<char>(*p++);
    return true;
}

// The format is a plain pointer: va_start on a reference parameter is undefined behaviour.
std::string PrintfOne(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    va_list copy;
    va_copy(copy, args);
    // The first call only measures. It works on a copy because vsnprintf uses up the list it is
    // given, and the second call needs the arguments from the start.
    int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    std::string out;
    if (n > 0) {
        // One extra character makes room for the terminator vsnprintf writes; the resize after the
        // call takes it off again. An error (negative n) or an empty result skips this and gives
        // an empty string.
        out.resize(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(out.data(), out.size(), fmt, args);
        out.resize(static_cast<std::size_t>(n));
    }
    va_end(args);
    return out;
}

// Pads or cuts a text the way %s does with the given flags (width and precision counted in characters).
std::wstring PadText(std::wstring text, const Spec& spec, int width, int precision) {
    // Cutting comes before padding, so width applies to what is left: "%-6.3s" with "abcdef" gives
    // "abc" and three spaces. A precision of -1 means no limit.
    if (precision >= 0 && static_cast<std::size_t>(precision) < text.size()) text.resize(precision);
    // The sign is tested before the cast, since a negative width would turn into a huge unsigned
    // one and ask for an enormous pad.
    if (width > 0 && static_cast<std::size_t>(width) > text.size()) {
        std::wstring pad(width - text.size(), L' ');
        bool left = spec.flags.find('-') != std::string::npos;
        text = left ? text + pad : pad + text;
    }
    return text;
}

// Formats into wide text; the narrow formatter converts its result afterwards, so both share these rules.
template <typename Ch>
std::wstring FormatCore(const Ch* format, va_list args, bool wideFormat) {
    std::wstring out;
    // A null format gives empty text, and no argument is read.
    if (!format) return out;
    const Ch* p = format;
    while (*p) {
        if (*p != '%') {
            if (wideFormat) {
                out += static_cast<wchar_t>(*p++);
            } else {
                // Copy a run of narrow text, decoding UTF-8.
                const Ch* start = p;
                while (*p && *p != '%') ++p;
                // A '%' byte is never part of a multi-byte UTF-8 sequence, so ending the run there
                // cannot split a character.
                out += Utf8ToWide(reinterpret_cast<const char*>(start), static_cast<std::size_t>(p - start));
            }
            continue;
        }
        ++p;
        if (*p == '%') {
            out += L'%';
            ++p;
            continue;
        }
        Spec spec;
        // An unfinished conversion at the end is dropped and the text made so far is returned:
        // "50%" gives "50".
        if (!ParseSpec(p, spec)) break;
        int width = -1;
        int precision = -1;
        // Arguments must be taken in printf's order: width, then precision, then the value.
        // Another order would misread every argument that follows.
        if (spec.starWidth) width = va_arg(args, int);
        if (spec.starPrecision) precision = va_arg(args, int);
        std::string numFlags = spec.flags;
        // Rebuild the flags with explicit star values so printf sees plain numbers.
        if (spec.starWidth || spec.starPrecision) {
            std::string rebuilt;
            std::size_t i = 0;
            while (i < spec.flags.size() && std::string("-+ #0").find(spec.flags[i]) != std::string::npos) {
                rebuilt += spec.flags[i++];
            }
            if (spec.starWidth) {
                // printf takes a negative star width as left alignment, so -6 is written into the
                // rebuilt flags as "-6".
                if (width < 0) {
                    rebuilt += '-';
                    width = -width;
                }
                rebuilt += std::to_string(width);
            }
            std::string rest = spec.flags.substr(i);
            if (spec.starPrecision) {
                if (precision >= 0) rebuilt += "." + std::to_string(precision);
            }
            rebuilt += rest;
            numFlags = rebuilt;
        } else {
            // Read width and precision from the text for %s padding.
            std::size_t i = 0;
            while (i < spec.flags.size() && std::string("-+ #0").find(spec.flags[i]) != std::string::npos) ++i;
            // The flag characters are already skipped, so a leading '0' is not taken for the
            // width: "-08.3" leaves i at 2 and the dot at 3, giving width 8 and precision 3.
            std::size_t dot = spec.flags.find('.', i);
            std::string w = spec.flags.substr(i, dot == std::string::npos ? std::string::npos : dot - i);
            if (!w.empty()) width = std::stoi(w);
            if (dot != std::string::npos) {
                std::string pr = spec.flags.substr(dot + 1);
                // A dot with no digits means precision 0, which cuts a string to nothing, unlike
                // no dot at all, which leaves it whole.
                precision = pr.empty() ? 0 : std::stoi(pr);
            }
        }
        char letter = spec.letter;
        switch (letter) {
            case 'd':
            case 'i': {
                long long v;
                if (spec.length == Spec::kLongLong || spec.length == Spec::kIntMax)
                    v = va_arg(args, long long);
                else if (spec.length == Spec::kLong || spec.length == Spec::kSize || spec.length == Spec::kPtrDiff)
                    v = va_arg(args, long);
                else
                    v = va_arg(args, int);
                // A short reaches a variadic function as an int, so the value is narrowed again
                // here: 65537 with "%hd" prints 1.
                if (spec.length == Spec::kShort) v = static_cast<short>(v);
                if (spec.length == Spec::kHalf) v = static_cast<signed char>(v);
                // Whatever size was read, the value is now a long long, so one length serves all:
                // "%08d" with 42 is printed through "%08lld" as 00000042.
                out += Utf8ToWide(PrintfOne(("%" + numFlags + "lld").c_str(), v));
                break;
            }
            case 'u':
            case 'x':
            case 'X':
            case 'o': {
                unsigned long long v;
                if (spec.length == Spec::kLongLong || spec.length == Spec::kIntMax)
                    v = va_arg(args, unsigned long long);
                else if (spec.length == Spec::kLong || spec.length == Spec::kSize || spec.length == Spec::kPtrDiff)
                    v = va_arg(args, unsigned long);
                else
                    v = va_arg(args, unsigned int);
                // Same narrowing as for signed values, without sign: 300 with "%hhu" prints 44.
                if (spec.length == Spec::kShort) v = static_cast<unsigned short>(v);
                if (spec.length == Spec::kHalf) v = static_cast<unsigned char>(v);
                out += Utf8ToWide(PrintfOne(("%" + numFlags + "ll" + letter).c_str(), v));
                break;
            }
            case 'f':
            case 'F':
            case 'e':
            case 'E':
            case 'g':
            case 'G':
            case 'a':
            case 'A': {
                // Only 'L' changes the type read. A float is passed as a double, so the other
                // lengths make no difference.
                if (spec.length == Spec::kLongDouble) {
                    long double v = va_arg(args, long double);
                    out += Utf8ToWide(PrintfOne(("%" + numFlags + "L" + letter).c_str(), v));
                } else {
                    double v = va_arg(args, double);
                    out += Utf8ToWide(PrintfOne(("%" + numFlags + letter).c_str(), v));
                }
                break;
            }
            case 'p': {
                void* v = va_arg(args, void*);
                out += Utf8ToWide(PrintfOne(("%" + numFlags + "p").c_str(), v));
                break;
            }
            case 'c':
            case 'C': {
                // Wide format: %c wide character, %C narrow; narrow format the reverse. "hc"/"lc" force a kind.
                bool wideChar = (letter == 'c') == wideFormat;
                if (spec.length == Spec::kShort) wideChar = false;
                if (spec.length == Spec::kLong) wideChar = true;
                // Both kinds are read as int, the type a char is promoted to when passed as a
                // variadic argument.
                int v = va_arg(args, int);
                std::wstring ch;
                if (wideChar)
                    ch = std::wstring(1, static_cast<wchar_t>(v));
                else
                    ch = Utf8ToWide(std::string(1, static_cast<char>(v)));
                // The precision is passed as -1 because it does not apply to a single character.
                out += PadText(ch, spec, width, -1);
                break;
            }
            case 's':
            case 'S': {
                // The same swap as for %c: "%s" takes wide text in a wide format and UTF-8 in a
                // narrow one, and "%S" the other kind. An argument of the wrong kind would be read
                // with the wrong character size.
                bool wideText = (letter == 's') == wideFormat;
                if (spec.length == Spec::kShort) wideText = false;
                if (spec.length == Spec::kLong) wideText = true;
                std::wstring text;
                if (wideText) {
                    const wchar_t* s = va_arg(args, const wchar_t*);
                    text = s ? std::wstring(s) : std::wstring(L"(null)");
                } else {
                    const char* s = va_arg(args, const char*);
                    text = s ? Utf8ToWide(std::string(s)) : std::wstring(L"(null)");
                }
                out += PadText(text, spec, width, precision);
                break;
            }
            // The pointer is taken so that later arguments stay in step, but nothing is stored
            // through it.
            case 'n':
                (void)va_arg(args, int*);
                break;
            default:
                // An unknown letter is shown after a '%' without its flags, and takes no value
                // from the arguments: "%5y" gives "%y".
                out += L'%';
                out += static_cast<wchar_t>(letter);
                break;
        }
    }
    return out;
}

}  // namespace

std::wstring FormatWideV(const wchar_t* format, va_list args) {
    // The core consumes a copy, so the caller's list stays where it was and is still the caller's
    // to end.
    va_list copy;
    va_copy(copy, args);
    std::wstring result = FormatCore(format, copy, true);
    va_end(copy);
    return result;
}

std::string FormatNarrowV(const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    // Going through wide text makes width and precision count characters, not bytes: "%5s" with a
    // two-byte "é" gets four spaces. Bytes that are not valid UTF-8 come out as an encoded U+FFFD.
    std::wstring result = FormatCore(format, copy, false);
    va_end(copy);
    return WideToUtf8(result);
}

std::wstring FormatWide(const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    std::wstring r = FormatWideV(format, args);
    va_end(args);
    return r;
}

std::string FormatNarrow(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string r = FormatNarrowV(format, args);
    va_end(args);
    return r;
}

std::wstring Utf8ToWide(const char* text, std::size_t length) {
    std::wstring out;
    // Each character uses at least one byte, so length is enough room for the result.
    out.reserve(length);
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    std::size_t i = 0;
    while (i < length) {
        unsigned char c = s[i];
        if (c < 0x80) {
            out += static_cast<wchar_t>(c);
            ++i;
            continue;
        }
        int extra;
        char32_t cp;
        // The lead byte tells how many continuation bytes follow and holds the top bits of the
        // value. A continuation byte on its own, or a byte from F8 up, matches none of these
        // patterns and becomes U+FFFD.
        if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            out += L'\xFFFD';
            ++i;
            continue;
        }
        // i + extra is the index of the sequence's last byte, so a sequence cut off by the end of
        // the text is rejected before anything past it is read.
        bool ok = i + static_cast<std::size_t>(extra) < length;
        if (ok) {
            for (int k = 1; k <= extra; ++k) {
                unsigned char cc = s[i + k];
                if ((cc & 0xC0) != 0x80) {
                    ok = false;
                    break;
                }
                cp = (cp << 6) | (cc & 0x3F);
            }
        }
        // Overlong forms, surrogates and values past U+10FFFF are not valid UTF-8.
        if (ok) {
            // Indexed by extra: the smallest value that needs that many continuation bytes. C0 80
            // decodes to 0, below 0x80, and is refused.
            static const char32_t minimum[] = {0, 0x80, 0x800, 0x10000};
            if (cp < minimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) ok = false;
        }
        if (!ok) {
            // Only the lead byte is skipped, so a good character after it is not lost: E2 41 gives
            // U+FFFD and then 'A'. A bad sequence may therefore give several U+FFFD, one for each
            // byte.
            out += L'\xFFFD';
            ++i;
            continue;
        }
        // The whole code point goes into one wchar_t, which must be wide enough to hold values up
        // to U+10FFFF.
        out += static_cast<wchar_t>(cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

std::wstring Utf8ToWide(const std::string& text) { return Utf8ToWide(text.data(), text.size()); }

std::string WideToUtf8(const wchar_t* text, std::size_t length) {
    std::string out;
    // This is only a starting size; characters past ASCII take two to four bytes and the string
    // grows as needed.
    out.reserve(length);
    for (std::size_t i = 0; i < length; ++i) {
        // The step through an unsigned type makes a negative wchar_t a large value, which the
        // range check below then catches.
        auto cp = static_cast<char32_t>(static_cast<std::uint32_t>(text[i]));
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
        AppendUtf8(out, cp);
    }
    return out;
}

std::string WideToUtf8(const std::wstring& text) { return WideToUtf8(text.data(), text.size()); }

std::u16string WideToUtf16(const std::wstring& text) {
    std::u16string out;
    out.reserve(text.size());
    for (wchar_t wc : text) {
        auto cp = static_cast<char32_t>(static_cast<std::uint32_t>(wc));
        if (cp >= 0x10000 && cp <= 0x10FFFF) {
            // The 20 bits left after the subtraction are split in two halves of ten: U+1F600
            // leaves 0xF600, which gives D83D and DE00.
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else if (cp > 0x10FFFF) {
            out += u'\xFFFD';
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

std::wstring Utf16ToWide(const std::u16string& text) {
    std::wstring out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        // A high surrogate counts only with a low one right after it; the bounds test comes first
        // so that the last unit does not look past the end.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            // The reverse of the split in WideToUtf16: D83D DE00 gives 0x10000 + 0xF400 + 0x200,
            // which is U+1F600.
            char32_t cp = 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            out += static_cast<wchar_t>(cp);
            // Steps over the low surrogate just used, which would otherwise be read again as an
            // unpaired one.
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            // An unpaired surrogate is replaced alone; the unit after it is still read in its own
            // turn.
            out += L'\xFFFD';
        } else {
            out += static_cast<wchar_t>(c);
        }
    }
    return out;
}

}  // namespace platform
