// Before the toolkit starts: a process without a desktop's session bus tells the bus library there is none, and one
// with a bus keeps it.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include <filesystem>
#include <fstream>

#include "platform/windows/Application.h"
#include "tests/support/TempHome.h"

namespace {

// Puts a variable back as it was when the test ends.
class SavedVariable {
public:
    explicit SavedVariable(const char* name) : m_name(name), m_set(qEnvironmentVariableIsSet(name)) {
        m_value = qgetenv(name);
    }
    ~SavedVariable() {
        if (m_set)
            qputenv(m_name, m_value);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    bool m_set;
    QByteArray m_value;
};

TEST(SessionBusStart, OnlyAProcessWithoutABusIsKeptOffTheBusLauncher) {
    struct Case {
        const char* name;
        const char* address;   // null: unset
        bool busSocket;        // the runtime folder holds "bus"
        const char* expected;  // null: stays unset
    };
    const Case cases[] = {
        {"address given", "unix:path=/run/elsewhere", false, "unix:path=/run/elsewhere"},
        {"bus in the runtime folder", nullptr, true, nullptr},
        {"no bus at all", nullptr, false, "disabled:"},
    };
    TempHome home;
    SavedVariable address("DBUS_SESSION_BUS_ADDRESS");
    SavedVariable runtime("XDG_RUNTIME_DIR");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path folder = home.Root() / c.name;
        std::filesystem::create_directories(folder);
        if (c.busSocket)
            std::ofstream(folder / "bus") << "";
        qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(folder.string()));
        if (c.address)
            qputenv("DBUS_SESSION_BUS_ADDRESS", c.address);
        else
            qunsetenv("DBUS_SESSION_BUS_ADDRESS");

        platform::KeepOffUnstartedSessionBus();

        EXPECT_EQ(qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"), c.expected != nullptr);
        if (c.expected)
            EXPECT_EQ(qgetenv("DBUS_SESSION_BUS_ADDRESS"), QByteArray(c.expected));
    }
}

}  // namespace
