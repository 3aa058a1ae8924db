/*
 * Records taskbar progress for each window and announces it to the desktop as a launcher signal on
 * the session bus. The setters of TaskbarList update a shared map under one mutex, copy the entry,
 * and send the copy once the lock is released. GetTaskbarProgress reads the same map, so the
 * recorded state is available even when no bus is present.
 */
#include "platform/shell/Taskbar.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QFileInfo>
#include <QVariantMap>

#include <atomic>
#include <map>
#include <mutex>

#include "platform/shell/JumpList.h"
#include "platform/system/Folders.h"
#include "platform/windows/WinUser.h"

namespace {

std::mutex g_mutex;
// Callers hold g_mutex for as long as they use the map or a reference into it.
std::map<HWND, platform::TaskbarProgress>& Progress() {
    static std::map<HWND, platform::TaskbarProgress> progress;
    return progress;
}

// Only a session the desktop started is used: an unset address must not make the bus library start a bus of its
// own.
bool SessionBusConfigured() {
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    // Without the address variable, a socket named bus in the user's runtime directory also shows
    // that a session bus is there.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
}

// Does its best and reports nothing: with no application object or no bus the update is dropped,
// and the setters still return S_OK.
void SendLauncherEntry(const platform::TaskbarProgress& p) {
    if (!QCoreApplication::instance() || !SessionBusConfigured())
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QVariantMap properties;
    const bool shown = p.state != TBPF_NOPROGRESS;
    double fraction = 0.0;
    // An indeterminate state or a zero total leaves the fraction at 0, which also avoids dividing
    // by zero. The casts keep the division from truncating: 30 of 120 gives 0.25.
    if (p.state != TBPF_INDETERMINATE && p.total > 0)
        fraction = static_cast<double>(p.completed) / static_cast<double>(p.total);
    properties.insert(QStringLiteral("progress"), fraction);
    properties.insert(QStringLiteral("progress-visible"), shown);
    properties.insert(QStringLiteral("urgent"), p.state == TBPF_ERROR);
    QDBusMessage signal =
        QDBusMessage::createSignal(QString::fromLatin1(platform::kLauncherEntryPath),
                                   QStringLiteral("com.canonical.Unity.LauncherEntry"), QStringLiteral("Update"));
    // The address names the application, not the window, so with several windows the latest update
    // is the one announced.
    signal << QString::fromStdWString(platform::LauncherUri()) << properties;
    bus.send(signal);
}

class TaskbarList final : public ITaskbarList3 {
public:
    HRESULT QueryInterface(REFIID riid, void** object) override {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (riid != IID_IUnknown && riid != IID_ITaskbarList3)
            return E_NOINTERFACE;
        *object = static_cast<ITaskbarList3*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override {
        ULONG left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }
    HRESULT HrInit() override { return S_OK; }

    HRESULT SetProgressValue(HWND hwnd, ULONGLONG completed, ULONGLONG total) override {
        if (!::IsWindow(hwnd) || total == 0)
            return E_INVALIDARG;
        platform::TaskbarProgress now;
        {
            std::lock_guard<std::mutex> lock(g_mutex);
            platform::TaskbarProgress& p = Progress()[hwnd];
            // Clamped so that the fraction sent never exceeds 1: 150 of 120 is stored as 120 of
            // 120.
            p.completed = std::min(completed, total);
            p.total = total;
            // A value shows the bar: no progress and the indeterminate state turn into the normal state.
            if (p.state == TBPF_NOPROGRESS || p.state == TBPF_INDETERMINATE)
                p.state = TBPF_NORMAL;
            now = p;
        }
        SendLauncherEntry(now);
        return S_OK;
    }

    HRESULT SetProgressState(HWND hwnd, TBPFLAG flags) override {
        if (!::IsWindow(hwnd))
            return E_INVALIDARG;
        // Exactly one state is accepted; flags combined with each other are refused.
        if (flags != TBPF_NOPROGRESS && flags != TBPF_INDETERMINATE && flags != TBPF_NORMAL && flags != TBPF_ERROR &&
            flags != TBPF_PAUSED)
            return E_INVALIDARG;
        platform::TaskbarProgress now;
        {
            std::lock_guard<std::mutex> lock(g_mutex);
            platform::TaskbarProgress& p = Progress()[hwnd];
            p.state = flags;
            // Forgets the old amounts, so a later switch to the normal state starts from 0 rather
            // than from the last value.
            if (flags == TBPF_NOPROGRESS)
                p.completed = p.total = 0;
            now = p;
        }
        SendLauncherEntry(now);
        return S_OK;
    }

private:
    ~TaskbarList() override = default;
    std::atomic<ULONG> m_refs{1};
};

}  // namespace

namespace platform {

TaskbarProgress GetTaskbarProgress(HWND hwnd) {
    std::lock_guard<std::mutex> lock(g_mutex);
    // Uses find rather than the index operator, so asking about an unknown window adds no entry
    // and gives a default one.
    auto it = Progress().find(hwnd);
    return it == Progress().end() ? TaskbarProgress{} : it->second;
}

std::wstring LauncherUri() {
    return L"application://" + DesktopEntryFileName();
}

namespace detail {

HRESULT CreateTaskbarList(REFIID riid, void** object) {
    auto* list = new TaskbarList();
    HRESULT hr = list->QueryInterface(riid, object);
    // Drops the creator's reference, leaving the caller's, or deletes the object if the interface
    // was refused.
    list->Release();
    return hr;
}

}  // namespace detail
}  // namespace platform
