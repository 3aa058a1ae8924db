/*
 * Detects and replaces the characters that would break a protocol line, one character for one, so
 * a name keeps its length.
 */
#include "messaging/LineNames.h"

bool HasLineSeparator(std::wstring_view name) {
    return name.find_first_of(L":,\r\n") != std::wstring_view::npos;
}

std::wstring LineSafeName(std::wstring_view name) {
    std::wstring safe(name);
    for (wchar_t& ch : safe) {
        if (ch == L':')
            ch = L'\uFF1A';
        else if (ch == L',')
            ch = L'\uFF0C';
        else if (ch == L'\r' || ch == L'\n')
            ch = L' ';
    }
    return safe;
}
