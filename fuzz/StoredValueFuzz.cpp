// Values stored enciphered in the settings (the saved password where no secret store runs, the friend cache, every
// value of an enciphered document): deciphering any text must fail cleanly or succeed, never crash, and what this
// machine enciphers must decipher to the same bytes. The first byte chooses what the rest is.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/Config.h"
#include "core/LoginPasswordStore.h"
#include "core/TextConversions.h"
#include "fuzz/FuzzSupport.h"
#include "platform/system/SecretStore.h"

namespace {

// A desktop without a secret store: the password falls back to the settings document.
class NoSecretStore : public platform::SecretStore {
public:
    Result Write(const std::wstring&, const std::wstring&) override { return Result::Unavailable; }
    Result Read(const std::wstring&, std::wstring&) override { return Result::Unavailable; }
    Result Remove(const std::wstring&) override { return Result::Unavailable; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    vorbel_fuzz::Folder();
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 3) {
        case 0: {  // a stored text, as hexadecimal as it should be or not
            std::string plain;
            DecipherSettingValue(text, plain);
            break;
        }
        case 1: {  // the saved password's fallback in an enciphered settings document
            NoSecretStore secrets;
            CConfig settings;
            settings.Load(nullptr, true, false);
            settings.Tree().put("last_login_pwd", text);
            CLoginPasswordStore(secrets, settings).Load();
            break;
        }
        default: {  // any bytes survive the way there and back
            std::string plain;
            if (!DecipherSettingValue(EncipherSettingValue(text), plain) || plain != text)
                std::abort();
            break;
        }
    }
    return 0;
}
