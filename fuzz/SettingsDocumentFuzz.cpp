// The settings and language documents as they lie on disk (config.xml, lang.xml, the friend-list group states):
// read with every combination of enciphered values and hexadecimal keys, looked up by the program's keys, saved and
// read back. A document the reader accepts and the writer writes must read back; nothing may crash or trip a
// sanitizer, however deep or broken the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/Config.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    static const std::filesystem::path path = vorbel_fuzz::Folder() / "config.xml";
    static const std::filesystem::path broken = vorbel_fuzz::Folder() / "config.xml.broken";
    std::filesystem::remove(broken);
    vorbel_fuzz::WriteFile(path, std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    const bool enciphered = data[0] & 1, hexKeys = data[0] & 2;
    {
        CConfig document;
        document.Load(path.wstring().c_str(), enciphered, hexKeys);
        if (std::filesystem::exists(broken))
            return 0;  // refused and kept aside, as it should be
        for (const wchar_t* key : {L"lang.loginview.id_sample", L"lang.mainview.title", L"ServerListInfo",
                                   L"RecentSkin", L"SkinColor", L"last_login_pwd", L"a", L"a.b.c", L"root", L""})
            document.GetValue(key, data[0] & 4 ? L"" : L"fallback");
        if (!(data[0] & 8))
            return 0;
        document.SetValue(L"ServerListInfo", L"1:KR,WEB,127.0.0.1,23080:|");
        document.Save();
    }
    CConfig again;
    again.Load(path.wstring().c_str(), enciphered, hexKeys);
    if (std::filesystem::exists(broken))
        std::abort();  // what was written cannot be read back: the user's settings would be lost
    return 0;
}
