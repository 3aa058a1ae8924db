/*
 * Prepares the download of a link's preview picture and looks after its temporary file.
 * MakeThumbnailRequest checks the address and fills the request with its limits, SaveThumbnailFile
 * stores received bytes under a unique name, and DeleteThumbnailFiles later finds those files by
 * the suffix both share.
 */
#include "chat/LinkThumbnail.h"

#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "core/Digests.h"
#include "core/ServiceHosts.h"
#include "core/TextConversions.h"
#include "core/VorbelApp.h"
#include "messaging/HttpRequestHeader.h"
#include "platform/network/WinInet.h"

namespace {

const wchar_t kThumbSuffix[] = L".VorbelThumb";

struct UrlParts {
    INTERNET_SCHEME scheme = INTERNET_SCHEME_UNKNOWN;
    std::wstring host;
    int port = 0;
};

bool CrackWebUrl(const CString& url, UrlParts* parts) {
    if (url.IsEmpty())
        return false;
    // A host cannot be longer than its URL, so this buffer fits any host and its terminating zero.
    std::vector<wchar_t> host(static_cast<std::size_t>(url.GetLength()) + 2, L'\0');
    URL_COMPONENTSW c{};
    c.dwStructSize = sizeof c;
    c.lpszHostName = host.data();
    c.dwHostNameLength = static_cast<DWORD>(host.size());
    if (!InternetCrackUrlW(url.GetString(), static_cast<DWORD>(url.GetLength()), 0, &c))
        return false;
    parts->scheme = c.nScheme;
    parts->host = host.data();
    parts->port = c.nPort;
    return true;
}

std::filesystem::path TempFolder() {
    return std::filesystem::path(WideToUtf8(theApp.m_strTempFolder.GetString()));
}

}  // namespace

bool MakeThumbnailRequest(const CString& url, int serial, HttpRequestHeader* header) {
    UrlParts parts;
    if (!CrackWebUrl(url, &parts) || parts.host.empty())
        return false;
    if (parts.scheme != INTERNET_SCHEME_HTTP && parts.scheme != INTERNET_SCHEME_HTTPS)
        return false;
    // Refuses spaces, control characters and DEL anywhere in the address. The header is written
    // only after every check, so a refusal leaves the caller's header as it was.
    for (wchar_t c : std::wstring(url.GetString())) {
        if (c <= L' ' || c == 0x7F)
            return false;
    }
    *header = HttpRequestHeader(0);
    header->m_url = url.GetString();
    header->m_serverPort = parts.port;
    header->m_userValue = serial;
    header->m_timeoutMs = kThumbnailTimeoutMs;
    header->m_guardAddresses = true;
    header->m_trustedHosts = ServiceTrustedHosts();
    header->m_maxBodyBytes = kMaxThumbnailBytes;
    return true;
}

std::wstring ServiceTrustedHosts() {
    const ServiceHosts& hosts = GetServiceHosts();
    // The result has one host per line. location goes in as it stands, while the others are URLs,
    // reduced to their host and left out if they have none.
    std::wstring lines = Utf8ToWide(hosts.location);
    for (const CString* web : {&hosts.download, &hosts.bridge, &hosts.stickerWeb, &hosts.map}) {
        UrlParts parts;
        if (CrackWebUrl(*web, &parts) && !parts.host.empty())
            lines += L"\n" + parts.host;
    }
    return lines;
}

CString SaveThumbnailFile(const std::string& bytes) {
    if (theApp.m_strTempFolder.IsEmpty())
        return CString();
    // The folder string must end with a separator, as none is added here.
    const CString path = theApp.m_strTempFolder + MakeUniqueFileName(kThumbSuffix);
    const std::filesystem::path file(WideToUtf8(path.GetString()));
    bool written = false;
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        if (out) {
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            // Closing flushes the buffer, so a full disk may show only now; the result is
            // therefore read after it.
            out.close();
            written = !out.fail();
        }
    }
    if (!written) {
        std::error_code error;
        // Removes what a failed write left behind; the empty result tells the caller there is no
        // file.
        std::filesystem::remove(file, error);
        return CString();
    }
    return path;
}

void DeleteThumbnailFiles() {
    if (theApp.m_strTempFolder.IsEmpty())
        return;
    std::error_code error;
    // Matches are collected first, so the folder does not change while it is being walked. If the
    // walk stops on an error, the files found so far are still removed.
    std::vector<std::filesystem::path> files;
    for (std::filesystem::directory_iterator it(TempFolder(), error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        const std::string suffix = WideToUtf8(kThumbSuffix);
        if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            files.push_back(it->path());
    }
    for (const std::filesystem::path& file : files) {
        std::error_code ignored;
        // symlink_status does not follow links: a link is removed itself and its target stays.
        // Directories are left alone even if their name has the suffix, and a file that cannot be
        // removed is skipped.
        if (!std::filesystem::is_directory(std::filesystem::symlink_status(file, ignored)))
            std::filesystem::remove(file, ignored);
    }
}
