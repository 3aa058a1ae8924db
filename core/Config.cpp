#include "core/Config.h"

#include <crypto++/default.h>
#include <crypto++/filters.h>
#include <crypto++/hex.h>

#include <boost/property_tree/xml_parser.hpp>
#include <algorithm>
#include <fstream>

#include "core/Digests.h"
#include "core/DocumentDepth.h"
#include "core/MachineQueries.h"
#include "core/TextConversions.h"
#include "platform/system/Files.h"

namespace pt = boost::property_tree;

namespace {

// XML cannot hold a NUL character, not even as a reference, yet the reader turns "&#0;" (or "&#;") into one; the
// writer would write it as it stands and the next reading would refuse the whole file. Such characters are dropped
// when a document is read.
void DropNulCharacters(pt::ptree& node) {
    std::string& data = node.data();
    data.erase(std::remove(data.begin(), data.end(), '\0'), data.end());
    for (auto& child : node)
        DropNulCharacters(child.second);
}

// The pass phrase is built at run time from the adapter's MAC text and never stored.
std::string PassPhrase() {
    return WideToAnsi(GetMacAddress().str());
}

}  // namespace

std::string EncipherSettingValue(const std::string& plain) {
    const std::string pass = PassPhrase();
    std::string out;
    CryptoPP::StringSource source(
        plain, true,
        new CryptoPP::DefaultEncryptorWithMAC(reinterpret_cast<const CryptoPP::byte*>(pass.data()), pass.size(),
                                              new CryptoPP::HexEncoder(new CryptoPP::StringSink(out), true)));
    return out;
}

bool DecipherSettingValue(const std::string& hexText, std::string& plain) {
    const std::string pass = PassPhrase();
    try {
        std::string out;
        CryptoPP::StringSource source(
            hexText, true,
            new CryptoPP::HexDecoder(new CryptoPP::DefaultDecryptorWithMAC(
                reinterpret_cast<const CryptoPP::byte*>(pass.data()), pass.size(), new CryptoPP::StringSink(out))));
        plain.swap(out);
        return true;
    } catch (const CryptoPP::Exception&) {
        return false;
    }
}

pt::ptree::path_type CConfig::PrepareKey(LPCWSTR key) const {
    std::string utf8 = WideToUtf8(key ? key : L"");
    if (m_keysHexEncoded)
        utf8 = HexEncode(utf8);
    return pt::ptree::path_type(utf8, '.');
}

std::string CConfig::PrepareValue(LPCWSTR value) const {
    std::string utf8 = WideToUtf8(value ? value : L"");
    return m_valuesEnciphered ? EncipherSettingValue(utf8) : utf8;
}

void CConfig::Load(LPCWSTR path, bool valuesEnciphered, bool keysHexEncoded) {
    m_valuesEnciphered = valuesEnciphered;
    m_keysHexEncoded = keysHexEncoded;
    m_path = path ? path : L"";
    if (m_path.empty() || !PathFileExistsW(m_path.c_str()))
        return;
    try {
        pt::ptree loaded;
        ReadXmlFileWithin(WideToAnsi(m_path), loaded);
        DropNulCharacters(loaded);
        // Text outside every element (a CDATA section at the top) belongs to no setting, and written back it would
        // stand where the reader takes no text.
        loaded.data().clear();
        m_tree.swap(loaded);
    } catch (const std::exception&) {
        // One bad byte must not cost the user the settings: the file goes aside for a person to look at, and the
        // next Save writes a fresh one.
        const std::wstring aside = m_path + L".broken";
        MoveFileExW(m_path.c_str(), aside.c_str(), MOVEFILE_REPLACE_EXISTING);
    }
}

bool CConfig::Save() {
    if (m_tree.empty() || m_path.empty())
        return true;
    const std::wstring temp = m_path + L".saving";
    try {
        {
            std::ofstream out(WideToAnsi(temp), std::ios::binary | std::ios::trunc);
            if (!out)
                return false;
            pt::write_xml(out, m_tree, pt::xml_writer_make_settings<std::string>(' ', 0, "utf-8"));
            out.flush();
            if (!out)
                throw std::ios_base::failure("write");
        }
        if (MoveFileExW(temp.c_str(), m_path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return true;
        DeleteFileW(temp.c_str());
    } catch (const std::exception&) {
        DeleteFileW(temp.c_str());
    }
    return false;
}

CString CConfig::GetValue(LPCWSTR key, LPCWSTR defaultValue) {
    try {
        const pt::ptree::path_type path = PrepareKey(key);
        boost::optional<std::string> stored = m_tree.get_optional<std::string>(path);
        if (!stored) {
            if (defaultValue && *defaultValue)
                AddValue(key, defaultValue);
            return CString(defaultValue);
        }
        std::string plain = *stored;
        if (m_valuesEnciphered && !DecipherSettingValue(*stored, plain))
            return CString(defaultValue);
        return CString(Utf8ToWide(plain));
    } catch (const std::exception&) {
        return CString(defaultValue);
    }
}

void CConfig::AddValue(LPCWSTR key, LPCWSTR value) {
    try {
        m_tree.add(PrepareKey(key), PrepareValue(value));
    } catch (const std::exception&) {
    }
}

void CConfig::SetValue(LPCWSTR key, LPCWSTR value) {
    try {
        m_tree.put(PrepareKey(key), PrepareValue(value));
    } catch (const std::exception&) {
    }
}

CConfig& GetAppConfig() {
    static CConfig config;
    return config;
}
CConfig& GetUserConfig() {
    static CConfig config;
    return config;
}
CConfig& GetLangConfig() {
    static CConfig config;
    return config;
}

CString LangText(LPCWSTR key, LPCWSTR compiled) {
    return GetLangConfig().GetValue(key, compiled);
}
CConfig& GetBuddyGroupStateConfig() {
    static CConfig config;
    return config;
}
CConfig& GetTooltipConfig() {
    static CConfig config;
    return config;
}
CConfig& GetFriendConfig() {
    static CConfig config;
    return config;
}
