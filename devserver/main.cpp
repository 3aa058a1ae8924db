// vorbel-devserver: the local stand-in for the service's servers (see README.md for options and the control port).
#include <utility>  // before Asio: its coroutine support needs std::exchange

#include <boost/asio.hpp>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "devserver/AccountStore.h"
#include "devserver/Service.h"

namespace {

// Printed when ParseArguments fails. The defaults named here are only text: the real ones are the
// initial values of ServiceConfig, so change both together.
const char kUsage[] =
    "usage: vorbel-devserver [options]\n"
    "  --data DIR            data folder (database, ports file); default ./devserver-data\n"
    "  --bind ADDRESS        address to listen on; default 127.0.0.1\n"
    "  --public-host HOST    host the server list points clients at; default 127.0.0.1\n"
    "  --messaging-port N    messaging port; default 23018\n"
    "  --web-port N          web port; default 23080\n"
    "  --control-port N      control port; default 23019\n"
    "  --file-port N         file server port; default 23020\n"
    "  --free-ports          pick free ports for all four (same as giving 0 for each)\n"
    "  --demo                the larger demo set: many friends and rooms for 01012345678\n"
    "  --ports-file PATH     where the chosen ports are written; default DIR/ports\n"
    "  --hostile-stickers    offer a sticker category for each hostile package (traversal, links, bomb, corrupt)\n"
    "  --update-package FILE offer this signed update package as the newest version (the version its manifest names)\n";

// Accepts 0 to 65535 and leaves port untouched on failure. "80x" fails because parsing stops at
// the x, and "65536" because it is out of range. Empty text needs its own test, since strtoul
// would return 0 with end on the terminator.
bool ParsePort(const std::string& text, std::uint16_t& port) {
    char* end = nullptr;
    unsigned long value = std::strtoul(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || value > 65535)
        return false;
    port = static_cast<std::uint16_t>(value);
    return true;
}

// Options apply from left to right and the later one wins: "--free-ports --web-port 8080" keeps
// 8080 for the web port, while the reverse order sets it to 0. On false the config may be partly
// filled.
bool ParseArguments(int argc, char** argv, devserver::ServiceConfig& config) {
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        // Options without a value are handled before the check for a following argument, so they
        // may stand last.
        if (option == "--demo") {
            config.demoWorld = true;
            continue;
        }
        if (option == "--hostile-stickers") {
            config.hostileStickers = true;
            continue;
        }
        if (option == "--free-ports") {
            config.messagingPort = config.webPort = config.controlPort = config.filePort = 0;
            continue;
        }
        if (i + 1 >= argc)
            return false;
        // The next argument is taken as the value whatever it looks like: "--data --demo" names a
        // folder "--demo" and does not turn on the demo set.
        std::string value = argv[++i];
        if (option == "--data") {
            config.dataFolder = value;
        } else if (option == "--bind") {
            config.bindAddress = value;
        } else if (option == "--public-host") {
            config.publicHost = value;
        } else if (option == "--update-package") {
            config.updatePackage = value;
        } else if (option == "--ports-file") {
            config.portsFile = value;
        } else if (option == "--messaging-port") {
            if (!ParsePort(value, config.messagingPort))
                return false;
        } else if (option == "--web-port") {
            if (!ParsePort(value, config.webPort))
                return false;
        } else if (option == "--control-port") {
            if (!ParsePort(value, config.controlPort))
                return false;
        } else if (option == "--file-port") {
            if (!ParsePort(value, config.filePort))
                return false;
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

// Exits with 2 for bad arguments, 1 for an exception during setup or the run, and 0 after a normal
// stop.
int main(int argc, char** argv) {
    devserver::ServiceConfig config;
    if (!ParseArguments(argc, argv, config)) {
        std::cerr << kUsage;
        return 2;
    }
    try {
        // The folder has to exist before the account store opens its database inside it; one that
        // is already there is no error.
        std::filesystem::create_directories(config.dataFolder);
        devserver::AccountStore accounts((std::filesystem::path(config.dataFolder) / "devserver.db").string());
        // Declared before the service, which refers to both the context and the accounts: locals
        // are destroyed in reverse order, so these outlive it.
        boost::asio::io_context io;
        devserver::Service service(io, config, accounts);
        service.Start();
        boost::asio::signal_set signals(io, SIGINT, SIGTERM);
        // Capturing by reference works because io.run returns before these locals go away. The
        // wait is itself pending work, so it keeps run going until a signal arrives.
        signals.async_wait([&](const boost::system::error_code&, int) { service.Stop(); });
        // Handlers run on this thread, and an exception leaving one of them comes out of run into
        // the catch below.
        io.run();
    } catch (const std::exception& e) {
        std::cerr << "vorbel-devserver: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
