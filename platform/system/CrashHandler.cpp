#include "platform/system/CrashHandler.h"

#include <dirent.h>
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "platform/system/Folders.h"
#include "platform/base/TextFormat.h"

namespace {

// Everything the handler needs is prepared at install time: in a signal handler only async-signal-safe calls are
// allowed, so no allocation and no formatting library.
constexpr std::size_t kTextSize = 512;
char g_folder[4096];
char g_application[kTextSize];
char g_version[kTextSize];
char g_platformTag[kTextSize];
volatile sig_atomic_t g_handling = 0;
void* g_frames[128];
alignas(16) char g_alternateStack[64 * 1024];

const int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

void CopyText(char* out, const char* text) {
    std::size_t n = text ? std::min(std::strlen(text), kTextSize - 1) : 0;
    if (n)
        std::memcpy(out, text, n);
    out[n] = 0;
}

void Put(int fd, const char* text) {
    std::size_t left = std::strlen(text);
    while (left > 0) {
        ssize_t n = ::write(fd, text, left);
        if (n <= 0)
            return;
        text += n;
        left -= static_cast<std::size_t>(n);
    }
}

// Decimal text of a number into buffer (at least 24 bytes); returns the start of the text.
const char* Decimal(long long value, char* buffer) {
    char* p = buffer + 23;
    *p = 0;
    bool negative = value < 0;
    unsigned long long v =
        negative ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    do {
        *--p = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v);
    if (negative)
        *--p = '-';
    return p;
}

const char* SignalName(int sig) {
    switch (sig) {
        case SIGSEGV:
            return "SIGSEGV";
        case SIGBUS:
            return "SIGBUS";
        case SIGFPE:
            return "SIGFPE";
        case SIGILL:
            return "SIGILL";
        case SIGABRT:
            return "SIGABRT";
        default:
            return "signal";
    }
}

void WriteReport(int sig) {
    char number[24], path[sizeof g_folder + 64];
    std::size_t at = 0;
    auto append = [&](const char* text) {
        std::size_t n = std::strlen(text);
        if (at + n >= sizeof path)
            n = sizeof path - 1 - at;
        std::memcpy(path + at, text, n);
        at += n;
        path[at] = 0;
    };
    const long long now = static_cast<long long>(::time(nullptr));
    append(g_folder);
    append("crash-");
    append(Decimal(now, number));
    append("-");
    append(Decimal(::getpid(), number));
    append(".txt");
    int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    Put(fd, "application: ");
    Put(fd, g_application);
    Put(fd, "\nversion: ");
    Put(fd, g_version);
    Put(fd, "\nplatform: ");
    Put(fd, g_platformTag);
    Put(fd, "\nsignal: ");
    Put(fd, Decimal(sig, number));
    Put(fd, " (");
    Put(fd, SignalName(sig));
    Put(fd, ")\ntime: ");
    Put(fd, Decimal(now, number));
    Put(fd, "\nprocess: ");
    Put(fd, Decimal(::getpid(), number));
    Put(fd, "\nbacktrace:\n");
    int frames = ::backtrace(g_frames, static_cast<int>(sizeof g_frames / sizeof g_frames[0]));
    ::backtrace_symbols_fd(g_frames, frames, fd);
    ::close(fd);
}

void OnFatalSignal(int sig) {
    if (!g_handling) {
        g_handling = 1;
        WriteReport(sig);
    }
    // The default action ends the process (and makes a core where the system keeps them) once the handler
    // returns and the signal, blocked while it runs, is delivered again.
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

// Removes the oldest reports so that, with the next one, at most maxReports remain.
void Prune(const std::string& folder, int maxReports) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    std::vector<std::pair<long long, std::string>> reports;
    while (dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name.rfind("crash-", 0) != 0 || name.size() < 10 || name.compare(name.size() - 4, 4, ".txt") != 0)
            continue;
        reports.emplace_back(std::atoll(name.c_str() + 6), name);
    }
    ::closedir(dir);
    std::sort(reports.begin(), reports.end());
    const std::size_t keep = maxReports > 1 ? static_cast<std::size_t>(maxReports - 1) : 0;
    for (std::size_t i = 0; i + keep < reports.size(); ++i)
        ::unlink((folder + reports[i].second).c_str());
}

}  // namespace

namespace CrashHandler {

bool Install(const char* applicationName, const char* versionText, const char* platformTag, int maxReports) {
    std::wstring folder = platform::GetAppDataFolder();
    if (!platform::CreateFolderTree(folder))
        return false;
    std::string native = platform::WideToUtf8(folder);
    if (native.size() + 1 > sizeof g_folder)
        return false;
    std::memcpy(g_folder, native.c_str(), native.size() + 1);
    CopyText(g_application, applicationName);
    CopyText(g_version, versionText);
    CopyText(g_platformTag, platformTag);
    Prune(native, maxReports);

    // The first back trace loads the unwinder, which is not safe inside a handler; do it now.
    ::backtrace(g_frames, 1);

    stack_t stack{};
    stack.ss_sp = g_alternateStack;
    stack.ss_size = sizeof g_alternateStack;
    ::sigaltstack(&stack, nullptr);  // so a stack overflow can still be reported

    struct sigaction action {};
    action.sa_handler = OnFatalSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_ONSTACK;
    bool ok = true;
    for (int sig : kSignals)
        ok = ::sigaction(sig, &action, nullptr) == 0 && ok;
    return ok;
}

}  // namespace CrashHandler
