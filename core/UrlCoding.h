// Percent-encoding of form values and its reverse, byte for byte.
#pragma once

#include <string>

// Digits, ASCII letters and "@./_-" pass; every other byte becomes "%" and two lower-case hexadecimal digits.
std::string UrlEncode(const std::string& text);
// "+" becomes a space; "%" with two characters after it becomes the byte they spell; a "%" too near the end stays.
std::string UrlDecode(const std::string& text);
