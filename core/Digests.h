// Digests and hexadecimal texts whose exact bytes other code stores, sends or compares: the MD5 text is the login
// authenticator and names the per-user folder; the font key indexes the bubble list's font cache.
#pragma once

#include <string>

#include "platform/base/String.h"

// 32 upper-case hexadecimal digits of the MD5 of the bytes.
std::string Md5Hex(const std::string& bytes);
// Md5Hex of the text's ANSI form, widened.
std::wstring Md5HexWide(const std::wstring& text);
// Two upper-case hexadecimal digits per byte, no separators.
std::string HexEncode(const std::string& bytes);
// The value of one hexadecimal digit of either case, or -1 for any other character.
int HexDigitValue(char c);
// CRC-32 register (no final inversion) over the face name's UTF-16LE bytes plus a weighted sum of the style values.
UINT MakeFontInfoKey(LPCWSTR face, const int& s1, const int& s2, const int& s3, const int& s4, const int& s5);
// A fresh file name: 32 upper-case hexadecimal digits, then the suffix. No two calls of one run give the same name.
CString MakeUniqueFileName(const CString& suffix);
