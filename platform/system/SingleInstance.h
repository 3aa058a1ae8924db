// One running instance per user. A lock file stands for the named mutex: the first instance holds it for its
// whole run (the OS drops it when the process ends, however it ends). A later instance does not start; it hands
// its notice (the "VorbelCreated" code and parameter, and a room id) to the running one over a per-user local
// socket that only the same user can reach, and ends.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/base/Win32Types.h"

namespace platform {

class SingleInstance {
public:
    struct Notice {
        WPARAM code = 0;
        LPARAM param = 0;
        std::wstring roomId;  // at most kMaxRoomIdLength characters
    };
    using Handler = std::function<void(const Notice&)>;
    static constexpr std::size_t kMaxRoomIdLength = 256;

    // The name is the mutex name; any text (it is hashed into the file names).
    explicit SingleInstance(const std::wstring& name);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True for the first instance, which from then on takes notices (when an application object exists to run the
    // socket). False when another instance holds the lock or the lock cannot be made.
    bool Acquire();
    // Stops taking notices and drops the lock.
    void Release();
    bool IsHeld() const;
    // Runs on the thread that called Acquire (the GUI thread), once for every notice received.
    void SetNoticeHandler(Handler handler);

    // From a later instance: delivers the notice to the running one, waiting up to timeoutMs for it to be there
    // and to confirm (a running instance still starting, or on a busy machine, can take many seconds). True when it
    // confirmed.
    static bool SendNotice(const std::wstring& name, const Notice& notice, int timeoutMs = 30000);
    // The private per-user folder of the lock file and the socket: $XDG_RUNTIME_DIR when it is the user's own
    // 0700 folder, else a 0700 folder made under /tmp. Empty when neither is safe to use.
    static std::wstring RuntimeFolder();
    // The socket's path for the name.
    static std::wstring SocketPath(const std::wstring& name);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace platform
