// The description of one HTTP request that a caller fills in and hands to the request manager, which copies it.
#pragma once

#include <string>

#include "platform/base/Win32Types.h"

class HttpRequestHeader {
public:
    // verbCode: 1 and 2 send POST, 3 DELETE, anything else GET (callers use 0 for GET).
    explicit HttpRequestHeader(int verbCode = 0);

    const wchar_t* GetVerbText() const;
    // Splits the URL into host, path (its query included) and scheme (INTERNET_SCHEME_*); false when it is no URL.
    bool CrackUrl(std::wstring& host, std::wstring& path, int& scheme) const;

    std::string m_body;  // sent only when not empty
    int m_verbCode;
    std::wstring m_url;
    int m_serverPort = 80;  // the URL's own port is not used
    int m_startOffset = 0;  // when not 0, "Range: bytes=<offset>-" is added
    std::wstring m_userAgent = L"Vorbel/PC";
    std::wstring m_extraHeaders;      // lines each ending in CR LF
    DWORD m_openFlags = 0x84000000u;  // always reload, never write to a cache
    int m_timeoutMs = 0;              // 0: no time-out
    int m_userValue = 0;              // the caller's own value, readable again in the finished request
    // For a request made because of what someone else sent: only http and https, only public addresses or the
    // trusted hosts (names, one per line), no redirect, no proxy.
    bool m_guardAddresses = false;
    std::wstring m_trustedHosts;
    std::size_t m_maxBodyBytes = 0;  // 0: the request's general cap; a larger body fails the transfer
    std::wstring m_proxyHost;         // empty: the environment's proxy settings
    int m_proxyPort = 80;
    std::wstring m_proxyUserName;
    std::wstring m_proxyPassword;
};
