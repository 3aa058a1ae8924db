// The server list the messaging server hands out: per country, where the web, file and sticker servers are. Filled
// from the server's reply lines, looked up by country code, and written into the per-user settings.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "messaging/ServerRecord.h"
#include "messaging/SocketParsingUtil.h"

class ServerListStore : public CSocketParsingUtil {
public:
    static ServerListStore& GetInstance();

    // The record of that country, or null. Records are never removed, so the pointer stays valid.
    const ServerRecord* Find(const std::wstring& countryCode) const;
    // The country's list version, or "0" when the store has no record for it.
    std::wstring GetListVersion(const std::wstring& countryCode) const;
    // Takes the reply line split on ":" ("A", "!", "D", version, entries "country,type,host,port"...). A country
    // beyond the first kMaxCountries is not taken in; the countries already known are still updated. The settings
    // are written once per reply, and only when the stored text changed.
    void ParseReply(const std::vector<std::wstring>& fields);
    // Forgets every country's servers, so the next request asks for the whole list again. The records stay (blank,
    // keeping their country code), so pointers to them remain valid.
    void Clear();
    std::size_t GetCount() const { return m_records.size(); }
    // Writes the stored text under "ServerListInfo" into the per-user settings.
    void Save();
    // The text Save writes: the first record's version, ":", then per record its entries and "|".
    std::wstring GetStoredText() const;

    // More countries than there are in the world: a server cannot grow the store, or the settings, without bound.
    static constexpr std::size_t kMaxCountries = 300;

private:
    std::map<std::wstring, ServerRecord> m_records;
};
