/*
 * Enciphers and deciphers database pages with one process-wide key. SetDbCodecKey derives the key
 * and builds a cipher object for each direction, the two page callbacks run Transform with the
 * matching one, and DbCodecClearKey drops both. All of them share one KeyState and take its lock,
 * so a key change never happens in the middle of a page. Failures are reported as a return of 0,
 * not as exceptions.
 */
#include "core/DbCodec.h"

#include <crypto++/blowfish.h>
#include <crypto++/filters.h>
#include <crypto++/modes.h>

#include <algorithm>
#include <memory>
#include <mutex>

#include "core/Digests.h"
#include "core/MachineQueries.h"
#include "core/TextConversions.h"

namespace {

constexpr int kKeyLength = 32;
constexpr int kBlock = 8;

// While set is true both cipher pointers are non-null; Transform relies on this and dereferences
// them unchecked. Read or change the fields only with the lock held.
struct KeyState {
    std::mutex lock;
    unsigned char key[kKeyLength] = {};
    bool set = false;
    std::unique_ptr<CryptoPP::ECB_Mode<CryptoPP::Blowfish>::Encryption> encryption;
    std::unique_ptr<CryptoPP::ECB_Mode<CryptoPP::Blowfish>::Decryption> decryption;
};

KeyState& State() {
    static KeyState state;
    return state;
}

int Transform(bool encrypt, const void* in, int inLength, void* out, int* outLength) {
    // Zeroed before any check, so every failing path reports a count of 0.
    if (outLength)
        *outLength = 0;
    // A 4096-byte page is 512 blocks and passes; 4100 bytes leave a remainder of 4 and are
    // refused. Length 0 passes and succeeds with a count of 0.
    if (!in || !out || !outLength || inLength < 0 || inLength % kBlock != 0)
        return 0;
    KeyState& state = State();
    std::lock_guard<std::mutex> lock(state.lock);
    if (!state.set)
        return 0;
    try {
        if (encrypt)
            state.encryption->ProcessData(static_cast<CryptoPP::byte*>(out), static_cast<const CryptoPP::byte*>(in),
                                          static_cast<std::size_t>(inLength));
        else
            state.decryption->ProcessData(static_cast<CryptoPP::byte*>(out), static_cast<const CryptoPP::byte*>(in),
                                          static_cast<std::size_t>(inLength));
    } catch (const CryptoPP::Exception&) {
        return 0;
    }
    *outLength = inLength;
    return 1;
}

}  // namespace

int DbCodecGetOverhead(const void*, int, int* overhead) {
    if (!overhead)
        return 0;
    // The length of the encipherment of nothing: no padding is added, so 0.
    std::string sealed;
    // A cipher local to this call, so the answer needs neither a key set beforehand nor the lock.
    CryptoPP::ECB_Mode<CryptoPP::Blowfish>::Encryption cipher;
    const CryptoPP::byte zeroKey[kKeyLength] = {};
    cipher.SetKey(zeroKey, sizeof zeroKey);
    CryptoPP::StringSource source(
        std::string(), true,
        new CryptoPP::StreamTransformationFilter(cipher, new CryptoPP::StringSink(sealed),
                                                 CryptoPP::BlockPaddingSchemeDef::NO_PADDING));
    *overhead = static_cast<int>(sealed.size());
    return 1;
}

void DbCodecClearKey() {
    KeyState& state = State();
    std::lock_guard<std::mutex> lock(state.lock);
    std::fill(std::begin(state.key), std::end(state.key), 0);
    // The cipher objects hold their own expanded form of the key, so wiping the array alone would
    // not forget it.
    state.encryption.reset();
    state.decryption.reset();
    state.set = false;
}

int DbCodecEncryptPage(const void* in, int inLength, void* out, void*, int* outLength) {
    return Transform(true, in, inLength, out, outLength);
}

int DbCodecDecryptPage(const void* in, int inLength, void* out, void*, int* outLength) {
    return Transform(false, in, inLength, out, outLength);
}

void SetDbCodecKey(const CString& text) {
    // Worked out before the lock is taken, so page calls do not wait for the adapter query.
    const std::string digest = Md5Hex(WideToUtf8((text + GetMacAddress()).str()));
    KeyState& state = State();
    std::lock_guard<std::mutex> lock(state.lock);
    // The 32 hex characters themselves are the key bytes, not the 16 bytes they spell. Changing
    // the digest's letter case or the text encoding would make existing databases unreadable.
    std::copy_n(digest.begin(), kKeyLength, state.key);
    state.encryption = std::make_unique<CryptoPP::ECB_Mode<CryptoPP::Blowfish>::Encryption>(state.key, kKeyLength);
    state.decryption = std::make_unique<CryptoPP::ECB_Mode<CryptoPP::Blowfish>::Decryption>(state.key, kKeyLength);
    state.set = true;
}
