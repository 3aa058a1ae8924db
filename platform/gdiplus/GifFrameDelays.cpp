// Reads the frame delays straight from a GIF's blocks, since the image reader rewrites a delay of 0.
#include "platform/gdiplus/Internal.h"

namespace Gdiplus::detail {

std::vector<LONG> ReadGifFrameDelays(const QByteArray& bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype size = bytes.size();
    std::vector<LONG> delays;
    if (size < 13 || (bytes.left(6) != "GIF89a" && bytes.left(6) != "GIF87a"))
        return {};
    qsizetype at = 13;
    if (p[10] & 0x80)
        at += 3 * (qsizetype(1) << ((p[10] & 0x07) + 1));
    // Skips a chain of data sub-blocks; false when it runs past the end.
    auto skipSubBlocks = [&]() {
        while (at < size) {
            const int length = p[at++];
            if (length == 0)
                return true;
            at += length;
        }
        return false;
    };
    LONG pending = 0;
    while (at < size) {
        const unsigned char introducer = p[at++];
        if (introducer == 0x3B)
            return delays;
        if (introducer == 0x21) {
            if (at >= size)
                return {};
            const unsigned char label = p[at++];
            if (label == 0xF9 && at + 5 <= size && p[at] >= 3)
                pending = LONG(p[at + 2] | (p[at + 3] << 8));
            if (!skipSubBlocks())
                return {};
            continue;
        }
        if (introducer != 0x2C || at + 9 > size)
            return {};
        const unsigned char packed = p[at + 8];
        at += 9;
        if (packed & 0x80)
            at += 3 * (qsizetype(1) << ((packed & 0x07) + 1));
        ++at;  // the minimum code size
        if (at > size || !skipSubBlocks())
            return {};
        delays.push_back(pending);
        pending = 0;
    }
    // A file without its trailer still names the frames it holds.
    return delays;
}

}  // namespace Gdiplus::detail
