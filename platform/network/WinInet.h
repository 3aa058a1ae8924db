// The HTTP client functions of the desktop API that the program's web requests are written against, on libcurl.
// Behaviour the callers rely on: bodies are handed over exactly as received (never decompressed, whatever the
// request's Accept-Encoding says), repeated response headers are readable by index, proxies come from the
// environment (http_proxy, https_proxy, no_proxy) unless a proxy is named, and closing a handle from another thread
// makes a call blocked on it (send or read) fail promptly.
#pragma once

#include "platform/base/Win32Constants.h"
#include "platform/base/Win32Types.h"

using HINTERNET = void*;
using INTERNET_PORT = WORD;

enum INTERNET_SCHEME : int {
    INTERNET_SCHEME_UNKNOWN = -1,
    INTERNET_SCHEME_DEFAULT = 0,
    INTERNET_SCHEME_FTP = 1,
    INTERNET_SCHEME_GOPHER = 2,
    INTERNET_SCHEME_HTTP = 3,
    INTERNET_SCHEME_HTTPS = 4,
};

struct URL_COMPONENTSW {
    DWORD dwStructSize;
    LPWSTR lpszScheme;
    DWORD dwSchemeLength;
    INTERNET_SCHEME nScheme;
    LPWSTR lpszHostName;
    DWORD dwHostNameLength;
    INTERNET_PORT nPort;
    LPWSTR lpszUserName;
    DWORD dwUserNameLength;
    LPWSTR lpszPassword;
    DWORD dwPasswordLength;
    LPWSTR lpszUrlPath;
    DWORD dwUrlPathLength;
    LPWSTR lpszExtraInfo;
    DWORD dwExtraInfoLength;
};
using URL_COMPONENTS = URL_COMPONENTSW;
using LPURL_COMPONENTSW = URL_COMPONENTSW*;

#define INTERNET_OPEN_TYPE_PRECONFIG 0
#define INTERNET_OPEN_TYPE_DIRECT 1
#define INTERNET_OPEN_TYPE_PROXY 3

#define INTERNET_SERVICE_HTTP 3
#define INTERNET_DEFAULT_HTTP_PORT 80
#define INTERNET_DEFAULT_HTTPS_PORT 443
#define INTERNET_INVALID_PORT_NUMBER 0

#define INTERNET_FLAG_RELOAD 0x80000000u
#define INTERNET_FLAG_NO_CACHE_WRITE 0x04000000u
#define INTERNET_FLAG_SECURE 0x00800000u
#define INTERNET_FLAG_NO_AUTO_REDIRECT 0x00200000u

// A connection attempt and a silent transfer each end with an error after these many milliseconds (a DWORD; 60000
// and 30000 unless set on the session; 0 is refused), so no request waits forever.
#define INTERNET_OPTION_CONNECT_TIMEOUT 2
#define INTERNET_OPTION_RECEIVE_TIMEOUT 6
// The program's own session option: requests reach only public addresses or trusted hosts (see AddressGuard.h),
// connect only to the addresses that were checked, follow no redirect, use no proxy and speak only http and https.
// The buffer is the trusted host names as wide text, one per line (may be empty); its length is in characters.
#define INTERNET_OPTION_GUARD_ADDRESSES 0x7F01
#define INTERNET_OPTION_PROXY_USERNAME 43
#define INTERNET_OPTION_PROXY_PASSWORD 44

#define HTTP_QUERY_CONTENT_LENGTH 5
#define HTTP_QUERY_STATUS_CODE 19
#define HTTP_QUERY_STATUS_TEXT 20
#define HTTP_QUERY_RAW_HEADERS_CRLF 22
#define HTTP_QUERY_CONTENT_ENCODING 29
#define HTTP_QUERY_LOCATION 33
#define HTTP_QUERY_SET_COOKIE 43
#define HTTP_QUERY_CUSTOM 65535
#define HTTP_QUERY_FLAG_NUMBER 0x20000000u

#ifndef ERROR_INSUFFICIENT_BUFFER
#define ERROR_INSUFFICIENT_BUFFER 122L
#endif
#ifndef ERROR_INVALID_PARAMETER
#define ERROR_INVALID_PARAMETER 87L
#endif
#ifndef ERROR_INTERNET_INVALID_URL
#define ERROR_INTERNET_INVALID_URL 12005L
#endif
#ifndef ERROR_INTERNET_OPERATION_CANCELLED
#define ERROR_INTERNET_OPERATION_CANCELLED 12017L
#endif
#ifndef ERROR_INTERNET_INVALID_OPERATION
#define ERROR_INTERNET_INVALID_OPERATION 12016L
#endif
#ifndef ERROR_INTERNET_NAME_NOT_RESOLVED
#define ERROR_INTERNET_NAME_NOT_RESOLVED 12007L
#endif
#ifndef ERROR_INTERNET_CANNOT_CONNECT
#define ERROR_INTERNET_CANNOT_CONNECT 12029L
#endif
#ifndef ERROR_INTERNET_CONNECTION_ABORTED
#define ERROR_INTERNET_CONNECTION_ABORTED 12030L
#endif
#ifndef ERROR_HTTP_HEADER_NOT_FOUND
#define ERROR_HTTP_HEADER_NOT_FOUND 12150L
#endif

BOOL InternetCrackUrlW(LPCWSTR url, DWORD urlLength, DWORD flags, LPURL_COMPONENTSW components);
HINTERNET InternetOpenW(LPCWSTR agent, DWORD accessType, LPCWSTR proxy, LPCWSTR proxyBypass, DWORD flags);
BOOL InternetSetOptionW(HINTERNET handle, DWORD option, LPVOID buffer, DWORD bufferLength);
HINTERNET InternetConnectW(HINTERNET session, LPCWSTR serverName, INTERNET_PORT serverPort, LPCWSTR userName,
                           LPCWSTR password, DWORD service, DWORD flags, DWORD_PTR context);
HINTERNET HttpOpenRequestW(HINTERNET connection, LPCWSTR verb, LPCWSTR objectName, LPCWSTR version, LPCWSTR referrer,
                           LPCWSTR* acceptTypes, DWORD flags, DWORD_PTR context);
// Sends the request and waits until the final response's headers are in (or the transfer failed or was closed).
// headersLength is in characters; (DWORD)-1 means the headers text is zero-terminated.
BOOL HttpSendRequestW(HINTERNET request, LPCWSTR headers, DWORD headersLength, LPVOID optional, DWORD optionalLength);
// One response header as text (or, with HTTP_QUERY_FLAG_NUMBER, as a DWORD). bufferLength is in bytes; when the
// buffer is too small it receives the size needed and the call fails. index selects among repeated headers and is
// advanced on success.
BOOL HttpQueryInfoW(HINTERNET request, DWORD infoLevel, LPVOID buffer, LPDWORD bufferLength, LPDWORD index);
// Reads body bytes as they arrive. The end of the body is TRUE with 0 bytes read; a broken or closed transfer is
// FALSE.
BOOL InternetReadFile(HINTERNET file, LPVOID buffer, DWORD toRead, LPDWORD read);
// Closing a session or connection also stops every request opened under it.
BOOL InternetCloseHandle(HINTERNET handle);
// The error of the last failed call on this thread (the functions above keep their own, apart from GetLastError).
DWORD InternetGetLastErrorCode();

inline BOOL InternetCrackUrl(LPCWSTR u, DWORD l, DWORD f, LPURL_COMPONENTSW c) {
    return InternetCrackUrlW(u, l, f, c);
}
inline HINTERNET InternetOpen(LPCWSTR a, DWORD t, LPCWSTR p, LPCWSTR b, DWORD f) {
    return InternetOpenW(a, t, p, b, f);
}
inline BOOL InternetSetOption(HINTERNET h, DWORD o, LPVOID b, DWORD l) {
    return InternetSetOptionW(h, o, b, l);
}
inline HINTERNET InternetConnect(HINTERNET s, LPCWSTR n, INTERNET_PORT p, LPCWSTR u, LPCWSTR w, DWORD sv, DWORD f,
                                 DWORD_PTR c) {
    return InternetConnectW(s, n, p, u, w, sv, f, c);
}
inline HINTERNET HttpOpenRequest(HINTERNET c, LPCWSTR v, LPCWSTR o, LPCWSTR ver, LPCWSTR r, LPCWSTR* a, DWORD f,
                                 DWORD_PTR x) {
    return HttpOpenRequestW(c, v, o, ver, r, a, f, x);
}
inline BOOL HttpSendRequest(HINTERNET r, LPCWSTR h, DWORD hl, LPVOID o, DWORD ol) {
    return HttpSendRequestW(r, h, hl, o, ol);
}
inline BOOL HttpQueryInfo(HINTERNET r, DWORD l, LPVOID b, LPDWORD bl, LPDWORD i) {
    return HttpQueryInfoW(r, l, b, bl, i);
}
