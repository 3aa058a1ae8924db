// The settings and language documents as they lie on disk (config.xml, lang.xml, the friend-list group states):
// read with every combination of enciphered values and hexadecimal keys, looked up by the program's keys, saved and
// read back. A document the reader accepts and the writer writes must read back; nothing may crash or trip a
// sanitizer, however deep or broken the file. The nesting guard in front of the reader must never count too few: a
// document it lets through at a small limit may not nest deeper once read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include <sstream>

#include "core/Config.h"
#include "core/DocumentDepth.h"
#include "fuzz/FuzzSupport.h"

namespace {

constexpr int kSmallLimit = 6;

// Element levels below the node; attributes, comments and text are no elements.
int ElementDepth(const boost::property_tree::ptree& node) {
    int deepest = 0;
    for (const auto& [name, child] : node) {
        if (name.rfind("<xml", 0) != 0)
            deepest = std::max(deepest, 1 + ElementDepth(child));
    }
    return deepest;
}

void CheckDepthGuard(const std::string& text) {
    if (!XmlDepthWithin(text, kSmallLimit))
        return;
    boost::property_tree::ptree tree;
    try {
        std::istringstream in(text);
        boost::property_tree::read_xml(in, tree);
    } catch (const std::exception&) {
        return;
    }
    if (ElementDepth(tree) > kSmallLimit)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    CheckDepthGuard(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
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
