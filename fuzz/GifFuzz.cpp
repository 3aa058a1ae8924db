// Animated GIFs: the walk over a GIF's blocks that reads each frame's delay (the image reader rewrites a delay of 0,
// so the file's own values are read), on any bytes, and the decoding of the frames with their delays. A walk may
// stop early but never reads past the bytes, and finds no more frames than the bytes can hold.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/gdiplus/Internal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::vector<LONG> delays = Gdiplus::detail::ReadGifFrameDelays(bytes);
    // Each frame takes an image descriptor (10 bytes), a code size and a block terminator.
    if (delays.size() > size / 12)
        std::abort();
    for (LONG delay : delays) {
        if (delay < 0 || delay > 0xFFFF)
            std::abort();
    }
    Gdiplus::detail::ImageData picture;
    Gdiplus::detail::DecodePicture(bytes, picture);
    return 0;
}
