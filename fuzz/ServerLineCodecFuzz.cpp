// The service's line cutting: the client's bytes in chunks, plain or keyed with a key from the input. Every line
// that comes out, keyed back by the sending side, must come out of a fresh codec unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "devserver/ServerLineCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    const std::size_t chunk = 1 + data[0] % 64;
    const std::size_t keyLength = std::min<std::size_t>(data[1] % 40, size - 2);
    std::vector<int> key(data + 2, data + 2 + keyLength);
    const char* bytes = reinterpret_cast<const char*>(data + 2 + keyLength);
    const std::size_t length = size - 2 - keyLength;

    devserver::ServerLineCodec codec;
    codec.SetKey(key);
    std::string line;
    for (std::size_t pos = 0; pos < length && !codec.Overflowed(); pos += chunk) {
        codec.Feed(bytes + pos, std::min(chunk, length - pos));
        while (codec.NextLine(line)) {
            devserver::ServerLineCodec back;
            back.SetKey(key);
            const std::string encoded = back.Encode(line);
            back.Feed(encoded.data(), encoded.size());
            std::string again;
            if (!back.NextLine(again) || again != line)
                std::abort();
        }
    }
    return 0;
}
