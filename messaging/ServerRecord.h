// Where one country's service endpoints are: the list version and host and port (decimal text) of each type.
#pragma once

#include <string>

struct ServerRecord {
    std::wstring countryCode;
    std::wstring listVersion;
    std::wstring sswHost, sswPort;  // stored, never connected to
    std::wstring webHost, webPort;  // the web endpoints
    std::wstring prfHost, prfPort;  // profile files and the contact list
    std::wstring msgHost, msgPort;  // files of chat messages
    std::wstring scHost, scPort;    // sticker files
};
