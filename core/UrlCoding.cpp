#include "core/UrlCoding.h"

#include <cstring>

std::string UrlEncode(const std::string& text) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size() * 3);
    for (char ch : text) {
        auto b = static_cast<unsigned char>(ch);
        bool plain = (b >= '0' && b <= '9') || (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') ||
                     (b != 0 && std::strchr("@./_-", b) != nullptr);
        if (plain) {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(digits[b >> 4]);
            out.push_back(digits[b & 0x0F]);
        }
    }
    return out;
}

namespace {

// Digits are read without checking, as the encoder on the other side was trusted to write them: a character below
// 'A' counts as its distance from '0', any other as its upper-case form's distance from 'A' plus ten.
int DigitValue(char ch) {
    auto c = static_cast<unsigned char>(ch);
    if (c < 'A')
        return c - '0';
    if (c >= 'a' && c <= 'z')
        c = static_cast<unsigned char>(c - 32);
    return c - 55;
}

}  // namespace

std::string UrlDecode(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char ch = text[i];
        if (ch == '+') {
            out.push_back(' ');
        } else if (ch == '%' && i + 2 < text.size()) {
            out.push_back(
                static_cast<char>(static_cast<unsigned char>(DigitValue(text[i + 1]) * 16 + DigitValue(text[i + 2]))));
            i += 2;
        } else {
            out.push_back(ch);
        }
    }
    return out;
}
