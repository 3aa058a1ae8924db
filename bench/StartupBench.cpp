// Start-up: the time from starting the client until its first window is on the screen, beside a bare toolkit window
// started the same way on the same display. Both run on an Xvfb of the benchmark's own, with their own data,
// settings, cache and runtime folders and no session bus; the client keeps its built-in service addresses (the
// local service's ports on 127.0.0.1), so nothing leaves the machine. A window counts as mapped when the X server
// maps it, and as shown (the benchmark's time) once its first paint has reached the screen.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
// A machine ten times slower still starts a program well within this; it only guards against a hang.
constexpr auto kDeadline = std::chrono::seconds(60);

struct Server {
    pid_t pid = -1;
    std::string display;
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;
};

Server g_server;
std::filesystem::path g_folder;
std::vector<std::string> g_environment;

// Starts a program with the given environment, its output going nowhere; -1 when it could not be started.
pid_t Spawn(const std::vector<std::string>& command, const std::vector<std::string>& environment) {
    std::vector<char*> argv;
    for (const std::string& arg : command)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& entry : environment)
        envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return failed ? -1 : pid;
}

bool Running(pid_t pid) {
    return waitpid(pid, nullptr, WNOHANG) == 0;
}

// Asks the process to end as a desktop session would, and waits for it; one that hangs is killed.
void End(pid_t pid) {
    kill(pid, SIGTERM);
    const auto deadline = Clock::now() + kDeadline;
    while (Clock::now() < deadline) {
        if (waitpid(pid, nullptr, WNOHANG) != 0)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

bool StartServer() {
    int displayPipe[2];
    if (pipe2(displayPipe, O_CLOEXEC) != 0)
        return false;
    // The server writes the display it picked into the pipe's write end, which it must inherit.
    fcntl(displayPipe[1], F_SETFD, 0);
    g_server.pid = Spawn({"Xvfb", "-displayfd", std::to_string(displayPipe[1]), "-screen", "0", "1280x1024x24",
                          "-nolisten", "tcp", "-br"},
                         {"PATH=" + std::string(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin")});
    close(displayPipe[1]);
    std::string number;
    const auto deadline = Clock::now() + kDeadline;
    while (g_server.pid > 0 && number.find('\n') == std::string::npos && Clock::now() < deadline) {
        pollfd wait{displayPipe[0], POLLIN, 0};
        if (poll(&wait, 1, 100) <= 0)
            continue;
        char buffer[32];
        const ssize_t got = read(displayPipe[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        number.append(buffer, std::size_t(got));
    }
    close(displayPipe[0]);
    if (number.find('\n') == std::string::npos)
        return false;
    g_server.display = ":" + number.substr(0, number.find('\n'));
    g_server.connection = xcb_connect(g_server.display.c_str(), nullptr);
    if (xcb_connection_has_error(g_server.connection))
        return false;
    g_server.root = xcb_setup_roots_iterator(xcb_get_setup(g_server.connection)).data->root;
    // Every top-level window that is mapped is reported to the benchmark.
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(g_server.connection, g_server.root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(g_server.connection);
    return true;
}

void StopServer() {
    if (g_server.connection)
        xcb_disconnect(g_server.connection);
    if (g_server.pid > 0)
        End(g_server.pid);
}

// The children's environment: this one's, with the display, folders of their own and nothing of a desktop session.
bool PrepareEnvironment() {
    char pattern[] = "/tmp/vorbel-startup-XXXXXX";
    if (!mkdtemp(pattern))
        return false;
    g_folder = pattern;
    const std::vector<std::pair<std::string, std::string>> own = {
        {"HOME", "home"},
        {"XDG_DATA_HOME", "data"},
        {"XDG_CONFIG_HOME", "config"},
        {"XDG_CACHE_HOME", "cache"},
        {"XDG_RUNTIME_DIR", "runtime"},
    };
    const char* dropped[] = {
        "DISPLAY=", "WAYLAND_DISPLAY=", "DBUS_SESSION_BUS_ADDRESS=", "SESSION_MANAGER=", "QT_QPA_PLATFORM=", "HOME=",
        "XDG_"};
    for (char** entry = environ; *entry; ++entry) {
        bool keep = true;
        for (const char* prefix : dropped)
            keep = keep && std::strncmp(*entry, prefix, std::strlen(prefix)) != 0;
        if (keep)
            g_environment.emplace_back(*entry);
    }
    for (const auto& [name, folder] : own) {
        const std::filesystem::path path = g_folder / folder;
        std::filesystem::create_directories(path);
        chmod(path.c_str(), 0700);
        g_environment.push_back(name + "=" + path.string());
    }
    g_environment.push_back("DISPLAY=" + g_server.display);
    g_environment.push_back("QT_QPA_PLATFORM=xcb");
    return true;
}

void DrainEvents() {
    while (xcb_generic_event_t* event = xcb_poll_for_event(g_server.connection))
        std::free(event);
}

// The first top-level window mapped after the start, or nothing when the program ended or the deadline passed.
std::optional<xcb_window_t> WaitForMap(pid_t pid, Clock::time_point deadline) {
    while (Clock::now() < deadline && Running(pid)) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(g_server.connection)) {
            std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> owned(event, &std::free);
            if ((event->response_type & 0x7F) != XCB_MAP_NOTIFY)
                continue;
            const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event);
            // A pop-up (a tip, a menu) is not a window of its own on the desktop.
            if (!map->override_redirect)
                return map->window;
        }
        if (xcb_connection_has_error(g_server.connection))
            return std::nullopt;
        pollfd wait{xcb_get_file_descriptor(g_server.connection), POLLIN, 0};
        poll(&wait, 1, 5);
    }
    return std::nullopt;
}

// Whether the window's middle row shows anything but the black the server fills an unpainted window with.
bool Painted(xcb_window_t window, uint16_t width, uint16_t height) {
    xcb_get_image_reply_t* reply = xcb_get_image_reply(
        g_server.connection,
        xcb_get_image(g_server.connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, int16_t(height / 2), width, 1, ~0u),
        nullptr);
    if (!reply)
        return false;
    const uint8_t* pixels = xcb_get_image_data(reply);
    const int length = xcb_get_image_data_length(reply);
    bool painted = false;
    // Four bytes a pixel at depth 24; the fourth is padding.
    for (int i = 0; i + 2 < length && !painted; i += 4)
        painted = pixels[i] || pixels[i + 1] || pixels[i + 2];
    std::free(reply);
    return painted;
}

bool WaitForPaint(pid_t pid, xcb_window_t window, Clock::time_point deadline) {
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(g_server.connection, xcb_get_geometry(g_server.connection, window), nullptr);
    if (!geometry)
        return false;
    const uint16_t width = geometry->width, height = geometry->height;
    std::free(geometry);
    while (Clock::now() < deadline && Running(pid)) {
        if (Painted(window, width, height))
            return true;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return false;
}

struct Launch {
    std::string failure;  // empty when the window was shown
    double mapped = 0;    // seconds from the start
    double shown = 0;
};

Launch StartAndEnd(const std::string& program) {
    Launch launch;
    DrainEvents();
    const Clock::time_point start = Clock::now();
    const pid_t pid = Spawn({program}, g_environment);
    if (pid < 0) {
        launch.failure = "cannot start " + program;
        return launch;
    }
    const Clock::time_point deadline = start + kDeadline;
    const std::optional<xcb_window_t> window = WaitForMap(pid, deadline);
    const Clock::time_point mapped = Clock::now();
    if (!window)
        launch.failure = program + " showed no window";
    else if (!WaitForPaint(pid, *window, deadline))
        launch.failure = program + " never painted its window";
    const Clock::time_point shown = Clock::now();
    End(pid);
    launch.mapped = std::chrono::duration<double>(mapped - start).count();
    launch.shown = std::chrono::duration<double>(shown - start).count();
    return launch;
}

void FirstWindow(benchmark::State& state, const std::string& program) {
    double mapped = 0;
    for (auto _ : state) {
        const Launch launch = StartAndEnd(program);
        if (!launch.failure.empty()) {
            state.SkipWithError(launch.failure.c_str());
            break;
        }
        state.SetIterationTime(launch.shown);
        mapped += launch.mapped;
    }
    state.counters["mapped_ms"] = benchmark::Counter(mapped * 1000, benchmark::Counter::kAvgIterations);
}

// Prints the usual table, then the client's times as multiples of the bare window's.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // The run's name carries its settings after the program's.
            const std::string program = run.benchmark_name().substr(0, run.benchmark_name().find('/', 12));
            const auto counter = run.counters.find("mapped_ms");
            m_shown[program] = run.GetAdjustedRealTime();
            m_mapped[program] = counter == run.counters.end() ? 0 : counter->second.value;
        }
    }
    void Finalize() override {
        const std::string bare = "FirstWindow/bare_qt", client = "FirstWindow/vorbel";
        if (m_shown[bare] > 0 && m_mapped[bare] > 0)
            GetOutputStream() << "  first window shown: vorbel " << m_shown[client] << " ms against " << m_shown[bare]
                              << " ms: " << m_shown[client] / m_shown[bare] << " x\n"
                              << "  first window mapped: vorbel " << m_mapped[client] << " ms against "
                              << m_mapped[bare] << " ms: " << m_mapped[client] / m_mapped[bare] << " x\n";
        ConsoleReporter::Finalize();
    }

private:
    std::map<std::string, double> m_shown;
    std::map<std::string, double> m_mapped;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (!StartServer()) {
        std::cerr << "startup_bench: no Xvfb could be started\n";
        StopServer();
        return 1;
    }
    if (!PrepareEnvironment()) {
        std::cerr << "startup_bench: no temporary folder\n";
        StopServer();
        return 1;
    }
    // One untimed start of each first: the client's first start makes its folders and documents, and both fill
    // the file caches.
    for (const char* program : {VORBEL_BARE_WINDOW, VORBEL_CLIENT}) {
        const Launch launch = StartAndEnd(program);
        if (!launch.failure.empty())
            std::cerr << "startup_bench: " << launch.failure << "\n";
    }
    for (const auto& [name, program] :
         {std::pair{"FirstWindow/bare_qt", VORBEL_BARE_WINDOW}, std::pair{"FirstWindow/vorbel", VORBEL_CLIENT}}) {
        benchmark::RegisterBenchmark(name, FirstWindow, std::string(program))
            ->UseManualTime()
            ->MinTime(4.0)
            ->Unit(benchmark::kMillisecond);
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    StopServer();
    std::error_code ignored;
    std::filesystem::remove_all(g_folder, ignored);
    return 0;
}
