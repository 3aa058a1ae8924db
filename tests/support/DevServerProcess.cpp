/*
 * Launches the vorbel-devserver program for a test, learns its ports and exchanges command lines
 * with it. The constructor starts the process on a new data folder, then polls the ports file
 * there until four ports can be read; when it gives up, they all stay zero. Control makes a new
 * loopback connection for each command, and the destructor uses it to send QUIT before it falls
 * back to killing the process.
 */
#include "tests/support/DevServerProcess.h"

#include <utility>  // before Asio: its coroutine support needs std::exchange

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>
#include <boost/asio.hpp>

#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace vorbel_test {

namespace {

// The process id keeps test programs running side by side apart, and the counter separates servers
// within one program: process 4120 gets "4120-1", then "4120-2". Ids are reused, so anything left
// under the same name is removed first; an old ports file would otherwise be taken for the new
// server's.
std::string NewDataFolder() {
    static std::atomic<int> counter{0};
    auto folder = std::filesystem::path(VORBEL_TEST_OUTPUT_DIR) / "devserver" /
                  (std::to_string(QCoreApplication::applicationPid()) + "-" + std::to_string(++counter));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder.string();
}

}  // namespace

DevServerProcess::DevServerProcess(const std::vector<std::string>& options)
    : m_process(std::make_unique<QProcess>()), m_dataFolder(NewDataFolder()) {
    const std::string program = std::string(VORBEL_INSTALL_ROOT) + "vorbel-devserver";
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process->setStandardOutputFile(QString::fromStdString(m_dataFolder + "/stdout.txt"));
    // The service goes with the test's process even when that dies without cleaning up (a sanitizer's halt): left
    // running, it would keep the test runner's output open and the runner waiting for it.
    const pid_t parent = ::getpid();
    m_process->setChildProcessModifier([parent] {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The death signal covers only a parent that dies after prctl. If it died between the fork
        // and that call, the child already has another parent and must leave by itself.
        if (::getppid() != parent)
            ::_exit(1);
    });
    QStringList arguments{"--data", QString::fromStdString(m_dataFolder), "--free-ports"};
    for (const std::string& option : options)
        arguments << QString::fromStdString(option);
    m_process->start(QString::fromStdString(program), arguments);
    if (!m_process->waitForStarted(60000))
        return;
    const std::string portsFile = m_dataFolder + "/ports";
    // The demo draws every friend's photo before it opens its ports: seconds in the sanitizer build, and many more on
    // a loaded machine. The wait ends as soon as the ports are there.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    while (std::chrono::steady_clock::now() < deadline) {
        std::ifstream in(portsFile);
        std::string line;
        // Each pass starts again from zero, so ports count only when a single reading of the file
        // names all four. A line "web=8080" splits at the '=' into the name "web" and the port
        // 8080.
        unsigned short messaging = 0, web = 0, control = 0, file = 0;
        while (std::getline(in, line)) {
            auto eq = line.find('=');
            if (eq == std::string::npos)
                continue;
            auto port = static_cast<unsigned short>(std::stoul(line.substr(eq + 1)));
            std::string name = line.substr(0, eq);
            if (name == "messaging")
                messaging = port;
            if (name == "web")
                web = port;
            if (name == "control")
                control = port;
            if (name == "file")
                file = port;
        }
        if (messaging && web && control && file) {
            m_webPort = web;
            m_controlPort = control;
            m_filePort = file;
            m_messagingPort = messaging;
            return;
        }
        if (m_process->state() == QProcess::NotRunning)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

DevServerProcess::~DevServerProcess() {
    if (m_process->state() != QProcess::NotRunning) {
        if (m_controlPort)
            Control("QUIT");
        // The second wait collects the killed process before its QProcess is destroyed.
        if (!m_process->waitForFinished(60000)) {
            m_process->kill();
            m_process->waitForFinished(60000);
        }
    }
}

std::string DevServerProcess::Control(const std::string& command, int timeoutMs) {
    if (!m_controlPort)
        return std::string();
    boost::asio::io_context io;
    boost::asio::ip::tcp::socket socket(io);
    std::string reply;
    boost::asio::streambuf input;
    // Stands until a step fails or the read completes, so running out of time at any step gives
    // the empty answer.
    boost::system::error_code result = boost::asio::error::timed_out;
    socket.async_connect(
        {boost::asio::ip::make_address("127.0.0.1"), m_controlPort}, [&](boost::system::error_code ec) {
            if (ec) {
                result = ec;
                return;
            }
            // The write finishes after this handler has returned, so its completion handler shares
            // ownership of the text to keep the buffer alive.
            auto line = std::make_shared<std::string>(command + "\n");
            boost::asio::async_write(
                socket, boost::asio::buffer(*line), [&, line](boost::system::error_code ec2, std::size_t) {
                    if (ec2) {
                        result = ec2;
                        return;
                    }
                    boost::asio::async_read_until(socket, input, '\n', [&](boost::system::error_code ec3, std::size_t) {
                        result = ec3;
                        if (!ec3) {
                            std::istream in(&input);
                            std::getline(in, reply);
                        }
                    });
                });
        });
    // One time limit covers connecting, writing and reading together. The handlers use this
    // function's locals by reference, which holds because they run only inside this call.
    io.run_for(std::chrono::milliseconds(timeoutMs));
    return result ? std::string() : reply;
}

}  // namespace vorbel_test
