/*
 * Admits keys of 1 to 128 characters and rejects at the first forbidden one; Unicode line and
 * paragraph separators count too.
 */
#include "chat/ReceivedFileKey.h"

bool IsUsableFileKey(const std::wstring& key) {
    if (key.empty() || key.size() > kMaxReceivedFileKeyLength)
        return false;
    for (const wchar_t c : key) {
        const bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
        if (control || c == L'/' || c == L'\\' || c == L':' || c == L'|')
            return false;
    }
    return true;
}
