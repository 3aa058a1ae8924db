#include "stickers/EmoticonMngr.h"

#include <fstream>
#include <sstream>

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include "bubbles/VorbelListCtrl.h"
#include "core/DocumentDepth.h"
#include "core/TextConversions.h"
#include "core/VorbelApp.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/system/Files.h"

namespace {

// The document lists a few dozen pictures and codes; anything larger is not an emoticons document.
constexpr std::streamoff kMaxDocumentBytes = 4 * 1024 * 1024;
// "@drawable/" before every picture name; that many characters go, whatever they are.
constexpr std::size_t kDrawablePrefixLength = 10;

const char* const kCodeListNames[CEmoticonMngr::kLanguageCount] = {"emoticon_text_en", "emoticon_text_ko",
                                                                   "emoticon_text_ja"};

// The UTF-16 code units of one wide character: one, or a surrogate pair above the basic plane.
int Utf16Units(wchar_t c, char16_t units[2]) {
    const auto value = static_cast<std::uint32_t>(c);
    if (value < 0x10000 || value > 0x10FFFF) {
        // Values beyond Unicode cannot come from the UTF-8 reader; they sort after every real unit.
        units[0] = static_cast<char16_t>(value > 0xFFFF ? 0xFFFF : value);
        return value > 0x10FFFF ? 2 : 1;
    }
    const std::uint32_t offset = value - 0x10000;
    units[0] = static_cast<char16_t>(0xD800 + (offset >> 10));
    units[1] = static_cast<char16_t>(0xDC00 + (offset & 0x3FF));
    return 2;
}

std::wstring ErrorText(const std::string& what) {
    std::wstring text = Utf8ToWide(what);
    return text.empty() ? L"unreadable" : text;
}

bool ReadFileText(LPCWSTR path, std::string& text, std::wstring& error) {
    std::ifstream in(WideToAnsi(path), std::ios::binary);
    if (!in) {
        error = L"the file cannot be opened";
        return false;
    }
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0 || size > kMaxDocumentBytes) {
        error = L"the file is too large";
        return false;
    }
    in.seekg(0);
    text.resize(static_cast<std::size_t>(size));
    if (size > 0 && !in.read(text.data(), size)) {
        error = L"the file cannot be read";
        return false;
    }
    return true;
}

}  // namespace

bool EmoticonCodeLess::operator()(const std::wstring& a, const std::wstring& b) const {
    // Compares as UTF-16 would: a character above the basic plane is a pair of surrogates (0xD800-0xDFFF), which
    // sort below the basic plane's characters from 0xE000 up, unlike the code points themselves.
    std::size_t i = 0;
    for (; i < a.size() && i < b.size(); ++i) {
        if (a[i] == b[i])
            continue;
        char16_t ua[2] = {}, ub[2] = {};
        const int na = Utf16Units(a[i], ua), nb = Utf16Units(b[i], ub);
        if (ua[0] != ub[0])
            return ua[0] < ub[0];
        if (na != nb)
            return na < nb;  // a lone surrogate or a value beyond Unicode: never in text read from UTF-8
        if (ua[1] != ub[1])
            return ua[1] < ub[1];
        return a[i] < b[i];
    }
    return a.size() < b.size();  // a prefix sorts first
}

CEmoticonMngr* CEmoticonMngr::GetInstance() {
    static CEmoticonMngr instance;
    return &instance;
}

// Clear has deleted the pictures by now (it runs before the picture library stops); only storage is left.
CEmoticonMngr::~CEmoticonMngr() = default;

std::vector<std::wstring> CEmoticonMngr::SplitCodes(const std::wstring& text) {
    std::vector<std::wstring> codes;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t bar = text.find(L'|', start);
        if (bar == std::wstring::npos)
            bar = text.size();
        if (bar > start)
            codes.push_back(text.substr(start, bar - start));
        start = bar + 1;
    }
    return codes;
}

bool CEmoticonMngr::ParseDocument(const std::string& xml, Document& out, std::wstring* error) {
    namespace pt = boost::property_tree;
    out = Document();
    std::wstring problem;
    pt::ptree tree;
    if (!XmlDepthWithin(xml)) {
        problem = L"the document nests too deeply";
    } else {
        try {
            std::istringstream in(xml);
            pt::read_xml(in, tree);
        } catch (const pt::xml_parser_error& e) {
            problem = L"not XML: " + ErrorText(e.message()) + L" at line " + std::to_wstring(e.line());
        } catch (const std::exception& e) {
            problem = L"not XML: " + ErrorText(e.what());
        }
    }
    const pt::ptree* resources = nullptr;
    const pt::ptree* pictures = nullptr;
    if (problem.empty()) {
        resources = tree.get_child_optional("resources").get_ptr();
        if (!resources)
            problem = L"no \"resources\" element";
        else if (!(pictures = resources->get_child_optional("array").get_ptr()))
            problem = L"no \"array\" element in \"resources\"";
    }
    if (!problem.empty()) {
        if (error)
            *error = problem;
        return false;
    }

    for (const auto& [name, child] : *pictures) {
        if (name != "item")
            continue;
        const std::wstring text = Utf8ToWide(child.data());
        out.pictureNames.push_back(text.size() > kDrawablePrefixLength ? text.substr(kDrawablePrefixLength)
                                                                       : std::wstring());
    }
    const std::string* lists[kLanguageCount] = {};
    for (const auto& [name, child] : *resources) {
        if (name != "string")
            continue;
        const auto attribute = child.get_optional<std::string>("<xmlattr>.name");
        if (!attribute)
            continue;
        for (int language = 0; language < kLanguageCount; ++language) {
            if (*attribute == kCodeListNames[language])
                lists[language] = &child.data();  // the last one counts
        }
    }
    for (int language = 0; language < kLanguageCount; ++language) {
        if (lists[language])
            out.codes[language] = SplitCodes(Utf8ToWide(*lists[language]));
    }
    if (error)
        error->clear();
    return true;
}

int CEmoticonMngr::Load(LPCWSTR path) {
    Clear();
    m_strLoadError.clear();
    if (!path || !::PathFileExistsW(path)) {
        m_strLoadError = L"no emoticons document";
        return 0;
    }
    std::string xml;
    Document document;
    if (!ReadFileText(path, xml, m_strLoadError) || !ParseDocument(xml, document, &m_strLoadError)) {
        // Start-up goes on with no emoticons: codes in messages stay text and the picker shows an empty grid. The
        // program keeps no log; GetLoadError tells why.
        return 0;
    }

    // The English list decides how many emoticons there are. An emoticon without an item has no picture (and no
    // path); one whose Korean or Japanese list ends early has no code in that language.
    const std::wstring folder = theApp.m_strEmoticonFolder.GetString();
    const std::size_t count = document.codes[kEnglish].size();
    for (std::size_t j = 0; j < count; ++j) {
        const int index = static_cast<int>(j);
        tagEmoticonImage picture;
        if (j < document.pictureNames.size())
            picture.path = folder + document.pictureNames[j] + L".png";
        m_images.emplace(index, std::move(picture));
        for (int language = 0; language < kLanguageCount; ++language) {
            if (j < document.codes[language].size())
                m_texts[language].insert(EmoticonTextEntry{document.codes[language][j], index});
        }
        const std::wstring picturePath = GetEmoticonPath(index);
        for (int language = 0; language < kLanguageCount; ++language) {
            const std::wstring code = GetEmoticonText(index, language);
            if (!code.empty())
                CVorbelListCtrl::RegisterEmoticon(CString(code.c_str()), CString(picturePath.c_str()));
        }
    }
    return 1;
}

void CEmoticonMngr::Clear() {
    for (EmoticonTextTable& table : m_texts)
        table.clear();
    std::lock_guard<std::mutex> hold(m_pictureLock);
    for (auto& [index, picture] : m_images) {
        delete picture.bitmap;
        delete picture.image;
    }
    m_images.clear();
    // The bubble lists' shared tables hold the codes registered above and the pictures made for them.
    CVorbelListCtrl::ReleaseEmoticons();
    CVorbelListCtrl::ReleaseSharedCaches();
}

Gdiplus::Bitmap* CEmoticonMngr::GetEmoticonBitmap(int index) const {
    std::lock_guard<std::mutex> hold(m_pictureLock);
    const auto it = m_images.find(index);
    if (it == m_images.end())
        return nullptr;
    tagEmoticonImage& picture = it->second;
    if (!picture.bRead && !picture.path.empty()) {
        if (Gdiplus::Bitmap* loaded = Gdiplus::Bitmap::FromFile(picture.path.c_str())) {
            if (loaded->GetLastStatus() == Gdiplus::Ok) {
                picture.bitmap = loaded->Clone(0, 0, static_cast<INT>(loaded->GetWidth()),
                                               static_cast<INT>(loaded->GetHeight()), loaded->GetPixelFormat());
                picture.image = loaded->Gdiplus::Image::Clone();
            }
            delete loaded;
        }
    }
    picture.bRead = true;
    return picture.bitmap;
}

Gdiplus::Bitmap* CEmoticonMngr::FindEmoticonBitmap(const std::wstring& code) const {
    const int index = FindEmoticonIndex(code);
    return index < 0 ? nullptr : GetEmoticonBitmap(index);
}

std::wstring CEmoticonMngr::GetEmoticonPath(int index) const {
    const auto it = m_images.find(index);
    return it == m_images.end() ? std::wstring() : it->second.path;
}

int CEmoticonMngr::FindEmoticonIndex(const std::wstring& code) const {
    for (const EmoticonTextTable& table : m_texts) {
        const auto& byCode = table.get<ByEmoticonCode>();
        const auto it = byCode.find(code);
        if (it != byCode.end())
            return it->index;
    }
    return -1;
}

std::wstring CEmoticonMngr::GetEmoticonText(int index, int language) const {
    if (language < 0 || language >= kLanguageCount)
        return {};
    const auto& byIndex = m_texts[language].get<ByEmoticonIndex>();
    const auto it = byIndex.find(index);
    return it == byIndex.end() ? std::wstring() : it->code;
}
