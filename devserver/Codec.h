// Byte-level helpers of the service: digests, hexadecimal and percent texts, gzip, random bytes, and the two
// ciphers the client expects (the per-line key stream and the password-keyed web replies).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace devserver {

std::string Md5Hex(const std::string& bytes);     // 32 upper-case hexadecimal digits
std::string HexEncode(const std::string& bytes);  // upper-case, no separators
// The bytes of a hexadecimal text; false for an odd length or a character that is not a hexadecimal digit.
bool HexDecode(const std::string& text, std::string& bytes);
std::string UrlEncode(const std::string& bytes);  // as the client decodes it: letters, digits and "@./_-" stay
std::string UrlDecode(const std::string& text);   // "+" is a space
std::string JsonString(const std::string& text);  // a quoted JSON string: '"', '\\' and control characters escaped
std::string Gzip(const std::string& bytes);
std::string RandomBytes(std::size_t count);

// The line key of a connection: key[i] = (server[i] + authText[i mod 32]) mod 256.
std::vector<int> BuildLineKey(const std::string& serverBytes, const std::string& authText);
// A web reply body as the client decodes it: the hexadecimal text of (plain[i] - digest[i mod 16]) mod 256, where
// digest is the password's MD5 (the 16 bytes behind the auth text).
std::string EncipherWebReply(const std::string& plain, const std::string& authText);

// Whether a display name can travel inside the lines that carry it where it is not the last field (the sender of a
// message, the members of a room): no ':' or ',' and no line break.
bool IsLineSafeName(const std::string& name);

// The value of one field of a form body ("a=1&b=2"), percent-decoded; empty when absent.
std::string FormValue(const std::string& body, const std::string& name);

}  // namespace devserver
