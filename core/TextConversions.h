// The one set of conversions between wide text, "ANSI" text and UTF-8 that the rest of the program uses.
// "ANSI" is the locale's narrow encoding, which on Linux is UTF-8, so the ANSI and UTF-8 forms are the same bytes.
// A conversion stops at the first character it cannot convert (a malformed or cut-short UTF-8 sequence, a wide
// value that is no Unicode scalar) and at an embedded zero: the result is what came before it.
#pragma once

#include <string>

std::string WideToAnsi(const std::wstring& text);
std::wstring AnsiToWide(const std::string& text);
std::string WideToUtf8(const std::wstring& text);
std::wstring Utf8ToWide(const std::string& text);
std::string Utf8ToAnsi(const std::string& text);
std::string AnsiToUtf8(const std::string& text);

// Appends the byte as two upper-case hexadecimal digits.
void AppendHexByte(std::string& out, unsigned char byte);
