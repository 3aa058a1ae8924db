// An 80 MiB file (the largest a chat sends) up to vorbel-devserver and back down with the client's file session,
// its events received on the UI thread through the event window as a chat window receives them, beside a plain
// loopback socket copy of the same bytes (file to socket to file, up and back down), measured in the same run and
// printed as a ratio. The session's counters: the growth of the process's peak resident size over the transfers
// (the file is never held whole), the service's own peak, and the progress events per transfer. Needs
// vorbel-devserver beside the benchmark's build (bin/); the service runs on free ports in a temporary folder.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchSupport.h"
#include "core/TextConversions.h"
#include "messaging/TCPFileSession.h"
#include "messaging/TCPFileSessionEventDispatcherWin32.h"
#include "platform/windows/Application.h"

namespace {

constexpr long long kFileSize = 83886080;
constexpr std::size_t kCopyBuffer = 64 * 1024;

void PumpUntil(const std::function<bool()>& done, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done() && std::chrono::steady_clock::now() < deadline)
        platform::PumpMessage(5);
}

long PeakRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The peak resident size of another process (VmHWM), in kB; 0 when it cannot be read.
long PeakRssKbOf(qint64 pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return 0;
}

// vorbel-devserver on free ports in a temporary folder, and the files the benchmarks move.
class Service {
public:
    Service() {
        const QString program = QCoreApplication::applicationDirPath() + "/../bin/vorbel-devserver";
        m_process.start(program, {"--data", m_folder.path() + "/service", "--free-ports"});
        m_process.waitForStarted(10000);
        PumpUntil([&] { return FilePort() != 0; }, 15000);
        // Written in pieces: the benchmark's own peak stays what the transfers make it.
        std::ofstream out(Path("source.bin"), std::ios::binary | std::ios::trunc);
        std::vector<char> piece(kCopyBuffer);
        for (long long at = 0; at < kFileSize; at += static_cast<long long>(piece.size())) {
            for (std::size_t k = 0; k < piece.size(); ++k)
                piece[k] = static_cast<char>(((at + static_cast<long long>(k)) * 131 + (at + k) / 7) % 256);
            out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
        }
    }
    ~Service() {
        m_process.terminate();
        m_process.waitForFinished(5000);
    }
    unsigned short FilePort() const {
        std::ifstream in(m_folder.path().toStdString() + "/service/ports");
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind("file=", 0) == 0)
                return static_cast<unsigned short>(std::stoul(line.substr(5)));
        }
        return 0;
    }
    std::string Folder() const { return m_folder.path().toStdString() + "/"; }
    std::string Path(const char* name) const { return Folder() + name; }
    qint64 Pid() const { return m_process.processId(); }

private:
    QTemporaryDir m_folder;
    QProcess m_process;
};

Service& TheService() {
    static Service service;
    return service;
}

// Receives a transfer's events on the UI thread, as a chat window does.
class Events : public TCPFileSessionEventDispatcherWin32 {
public:
    void onProgressEvent(TCPFileSession*, const std::pair<int, int>&) override { ++progress; }
    void onCompletedEvent(TCPFileSession*) override { ended = completed = true; }
    void onErrorEvent(TCPFileSession*, const SessionErrorRecord& record) override {
        ended = true;
        error = record.message;
    }
    long long progress = 0;
    bool ended = false;
    bool completed = false;
    std::string error;
};

bool RunSession(Events& events, int mode, const std::string& localName) {
    Service& service = TheService();
    TCPFileRequest request;
    request.mode = mode;
    request.localFolder = Utf8ToWide(service.Folder());
    request.localFileName = Utf8ToWide(localName);
    request.fileKey = "bench-80mib";
    request.host = "127.0.0.1";
    request.port = std::to_string(service.FilePort());
    request.dispatcher = &events;
    events.ended = events.completed = false;
    TCPFileSession session;
    if (!session.start(request))
        return false;
    PumpUntil([&] { return events.ended; }, 600000);
    return events.completed;
}

void Session_UploadAndDownload80MiB(benchmark::State& state) {
    Service& service = TheService();
    if (!service.FilePort()) {
        state.SkipWithError("vorbel-devserver did not start");
        return;
    }
    Events events;
    const long before = PeakRssKb();
    for (auto _ : state) {
        if (!RunSession(events, TCPFileRequest::kUploadFile, "source.bin") ||
            !RunSession(events, TCPFileRequest::kDownloadFile, "session-copy.bin")) {
            state.SkipWithError(("transfer failed: " + events.error).c_str());
            return;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 2 * kFileSize);
    state.counters["peak_rss_growth_MiB"] = static_cast<double>(PeakRssKb() - before) / 1024.0;
    state.counters["service_peak_rss_MiB"] = static_cast<double>(PeakRssKbOf(service.Pid())) / 1024.0;
    state.counters["progress_events_per_transfer"] =
        static_cast<double>(events.progress) / (2.0 * static_cast<double>(state.iterations()));
}

// Sends the file over a fresh loopback connection; a thread writes what arrives into the target file.
bool CopyOverLoopback(const std::string& source, const std::string& target) {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener, 1) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(listener);
        return false;
    }
    long long received = 0;
    std::thread receiver([&] {
        const int connection = ::accept(listener, nullptr, nullptr);
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        std::vector<char> buffer(kCopyBuffer);
        for (ssize_t n; connection >= 0 && (n = ::recv(connection, buffer.data(), buffer.size(), 0)) > 0;) {
            out.write(buffer.data(), n);
            received += n;
        }
        if (connection >= 0)
            ::close(connection);
    });
    const int sender = ::socket(AF_INET, SOCK_STREAM, 0);
    bool sent = ::connect(sender, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    std::ifstream in(source, std::ios::binary);
    std::vector<char> buffer(kCopyBuffer);
    while (sent && in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        for (std::streamsize done = 0, n = in.gcount(); sent && done < n;) {
            const ssize_t w = ::send(sender, buffer.data() + done, static_cast<std::size_t>(n - done), MSG_NOSIGNAL);
            sent = w > 0;
            done += w > 0 ? w : 0;
        }
    }
    ::close(sender);
    receiver.join();
    ::close(listener);
    return sent && received == kFileSize;
}

void Baseline_PlainSocketCopy80MiB(benchmark::State& state) {
    Service& service = TheService();
    for (auto _ : state) {
        if (!CopyOverLoopback(service.Path("source.bin"), service.Path("plain-up.bin")) ||
            !CopyOverLoopback(service.Path("plain-up.bin"), service.Path("plain-copy.bin"))) {
            state.SkipWithError("loopback copy failed");
            return;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 2 * kFileSize);
}

// The session first, so that its peak-size growth is not hidden by anything the baseline held.
BENCHMARK(Session_UploadAndDownload80MiB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(Baseline_PlainSocketCopy80MiB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

class RatioReporter : public TimeKeepingReporter {
    // Milliseconds per iteration of the benchmark whose name begins with the prefix; 0 when it did not run.
    double TimeOf(const std::string& prefix) const {
        for (const auto& [name, time] : m_times) {
            if (name.rfind(prefix, 0) == 0)
                return time;
        }
        return 0;
    }

public:
    void Finalize() override {
        TimeKeepingReporter::Finalize();
        const double session = TimeOf("Session_"), plain = TimeOf("Baseline_");
        if (session <= 0 || plain <= 0)
            return;
        const double mib = 2.0 * kFileSize / (1024 * 1024);
        GetOutputStream() << "\n80 MiB up and down: file session " << mib / (session / 1000) << " MiB/s, plain "
                          << "loopback copy " << mib / (plain / 1000) << " MiB/s; the session's throughput is "
                          << plain / session << " of the plain copy's (aim: at least 0.5)\n";
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::InitializeGuiThread();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    platform::ShutdownGuiThread();
    return 0;
}
