// printf-style formatting with the desktop platform's rules, which differ from the C library's on Linux:
// in a wide format "%s" takes a wide string and "%S" a narrow one; in a narrow format the reverse. "%c"/"%C" follow
// the same rule. "%I64d"/"%I64u"/"%I64x" take 64-bit integers. Narrow text is UTF-8.
#pragma once

#include <cstdarg>
#include <string>

namespace platform {

std::wstring FormatWideV(const wchar_t* format, va_list args);
std::string FormatNarrowV(const char* format, va_list args);
std::wstring FormatWide(const wchar_t* format, ...);
std::string FormatNarrow(const char* format, ...);

// UTF-8 <-> wide (UTF-32 on Linux). Invalid UTF-8 bytes become U+FFFD; nothing is ever truncated.
std::wstring Utf8ToWide(const std::string& text);
std::wstring Utf8ToWide(const char* text, std::size_t length);
std::string WideToUtf8(const std::wstring& text);
std::string WideToUtf8(const wchar_t* text, std::size_t length);
// Appends one code point below 0x110000 in UTF-8, whatever it is (a lone surrogate too).
void AppendUtf8(std::string& out, char32_t cp);

// UTF-16 code units of a wide text, for the places that hash, count or order by UTF-16 units.
std::u16string WideToUtf16(const std::wstring& text);
std::wstring Utf16ToWide(const std::u16string& text);

}  // namespace platform
