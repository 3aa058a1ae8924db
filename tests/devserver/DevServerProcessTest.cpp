// The service a test starts never outlives the test's process: one left running would keep the test runner's output
// open and the runner waiting for it.
#include <gtest/gtest.h>

#include <utility>  // before Asio: its coroutine support needs std::exchange

#include <boost/asio.hpp>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "tests/support/DevServerProcess.h"

namespace {

const char kPortFileVariable[] = "VORBEL_ABANDONED_SERVICE_PORT_FILE";

bool Listening(unsigned short port) {
    boost::asio::io_context io;
    boost::asio::ip::tcp::socket socket(io);
    boost::system::error_code error;
    socket.connect({boost::asio::ip::make_address("127.0.0.1"), port}, error);
    return !error;
}

TEST(DevServerProcess, TheServiceEndsWithATestProcessThatDiesWithoutCleaningUp) {
    const std::string portFile = std::string(VORBEL_TEST_OUTPUT_DIR) + "/abandoned-service-" +
                                 std::to_string(QCoreApplication::applicationPid());
    std::filesystem::remove(portFile);
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kPortFileVariable, QString::fromStdString(portFile));
    child.setProcessEnvironment(environment);
    // The child's output stays with this object: a service left behind holds no pipe of the test runner's.
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=DevServerProcessHelper.StartsTheServiceAndDies"});
    ASSERT_TRUE(child.waitForFinished(60000));
    unsigned short port = 0;
    std::ifstream(portFile) >> port;
    ASSERT_NE(port, 0) << "the second process started its service";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (Listening(port) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const bool gone = !Listening(port);
    if (!gone) {
        boost::asio::io_context io;
        boost::asio::ip::tcp::socket socket(io);
        socket.connect({boost::asio::ip::make_address("127.0.0.1"), port});
        boost::asio::write(socket, boost::asio::buffer(std::string("QUIT\n")));
    }
    EXPECT_TRUE(gone);
    std::filesystem::remove(portFile);
}

// The second process of the test above: starts a service and dies at once, as a sanitizer's halt ends a test.
TEST(DevServerProcessHelper, StartsTheServiceAndDies) {
    const char* portFile = std::getenv(kPortFileVariable);
    if (!portFile)
        GTEST_SKIP() << "runs only as the second process of the test above";
    auto* server = new vorbel_test::DevServerProcess();  // never destroyed: the process dies first
    std::ofstream(portFile) << server->ControlPort() << std::endl;
    std::_Exit(3);
}

}  // namespace
