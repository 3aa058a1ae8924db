// The desktop's secret store (Secret Service or KWallet, through QtKeychain), for secrets such as the saved login
// password. Each call runs on a worker thread with its own event loop; the caller waits a few seconds at most and
// runs none of its own events meanwhile, so no message re-enters a window half-way through its work. A store that
// does not answer in that time counts as unavailable. Needs a running application object.
#pragma once

#include <string>

namespace platform {

class SecretStore {
public:
    enum class Result {
        Ok,
        NotFound,     // the store runs but holds nothing under that name
        Unavailable,  // no store runs here (or it did not answer in time)
        Failed,       // the store refused (access denied, locked and not opened)
    };

    virtual ~SecretStore() = default;
    virtual Result Write(const std::wstring& name, const std::wstring& secret) = 0;
    virtual Result Read(const std::wstring& name, std::wstring& secret) = 0;
    virtual Result Remove(const std::wstring& name) = 0;
};

// The desktop's store, with the service name "Vorbel".
SecretStore& DesktopSecretStore();

}  // namespace platform
