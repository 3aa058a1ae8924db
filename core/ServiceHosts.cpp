#include "core/ServiceHosts.h"

#include "core/TextConversions.h"
#include "platform/system/PrivateProfile.h"

namespace {

ServiceHosts& Hosts() {
    static ServiceHosts hosts;
    return hosts;
}

// The value of the key, or empty; at most 511 characters, like the other override entries.
CString ReadHost(const CString& file, LPCWSTR key) {
    wchar_t value[512];
    if (::GetPrivateProfileStringW(L"HOST", key, L"", value, 512, file) == 0)
        return CString();
    CString text(value);
    // "http://h:1/" and "http://h:1" name the same host; the paths are appended with their own '/'.
    while (!text.IsEmpty() && text[text.GetLength() - 1] == L'/')
        text.Truncate(text.GetLength() - 1);
    return text;
}

}  // namespace

const ServiceHosts& GetServiceHosts() {
    return Hosts();
}

void LoadServiceHosts(const CString& stageFile) {
    ServiceHosts hosts;
    if (CString v = ReadHost(stageFile, L"location"); !v.IsEmpty())
        hosts.location = WideToAnsi(v.str());
    for (auto [key, field] : {std::pair{L"download", &hosts.download}, std::pair{L"bridge", &hosts.bridge},
                              std::pair{L"stickerweb", &hosts.stickerWeb}, std::pair{L"map", &hosts.map}}) {
        if (CString v = ReadHost(stageFile, key); !v.IsEmpty())
            *field = v;
    }
    Hosts() = hosts;
}
