// The emoticons document as it lies in the install folder: parsed, then loaded into the emoticon set (pictures,
// code tables, registration with the bubble lists) and looked up by every code and index it produced. Nothing may
// crash or trip a sanitizer, and the set must agree with the parse: one emoticon per English code, and every code
// that stands in the set finds an emoticon that has that code.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <QImage>

#include "core/VorbelApp.h"
#include "fuzz/FuzzSupport.h"
#include "stickers/EmoticonMngr.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path document = vorbel_fuzz::Folder() / "emoticons.xml";
    static const bool prepared = [] {
        // One picture that items named "@drawable/a" find; the others are missing.
        const std::filesystem::path pictures = vorbel_fuzz::Folder() / "Emoticon";
        std::filesystem::create_directories(pictures);
        QImage picture(4, 4, QImage::Format_ARGB32);
        picture.fill(0xFF808080);
        picture.save(QString::fromStdString((pictures / "a.png").string()));
        theApp.m_strEmoticonFolder = (pictures.wstring() + L"/").c_str();
        return true;
    }();
    (void)prepared;

    const std::string text(reinterpret_cast<const char*>(data), size);
    CEmoticonMngr::Document parsed;
    const bool readable = CEmoticonMngr::ParseDocument(text, parsed);

    vorbel_fuzz::WriteFile(document, text);
    CEmoticonMngr& set = *CEmoticonMngr::GetInstance();
    const int result = set.Load(document.wstring().c_str());
    if (result != (readable ? 1 : 0) || set.GetCount() != (readable ? int(parsed.codes[0].size()) : 0))
        std::abort();
    for (int index = -1; index <= set.GetCount(); ++index) {
        set.GetEmoticonBitmap(index);
        set.GetEmoticonPath(index);
        for (int language = 0; language < CEmoticonMngr::kLanguageCount; ++language) {
            const std::wstring code = set.GetEmoticonText(index, language);
            if (code.empty())
                continue;
            const int found = set.FindEmoticonIndex(code);
            bool holds = false;
            for (int other = 0; other < CEmoticonMngr::kLanguageCount; ++other)
                holds = holds || set.GetEmoticonText(found, other) == code;
            if (!holds)
                std::abort();
        }
    }
    set.Clear();
    return 0;
}
