// The HTTP client's readers. The first byte chooses what the rest is:
//  even  a URL, cracked as the transfers crack theirs and with buffers of every size (components must fit the
//        buffers they are given, or come back as pointers into the URL);
//  odd   a whole answer from a loopback server (status line, headers, a body that may be gzip) to a transfer of the
//        request manager: status and header reading, cookies, content length, completeness and gzip inflation.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/TextConversions.h"
#include "fuzz/FuzzSupport.h"
#include "messaging/FCHttpRequest.h"
#include "messaging/FCHttpRequestManager.h"
#include "messaging/HttpRequestHeader.h"
#include "platform/network/WinInet.h"
#include "platform/windows/Application.h"
#include "tests/support/ScriptedHttpServer.h"

namespace {

using vorbel_test::HttpExchange;
using vorbel_test::HttpReply;
using vorbel_test::ScriptedHttpServer;

void CrackUrl(const std::wstring& url, std::size_t bufferSize) {
    HttpRequestHeader header;
    header.m_url = url;
    std::wstring host, path;
    int scheme = 0;
    header.CrackUrl(host, path, scheme);

    // Buffers of the given size, each followed by a guard no component may touch.
    std::vector<wchar_t> buffers[6];
    URL_COMPONENTSW parts{};
    parts.dwStructSize = sizeof parts;
    LPWSTR* fields[] = {&parts.lpszScheme,   &parts.lpszHostName, &parts.lpszUserName,
                        &parts.lpszPassword, &parts.lpszUrlPath,  &parts.lpszExtraInfo};
    DWORD* lengths[] = {&parts.dwSchemeLength,   &parts.dwHostNameLength, &parts.dwUserNameLength,
                        &parts.dwPasswordLength, &parts.dwUrlPathLength,  &parts.dwExtraInfoLength};
    for (int i = 0; i < 6; ++i) {
        buffers[i].assign(bufferSize + 1, L'\x7f');
        *fields[i] = bufferSize ? buffers[i].data() : nullptr;  // size 0: ask for pointers into the URL
        *lengths[i] = bufferSize ? static_cast<DWORD>(bufferSize) : 1;
    }
    const BOOL ok = InternetCrackUrlW(url.c_str(), static_cast<DWORD>(url.size()), 0, &parts);
    for (int i = 0; i < 6; ++i) {
        if (bufferSize && buffers[i][bufferSize] != L'\x7f')
            std::abort();
        if (!ok)
            continue;
        if (bufferSize == 0 && *lengths[i] &&
            (*fields[i] < url.c_str() || *fields[i] + *lengths[i] > url.c_str() + url.size()))
            std::abort();
        if (bufferSize && (*lengths[i] >= bufferSize || buffers[i][*lengths[i]] != L'\0'))
            std::abort();
    }
}

class Manager : public FCHttpRequestManager {
public:
    void OnRequestFinished(FCHttpRequest& request) override {
        const HttpResponseInfo& response = request.GetResponseInfo();
        for (DWORD index = 0; index < 3; ++index)
            response.QueryText(HTTP_QUERY_SET_COOKIE, index);
        response.QueryText(HTTP_QUERY_RAW_HEADERS_CRLF);
        response.QueryText(HTTP_QUERY_STATUS_TEXT);
        response.QueryText(HTTP_QUERY_LOCATION);
        if (request.IsComplete()) {
            std::string body;
            request.TakeBody(body);
            if (body.size() > FCHttpRequest::kMaxBody)
                std::abort();
        }
        finished = true;
    }
    void OnRequestTimeout(FCHttpRequest&) override { finished = true; }
    bool finished = false;
};

void Fetch(const std::string& answer, bool post) {
    ScriptedHttpServer server([&](const HttpExchange&) { return HttpReply{answer}; });
    Manager manager;
    HttpRequestHeader header(post ? 2 : 0);
    header.m_url = L"http://127.0.0.1/pc/getMyinfo.php";
    header.m_serverPort = server.Port();
    header.m_extraHeaders = L"Accept-Encoding: gzip,deflate\r\n";
    header.m_body = post ? "id=01012345678" : "";
    header.m_timeoutMs = 5000;
    manager.AddRequest(header);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!manager.finished && std::chrono::steady_clock::now() < deadline)
        platform::PumpMessage(1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    vorbel_fuzz::Folder();
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] % 2 == 0)
        CrackUrl(Utf8ToWide(rest), data[0] / 2 % 40);
    else
        Fetch(rest, data[0] & 2);
    return 0;
}
