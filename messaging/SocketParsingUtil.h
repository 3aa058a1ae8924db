// The field, text and key functions every line handler shares, and the keys of one connection: the line key that
// shifts every byte of a line after the key exchange, and the web key and token that protect the web requests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CSocketParsingUtil {
public:
    // Wide line text to the bytes to send: UTF-8, then the line key stream. Empty while no line key exists.
    std::string EncodeLine(const std::wstring& text) const;

    // Each byte b becomes (b - key[k]) mod 256, k counting from 0 per written byte with wrap-around; the CR of a
    // CR LF pair that stands before the last two positions is dropped. Empty for an empty key.
    static std::string KeyedEncode(const std::string& bytes, const std::vector<int>& key);
    // The same walk, each result byte written as two upper-case hexadecimal digits.
    static std::string KeyedHex(const std::string& bytes, const std::vector<int>& key);
    // Each byte b becomes (b + key[k]) mod 256; position receives the key position after the last byte.
    static std::string DecodeKeyedBytes(const std::string& bytes, const std::vector<int>& key, std::size_t& position);
    // key[i] = (server[i] + client[i mod client length]) mod 256, one element per server byte, appended to key.
    static void BuildLineKey(const std::vector<int>& server, const std::vector<int>& client, std::vector<int>& key);

    static void Split(std::vector<std::wstring>& fields, const std::wstring& text, const std::wstring& separators);
    static std::wstring Field(const std::vector<std::wstring>& fields, std::size_t n);
    // Everything after the separator before field first: the fields from first on, joined by ":" again, for the
    // last field of a line, whose text may hold ":" itself.
    static std::wstring FieldsFrom(const std::vector<std::wstring>& fields, std::size_t first);
    // One value per pair of characters, each pair read as base 16 (its leading valid digits; 0 when none).
    static void HexToInts(const std::string& text, std::vector<int>& values);
    // The bytes of a hexadecimal text; empty for an odd length or any character that is not a hexadecimal digit.
    static std::string HexToBytesStrict(const std::string& text);
    // One value per character: its code as a signed char.
    static void StringToInts(const std::string& text, std::vector<int>& values);
    static std::wstring StripCrLf(const std::wstring& text);
    // A decimal number the way atoi reads it (white space, a sign, the digits up to the first other character; 0
    // when there are none), held to the int range instead of overflowing.
    static int ReadDecimal(const std::string& text);
    static int ReadDecimal(const std::wstring& text);
    // The server clock as decimal text: (milliseconds of the system's steady clock / 10) - offset.
    static std::wstring ServerTimeText(std::int64_t offset);
    static std::int64_t TickHundredths();
    static std::int64_t EpochMillis();
    static std::wstring ExtractAtSegment(const std::wstring& text);
    // "c_<checksum>@b": the checksum sums the four 7-digit hexadecimal pieces at 0, 8, 16 and 24 of the MD5 text
    // of "a_c".
    static std::wstring MakeMessageId(const std::wstring& a, const std::wstring& b, const std::wstring& c);
    static wchar_t MapLineKind(const std::wstring& text);
    static wchar_t ValidContentLetter(const std::wstring& text);
    static int MapProfileKind(const std::wstring& text);

    const std::wstring& GetTokenText() const { return m_tokenText; }
    const std::vector<int>& GetLineKey() const { return m_lineKey; }
    const std::vector<int>& GetWebKey() const { return m_webKey; }

protected:
    std::wstring m_tokenText;
    std::vector<int> m_lineKey;
    std::vector<int> m_webKey;
};
