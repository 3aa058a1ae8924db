/*
 * Turns bytes and text into MD5, hexadecimal and CRC forms. The MD5 functions build on one
 * another: MakeUniqueFileName calls Md5HexWide, which converts the text and calls Md5Hex. The font
 * key stands apart, with a CRC table built once on first use.
 */
#include "core/Digests.h"

// Must come before md5.h, which refuses to compile without it and puts MD5 in the Weak namespace.
#define CRYPTOPP_ENABLE_NAMESPACE_WEAK 1
#include <crypto++/filters.h>
#include <crypto++/hex.h>
#include <crypto++/md5.h>

#include <array>
#include <atomic>
#include <sstream>

#include "core/TextConversions.h"
#include "platform/base/TextFormat.h"
#include "platform/windows/WinUser.h"

std::string Md5Hex(const std::string& bytes) {
    std::string out;
    CryptoPP::Weak::MD5 md5;
    // With true as its second argument the source pumps all its input inside the constructor, so
    // out is complete on the next line. Each filter owns and deletes the one attached to it.
    CryptoPP::StringSource source(
        bytes, true,
        new CryptoPP::HashFilter(md5, new CryptoPP::HexEncoder(new CryptoPP::StringSink(out), true /*uppercase*/)));
    return out;
}

std::wstring Md5HexWide(const std::wstring& text) {
    return AnsiToWide(Md5Hex(WideToAnsi(text)));
}

std::string HexEncode(const std::string& bytes) {
    std::string out;
    CryptoPP::StringSource source(bytes, true, new CryptoPP::HexEncoder(new CryptoPP::StringSink(out), true));
    return out;
}

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

namespace {

// Each entry is one byte value pushed through eight shifts of the reflected CRC-32. For i = 128,
// seven shifts bring it to 1 and the eighth yields 0xEDB88320.
std::array<UINT, 256> MakeCrcTable() {
    std::array<UINT, 256> table{};
    for (UINT i = 0; i < 256; ++i) {
        UINT c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}

}  // namespace

UINT MakeFontInfoKey(LPCWSTR face, const int& s1, const int& s2, const int& s3, const int& s4, const int& s5) {
    static const std::array<UINT, 256> table = MakeCrcTable();
    UINT crc = 0xFFFFFFFFu;
    // The key was defined over UTF-16 code units, low byte first, so faces outside the BMP hash as surrogate pairs.
    std::u16string units = platform::WideToUtf16(face ? std::wstring(face) : std::wstring());
    for (char16_t unit : units) {
        const unsigned char bytes[2] = {static_cast<unsigned char>(unit & 0xFF), static_cast<unsigned char>(unit >> 8)};
        for (unsigned char b : bytes)
            crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
    }
    // Unsigned arithmetic, so negative or large styles wrap instead of overflowing. With s1 = 12,
    // s2 = 1 and the rest 0 the sum is 56, and 112 is added to the CRC.
    UINT sum = 4u * static_cast<UINT>(s1) + 8u * static_cast<UINT>(s2) + static_cast<UINT>(s3) +
               2u * static_cast<UINT>(s4) + 16u * static_cast<UINT>(s5);
    return crc + 2u * sum;
}

CString MakeUniqueFileName(const CString& suffix) {
    // The tick count alone repeats within a millisecond; the call counter keeps every name of a run apart.
    static std::atomic<unsigned long long> calls{0};
    std::wostringstream seed;
    // The underscore keeps the two numbers apart: "1_23" and "12_3" would otherwise be the same
    // seed.
    seed << calls.fetch_add(1) << L"_" << GetTickCount();
    return CString(Md5HexWide(seed.str())) + suffix;
}
