/*
 * Converts between the text of a line, its keyed bytes, hexadecimal text and separate fields, and
 * supplies the clock values and message ids built on them. Encoding subtracts a repeating key and
 * decoding adds it, so one undoes the other except for the carriage returns dropped on the way
 * out. Apart from EncodeLine, which reads the connection's line key, the functions here depend
 * only on their arguments or a clock.
 */
#include "messaging/SocketParsingUtil.h"

#include <chrono>
#include <cstdlib>

#include "core/Digests.h"
#include "core/TextConversions.h"

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// The % operator keeps the sign of its left side, so -1 would stay -1; adding 256 before the
// second % gives 255.
int Mod256(int value) {
    return ((value % 256) + 256) % 256;
}

// Walks a line the way the key stream is applied on sending, calling put with each keyed byte.
template <typename Put>
void KeyedWalk(const std::string& bytes, const std::vector<int>& key, Put put) {
    // Moves on only when a byte is written. A dropped CR uses up no key element, so the receiver,
    // who never sees it, stays in step. The key must not be empty, which both callers check first.
    std::size_t k = 0;
    const std::size_t n = bytes.size();
    // With "a\r\nb\r\n" (six bytes) the CR at 1 is dropped, as 1 + 2 < 6, and the CR at 4 is kept,
    // as 4 + 2 is not.
    for (std::size_t i = 0; i < n; ++i) {
        // Only the terminating CR LF keeps its CR, so a line break inside a value can never end the line early.
        if (bytes[i] == '\r' && i + 2 < n && bytes[i + 1] == '\n')
            continue;
        // The narrowing cast does the wrap-around: 0x41 under key 0x50 is -15, stored as 0xF1.
        put(static_cast<char>(static_cast<unsigned char>(bytes[i]) - key[k]));
        if (++k == key.size())
            k = 0;
    }
}

}  // namespace

std::string CSocketParsingUtil::EncodeLine(const std::wstring& text) const {
    return KeyedEncode(WideToUtf8(text), m_lineKey);
}

std::string CSocketParsingUtil::KeyedEncode(const std::string& bytes, const std::vector<int>& key) {
    std::string out;
    if (key.empty())
        return out;
    out.reserve(bytes.size());
    KeyedWalk(bytes, key, [&](char c) { out.push_back(c); });
    return out;
}

std::string CSocketParsingUtil::KeyedHex(const std::string& bytes, const std::vector<int>& key) {
    std::string out;
    if (key.empty())
        return out;
    out.reserve(bytes.size() * 2);
    KeyedWalk(bytes, key, [&](char c) {
        // Unsigned, so that the shift gives an index from 0 to 15; a negative char would index
        // before the digit table.
        auto b = static_cast<unsigned char>(c);
        out.push_back(kHexDigits[b >> 4]);
        out.push_back(kHexDigits[b & 0x0F]);
    });
    return out;
}

// An empty key returns the input unchanged, whereas the encoders return nothing. Five bytes under
// a three-element key leave position at 2, the element the next byte would use.
std::string CSocketParsingUtil::DecodeKeyedBytes(const std::string& bytes, const std::vector<int>& key,
                                                 std::size_t& position) {
    position = 0;
    if (key.empty())
        return bytes;
    std::string out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        out.push_back(static_cast<char>(Mod256(static_cast<unsigned char>(c) + key[position])));
        position = (position + 1) % key.size();
    }
    return out;
}

// Elements are appended, so key must come in empty to hold just this result. Server 200 and client
// 100 give 300, stored as 44; an empty client list counts as zeros.
void CSocketParsingUtil::BuildLineKey(const std::vector<int>& server, const std::vector<int>& client,
                                      std::vector<int>& key) {
    for (std::size_t i = 0; i < server.size(); ++i) {
        int c = client.empty() ? 0 : client[i % client.size()];
        key.push_back(Mod256(server[i] + c));
    }
}

// Each character of separators splits on its own. Empty pieces are kept, so field numbers stay
// fixed: "a::b" gives "a", "" and "b", and an empty text gives one empty field. The text must not
// be an element of fields, which is cleared first.
void CSocketParsingUtil::Split(std::vector<std::wstring>& fields, const std::wstring& text,
                               const std::wstring& separators) {
    fields.clear();
    std::size_t start = 0;
    for (;;) {
        std::size_t end = text.find_first_of(separators, start);
        if (end == std::wstring::npos) {
            fields.push_back(text.substr(start));
            return;
        }
        fields.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

// An index past the end reads as empty, which lets the line handlers ask for optional fields
// without checking the count.
std::wstring CSocketParsingUtil::Field(const std::vector<std::wstring>& fields, std::size_t n) {
    return n < fields.size() ? fields[n] : std::wstring();
}

std::wstring CSocketParsingUtil::FieldsFrom(const std::vector<std::wstring>& fields, std::size_t first) {
    std::wstring text = Field(fields, first);
    for (std::size_t i = first + 1; i < fields.size(); ++i)
        text += L":" + fields[i];
    return text;
}

// Lenient, unlike HexToBytesStrict: "4G" gives 4, "G4" gives 0, and an odd last character is
// ignored. Values are appended.
void CSocketParsingUtil::HexToInts(const std::string& text, std::vector<int>& values) {
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
        int high = HexDigitValue(text[i]);
        int low = HexDigitValue(text[i + 1]);
        if (high < 0) {
            values.push_back(0);
        } else if (low < 0) {
            values.push_back(high);
        } else {
            values.push_back(high * 16 + low);
        }
    }
}

// One bad digit voids the whole result, so an empty return can mean either empty or malformed
// text.
std::string CSocketParsingUtil::HexToBytesStrict(const std::string& text) {
    if (text.size() % 2 != 0)
        return std::string();
    std::string out;
    out.reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        int high = HexDigitValue(text[i]);
        int low = HexDigitValue(text[i + 1]);
        if (high < 0 || low < 0)
            return std::string();
        out.push_back(static_cast<char>(high * 16 + low));
    }
    return out;
}

// The explicit signed char makes byte 0xE9 come out as -23 whatever the compiler's plain char is;
// Mod256 brings such values back into range.
void CSocketParsingUtil::StringToInts(const std::string& text, std::vector<int>& values) {
    for (char c : text)
        values.push_back(static_cast<signed char>(c));
}

// Follows the same rule as KeyedWalk: the LF stays, and a CR LF that ends the text is kept whole.
std::wstring CSocketParsingUtil::StripCrLf(const std::wstring& text) {
    std::wstring out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'\r' && i + 2 < text.size() && text[i + 1] == L'\n')
            continue;
        out.push_back(text[i]);
    }
    return out;
}

namespace {

template <typename Char>
int ReadDecimalOf(const std::basic_string<Char>& text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    // Held at one above the largest int so that "-2147483648" still comes out exactly. Capping
    // after each digit keeps a long run of digits from overflowing the 64-bit value.
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > 2147483648LL)
            value = 2147483648LL;
    }
    if (negative)
        value = -value;
    // Only the positive side needs this second cap: "2147483648" becomes 2147483647.
    if (value > 2147483647LL)
        value = 2147483647LL;
    return static_cast<int>(value);
}

}  // namespace

int CSocketParsingUtil::ReadDecimal(const std::string& text) {
    return ReadDecimalOf(text);
}

int CSocketParsingUtil::ReadDecimal(const std::wstring& text) {
    return ReadDecimalOf(text);
}

// Counts in units of 10 ms from an arbitrary start, so only differences between values mean
// anything; the offset given to ServerTimeText must be on this scale.
std::int64_t CSocketParsingUtil::TickHundredths() {
    auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
    return ms.count() / 10;
}

std::wstring CSocketParsingUtil::ServerTimeText(std::int64_t offset) {
    return std::to_wstring(TickHundredths() - offset);
}

// Wall-clock time, which can be set back. SearchWebStep casts the cookie's age to unsigned, so a
// negative age becomes huge and leads to a new web login.
std::int64_t CSocketParsingUtil::EpochMillis() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::wstring CSocketParsingUtil::ExtractAtSegment(const std::wstring& text) {
    std::size_t at = text.rfind(L'@');
    if (at == std::wstring::npos)
        return std::wstring();
    std::size_t dot = text.rfind(L'.');
    if (dot == std::wstring::npos || dot < at)
        return text.substr(at + 1);
    return text.substr(at + 1, dot - at - 1);
}

// Any other text, including an empty field, becomes 'O', so callers have just four letters to
// handle.
wchar_t CSocketParsingUtil::MapLineKind(const std::wstring& text) {
    if (text == L"T")
        return L'T';
    if (text == L"E")
        return L'E';
    if (text == L"W")
        return L'W';
    return L'O';
}

// Only the first character is tested; the rest of the text is ignored.
wchar_t CSocketParsingUtil::ValidContentLetter(const std::wstring& text) {
    if (text.empty())
        return 0;
    static const std::wstring kLetters = L"3ACFIMQRSTVW";
    return kLetters.find(text[0]) == std::wstring::npos ? 0 : text[0];
}

int CSocketParsingUtil::MapProfileKind(const std::wstring& text) {
    if (text == L"S")
        return 1;
    if (text == L"N")
        return 2;
    return 0;
}

// The b part is not hashed, so ids that differ only in b share a checksum. Four pieces of at most
// 0xFFFFFFF add up to no more than 1073741820, which fits an unsigned int.
std::wstring CSocketParsingUtil::MakeMessageId(const std::wstring& a, const std::wstring& b, const std::wstring& c) {
    const std::string digest = Md5Hex(AnsiToUtf8(WideToAnsi(a + L"_" + c)));
    unsigned int checksum = 0;
    for (std::size_t pos : {0u, 8u, 16u, 24u}) {
        checksum += static_cast<unsigned int>(std::strtoul(digest.substr(pos, 7).c_str(), nullptr, 16));
    }
    return c + L"_" + std::to_wstring(checksum) + L"@" + b;
}
