// The INI reader as the start-up reads "stage.ini" (the messaging server and the update address it overrides):
// values, section and key lists, numbers, with buffers of every size. What comes back must fit the buffer and be
// terminated where the count says.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/system/PrivateProfile.h"

namespace {

// The buffer holds one guard character past its size, which no read may touch.
void Check(DWORD count, const std::vector<wchar_t>& buffer, DWORD size) {
    if (buffer[size] != L'\x7f')
        std::abort();
    if (size == 0) {
        if (count != 0)
            std::abort();
        return;
    }
    if (count > size - 1 || buffer[count] != L'\0')
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    static const std::wstring path = (vorbel_fuzz::Folder() / "stage.ini").wstring();
    vorbel_fuzz::WriteFile(path, std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    // The first byte is the buffer size, so short buffers are tried as well as the start-up's 512.
    const DWORD bufferSize = data[0] < 200 ? data[0] : 512;
    std::vector<wchar_t> buffer(bufferSize + 1, L'\x7f');
    const struct {
        const wchar_t* section;
        const wchar_t* key;
    } reads[] = {{L"M", L"ip"}, {L"M", L"port"}, {L"VER", L"url"}, {L"m", L"IP"}, {nullptr, nullptr}, {L"M", nullptr}};
    for (const auto& read : reads) {
        const DWORD count =
            GetPrivateProfileStringW(read.section, read.key, L"default", buffer.data(), bufferSize, path.c_str());
        Check(count, buffer, bufferSize);
    }
    GetPrivateProfileIntW(L"M", L"port", -1, path.c_str());
    return 0;
}
