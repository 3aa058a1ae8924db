#include "platform/system/EndRequest.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>

#include <cerrno>

namespace platform {
namespace {

const int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The signal handler may only write to a pipe; the GUI thread reads it. Both ends stay open for the process's life.
int g_pipe[2] = {-1, -1};

std::function<void()>& Handler() {
    static std::function<void()> handler;
    return handler;
}

void OnSignal(int sig) {
    const int saved = errno;
    // The next request of any of the three ends the process as it would have without a handler.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    for (int s : kSignals)
        ::sigaction(s, &fallback, nullptr);
    const char byte = static_cast<char>(sig);
    [[maybe_unused]] ssize_t written = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

}  // namespace

bool OnEndRequest(std::function<void()> handler) {
    if (!QCoreApplication::instance())
        return false;
    if (g_pipe[0] < 0 && ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    // The notifier belongs to the application object and goes with it; a later one gets a new notifier.
    static QPointer<QSocketNotifier> notifier;
    if (!notifier) {
        notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
        QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
            char bytes[16];
            while (::read(g_pipe[0], bytes, sizeof bytes) > 0) {
            }
            const std::function<void()> run = Handler();
            if (run)
                run();
        });
    }
    Handler() = std::move(handler);
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    for (int s : kSignals)
        sigaddset(&action.sa_mask, s);
    action.sa_flags = SA_RESTART;
    bool ok = true;
    for (int s : kSignals)
        ok = ::sigaction(s, &action, nullptr) == 0 && ok;
    return ok;
}

}  // namespace platform
