// Where the service listens and what it tells clients about itself.
#pragma once

#include <cstdint>
#include <string>

namespace devserver {

struct ServiceConfig {
    std::string bindAddress = "127.0.0.1";
    std::string publicHost = "127.0.0.1";  // the host the server list points clients at
    std::uint16_t messagingPort = 23018;
    std::uint16_t webPort = 23080;
    std::uint16_t controlPort = 23019;
    std::uint16_t filePort = 23020;  // the file server (PRF_F, MSG_F and SC_F of the server list)
    std::string dataFolder = "devserver-data";
    std::string portsFile;  // empty: <data folder>/ports
    std::string listVersion = "1";
    std::string clientVersion = "1,0,1,245";  // the version the version query reports
    bool demoWorld = false;                   // --demo: the large demo set for the first demo account (DemoData.h)
    bool hostileStickers = false;             // --hostile-stickers: a downloadable category for each hostile package
    std::string updatePackage;                // --update-package: offered as the newest version (its manifest's)
};

}  // namespace devserver
