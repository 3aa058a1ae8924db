// Runs vorbel-devserver for a test: free ports on 127.0.0.1, a fresh data folder, and its control port at hand.
#pragma once

#include <memory>
#include <string>
#include <vector>

class QProcess;

namespace vorbel_test {

class DevServerProcess {
public:
    // Starts the server in a new data folder under the test output folder, with any further options (such as
    // "--demo"); Started() tells whether it came up.
    explicit DevServerProcess(const std::vector<std::string>& options = {});
    ~DevServerProcess();
    DevServerProcess(const DevServerProcess&) = delete;
    DevServerProcess& operator=(const DevServerProcess&) = delete;

    bool Started() const { return m_messagingPort != 0; }
    unsigned short MessagingPort() const { return m_messagingPort; }
    unsigned short WebPort() const { return m_webPort; }
    unsigned short ControlPort() const { return m_controlPort; }
    unsigned short FilePort() const { return m_filePort; }
    const std::string& DataFolder() const { return m_dataFolder; }

    // Sends one control command and returns the server's answer line ("OK ..." or "ERR ..."), or "" when the
    // control port did not answer within timeoutMs (a minute unless asked otherwise: the answer ends the wait).
    std::string Control(const std::string& command, int timeoutMs = 60000);

private:
    std::unique_ptr<QProcess> m_process;
    std::string m_dataFolder;
    unsigned short m_messagingPort = 0, m_webPort = 0, m_controlPort = 0, m_filePort = 0;
};

}  // namespace vorbel_test
