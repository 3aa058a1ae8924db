/*
 * Keeps one record per country, filled from reply entries and written out as a single settings
 * text. ParseReply merges the entries and then calls Save, which compares the text from
 * GetStoredText with the stored value. The kTypes table drives both reading and writing, so a
 * server type added there is handled in both directions.
 */
#include "messaging/ServerListStore.h"

#include "core/Config.h"

namespace {

// Ties a type name to the record's two members through member pointers, so no code per type is
// needed.
struct TypeFields {
    const wchar_t* type;
    std::wstring ServerRecord::*host;
    std::wstring ServerRecord::*port;
};

// In the order the reply is matched and the stored text is written.
const TypeFields kTypes[] = {
    {L"SSW", &ServerRecord::sswHost, &ServerRecord::sswPort},
    {L"WEB", &ServerRecord::webHost, &ServerRecord::webPort},
    {L"PRF_F", &ServerRecord::prfHost, &ServerRecord::prfPort},
    {L"MSG_F", &ServerRecord::msgHost, &ServerRecord::msgPort},
    {L"SC_F", &ServerRecord::scHost, &ServerRecord::scPort},
};

}  // namespace

ServerListStore& ServerListStore::GetInstance() {
    static ServerListStore store;
    return store;
}

const ServerRecord* ServerListStore::Find(const std::wstring& countryCode) const {
    auto it = m_records.find(countryCode);
    return it == m_records.end() ? nullptr : &it->second;
}

std::wstring ServerListStore::GetListVersion(const std::wstring& countryCode) const {
    const ServerRecord* record = Find(countryCode);
    // A record blanked by Clear has an empty version and therefore also answers "0".
    return record && !record->listVersion.empty() ? record->listVersion : std::wstring(L"0");
}

void ServerListStore::Clear() {
    // Assigns over each record instead of erasing it, which keeps the addresses handed out by
    // Find.
    for (auto& [country, record] : m_records)
        record = ServerRecord{country, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}};
}

void ServerListStore::ParseReply(const std::vector<std::wstring>& fields) {
    if (fields.size() < 5)
        return;
    for (std::size_t i = 4; i < fields.size(); ++i) {
        std::vector<std::wstring> parts;
        Split(parts, fields[i], L",");
        const std::wstring country = Field(parts, 0);
        const std::wstring type = Field(parts, 1);
        // Checked before operator[], which would insert the country.
        if (!m_records.count(country) && m_records.size() >= kMaxCountries)
            continue;
        ServerRecord& record = m_records[country];
        record.listVersion = fields[3];
        if (record.countryCode.empty())
            record.countryCode = country;
        // An entry fills one host and port pair; further entries for the same country complete the
        // record, and an unknown type changes neither.
        for (const TypeFields& t : kTypes) {
            if (type == t.type) {
                record.*t.host = Field(parts, 2);
                record.*t.port = Field(parts, 3);
                break;
            }
        }
    }
    Save();
}

std::wstring ServerListStore::GetStoredText() const {
    std::wstring text;
    // The first record is the lowest country code in map order, not the one received first.
    if (!m_records.empty())
        text = m_records.begin()->second.listVersion;
    text += L":";
    for (const auto& [country, record] : m_records) {
        for (const TypeFields& t : kTypes) {
            if ((record.*t.host).empty())
                continue;
            // With version 7 and one WEB entry for KR, the whole text is "7:KR,WEB,host,80:|".
            text += country + L"," + t.type + L"," + record.*t.host + L"," + record.*t.port + L":";
        }
        text += L"|";
    }
    return text;
}

void ServerListStore::Save() {
    const std::wstring text = GetStoredText();
    CConfig& config = GetUserConfig();
    if (config.GetValue(L"ServerListInfo", L"") != text.c_str())
        config.SetValue(L"ServerListInfo", text.c_str());
}
