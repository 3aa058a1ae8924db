/*
 * Maps the numeric verb code to its HTTP method text and splits the request's URL with WinINet.
 */
#include "messaging/HttpRequestHeader.h"

#include <vector>

#include "platform/network/WinInet.h"

HttpRequestHeader::HttpRequestHeader(int verbCode) : m_verbCode(verbCode) {}

const wchar_t* HttpRequestHeader::GetVerbText() const {
    switch (m_verbCode) {
        case 1:
        case 2:
            return L"POST";
        case 3:
            return L"DELETE";
        default:
            return L"GET";
    }
}

bool HttpRequestHeader::CrackUrl(std::wstring& host, std::wstring& path, int& scheme) const {
    // No component can be longer than the URL itself, so buffers of its length plus a margin hold
    // either part.
    std::vector<wchar_t> hostBuffer(m_url.size() + 8, L'\0');
    std::vector<wchar_t> pathBuffer(m_url.size() + 8, L'\0');
    URL_COMPONENTSW parts{};
    parts.dwStructSize = sizeof parts;
    parts.lpszHostName = hostBuffer.data();
    parts.dwHostNameLength = static_cast<DWORD>(hostBuffer.size());
    parts.lpszUrlPath = pathBuffer.data();
    parts.dwUrlPathLength = static_cast<DWORD>(pathBuffer.size());
    // On failure the caller's host, path and scheme keep their previous values, since they are
    // assigned only after this succeeds.
    if (!InternetCrackUrlW(m_url.c_str(), static_cast<DWORD>(m_url.size()), 0, &parts))
        return false;
    host = hostBuffer.data();
    path = pathBuffer.data();
    scheme = parts.nScheme;
    return true;
}
