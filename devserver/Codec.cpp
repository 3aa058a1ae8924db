#include "devserver/Codec.h"

#include <cryptopp/filters.h>
#include <cryptopp/gzip.h>
#include <cryptopp/hex.h>
#include <cryptopp/osrng.h>

#define CRYPTOPP_ENABLE_NAMESPACE_WEAK 1
#include <cryptopp/md5.h>

namespace devserver {

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string Md5Hex(const std::string& bytes) {
    CryptoPP::Weak::MD5 md5;
    std::string digest(CryptoPP::Weak::MD5::DIGESTSIZE, '\0');
    md5.CalculateDigest(reinterpret_cast<CryptoPP::byte*>(digest.data()),
                        reinterpret_cast<const CryptoPP::byte*>(bytes.data()), bytes.size());
    return HexEncode(digest);
}

std::string HexEncode(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char b : bytes) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}

bool HexDecode(const std::string& text, std::string& bytes) {
    bytes.clear();
    if (text.size() % 2)
        return false;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        int high = HexValue(text[i]), low = HexValue(text[i + 1]);
        if (high < 0 || low < 0)
            return false;
        bytes.push_back(static_cast<char>(high * 16 + low));
    }
    return true;
}

std::string UrlEncode(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes) {
        bool plain = (b >= '0' && b <= '9') || (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || b == '@' ||
                     b == '.' || b == '/' || b == '_' || b == '-';
        if (plain) {
            out.push_back(static_cast<char>(b));
        } else {
            out.push_back('%');
            out.push_back(digits[b >> 4]);
            out.push_back(digits[b & 15]);
        }
    }
    return out;
}

std::string UrlDecode(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out.push_back(' ');
        } else if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2])));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

std::string Gzip(const std::string& bytes) {
    std::string out;
    CryptoPP::StringSource source(bytes, true, new CryptoPP::Gzip(new CryptoPP::StringSink(out)));
    return out;
}

std::string RandomBytes(std::size_t count) {
    CryptoPP::AutoSeededRandomPool random;
    std::string out(count, '\0');
    random.GenerateBlock(reinterpret_cast<CryptoPP::byte*>(out.data()), out.size());
    return out;
}

std::vector<int> BuildLineKey(const std::string& serverBytes, const std::string& authText) {
    std::vector<int> key;
    for (std::size_t i = 0; i < serverBytes.size(); ++i) {
        // The client takes each character of the auth text as a signed char.
        int client = authText.empty() ? 0 : static_cast<signed char>(authText[i % authText.size()]);
        key.push_back(((static_cast<unsigned char>(serverBytes[i]) + client) % 256 + 256) % 256);
    }
    return key;
}

std::string EncipherWebReply(const std::string& plain, const std::string& authText) {
    std::string digest;
    if (!HexDecode(authText, digest) || digest.empty())
        return std::string();
    std::string out;
    out.reserve(plain.size());
    for (std::size_t i = 0; i < plain.size(); ++i) {
        out.push_back(static_cast<char>(static_cast<unsigned char>(plain[i]) -
                                        static_cast<unsigned char>(digest[i % digest.size()])));
    }
    return HexEncode(out);
}

std::string FormValue(const std::string& body, const std::string& name) {
    std::size_t pos = 0;
    while (pos <= body.size()) {
        std::size_t end = body.find('&', pos);
        if (end == std::string::npos)
            end = body.size();
        std::string pair = body.substr(pos, end - pos);
        std::size_t eq = pair.find('=');
        if (eq != std::string::npos && pair.substr(0, eq) == name)
            return UrlDecode(pair.substr(eq + 1));
        pos = end + 1;
    }
    return std::string();
}

std::string JsonString(const std::string& text) {
    static const char digits[] = "0123456789abcdef";
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            out += "\\u00";
            out += digits[(c >> 4) & 15];
            out += digits[c & 15];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

bool IsLineSafeName(const std::string& name) {
    return name.find_first_of(":,\r\n") == std::string::npos;
}

}  // namespace devserver
