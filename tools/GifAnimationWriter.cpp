/*
 * Collects palette-indexed frames and writes them as one looping animated GIF. The constructor
 * fixes the canvas size and palette, AddFrame queues pictures, and Save builds the whole file in
 * memory before writing it in one go. For each frame, Save runs the indices through Compress,
 * which emits variable-width LZW codes into a BitPacker, and cuts the resulting bytes into GIF
 * sub-blocks. Nearest maps a colour to an index in the same padded palette that Save writes out.
 */
#include "tools/GifAnimationWriter.h"

#include <fstream>
#include <unordered_map>

namespace {

// Packs codes into bytes lowest bit first, as GIF requires. Codes 4, 1 and 5 at three bits each
// give 0x4C, then 0x01 from Finish. At most 7 bits wait between calls, so a 12-bit code never
// overflows the accumulator.
class BitPacker {
public:
    void Put(unsigned code, int size) {
        m_accumulator |= std::uint32_t(code) << m_bits;
        m_bits += size;
        while (m_bits >= 8) {
            m_bytes.push_back(std::uint8_t(m_accumulator & 0xFF));
            m_accumulator >>= 8;
            m_bits -= 8;
        }
    }
    std::vector<std::uint8_t> Finish() {
        // The last partial byte goes out with its unused high bits zero.
        if (m_bits > 0)
            m_bytes.push_back(std::uint8_t(m_accumulator & 0xFF));
        return m_bytes;
    }

private:
    std::uint32_t m_accumulator = 0;
    int m_bits = 0;
    std::vector<std::uint8_t> m_bytes;
};

// Variable-length LZW as GIF decoders expect it: clear code first, codes grow to 12 bits, a clear code resets
// the table when it is full.
std::vector<std::uint8_t> Compress(const std::vector<std::uint8_t>& indices, int minCodeSize) {
    const unsigned clearCode = 1u << minCodeSize;
    const unsigned endCode = clearCode + 1;
    std::unordered_map<std::uint32_t, unsigned> table;
    unsigned next = endCode + 1;
    int codeSize = minCodeSize + 1;
    BitPacker out;
    out.Put(clearCode, codeSize);
    if (indices.empty()) {
        out.Put(endCode, codeSize);
        return out.Finish();
    }
    // The prefix is the code of the longest run matched so far. With a minimum code size of 2,
    // indices 1, 1, 1 come out as 4 (clear), 1, 6, 5 (end), since 6 was assigned to the pair 1, 1.
    unsigned prefix = indices[0];
    for (std::size_t i = 1; i < indices.size(); ++i) {
        // A prefix stays below 4096 and an index takes 8 bits, so each pair gets its own key.
        std::uint32_t key = (std::uint32_t(prefix) << 8) | indices[i];
        auto found = table.find(key);
        if (found != table.end()) {
            prefix = found->second;
            continue;
        }
        out.Put(prefix, codeSize);
        if (next < 4096) {
            table.emplace(key, next++);
            // A decoder adds each entry one code later than this table does, so the width grows
            // only once the code just assigned needs it: from 3 to 4 bits after code 8, not after
            // 7.
            if (next > (1u << codeSize) && codeSize < 12)
                ++codeSize;
        } else {
            out.Put(clearCode, codeSize);
            table.clear();
            next = endCode + 1;
            codeSize = minCodeSize + 1;
        }
        prefix = indices[i];
    }
    out.Put(prefix, codeSize);
    out.Put(endCode, codeSize);
    return out.Finish();
}

// GIF stores 16-bit numbers low byte first: 300 becomes 0x2C, 0x01.
void PutWord(std::vector<std::uint8_t>& out, int value) {
    out.push_back(std::uint8_t(value & 0xFF));
    out.push_back(std::uint8_t((value >> 8) & 0xFF));
}

}  // namespace

CGifAnimationWriter::CGifAnimationWriter(int width, int height, std::vector<std::uint32_t> palette)
    : m_width(width), m_height(height), m_tableBits(1), m_palette(std::move(palette)) {
    // The colour table length must be a power of two from 2 to 256. Five colours give 3 bits and 8
    // entries, the spare ones black; colours past 256 are cut off.
    while ((1u << m_tableBits) < m_palette.size() && m_tableBits < 8)
        ++m_tableBits;
    m_palette.resize(std::size_t(1) << m_tableBits, 0);
}

// Frames play in the order added. Each needs width times height indices, row by row, and a delay
// in hundredths of a second.
void CGifAnimationWriter::AddFrame(std::vector<std::uint8_t> indices, int delay) {
    m_frames.push_back({std::move(indices), delay});
}

// Smallest squared RGB distance wins, ignoring alpha; on a tie the lower index is kept.
std::uint8_t CGifAnimationWriter::Nearest(std::uint32_t argb) const {
    int best = 0;
    long bestDistance = -1;
    for (std::size_t i = 0; i < m_palette.size(); ++i) {
        long distance = 0;
        for (int shift = 0; shift < 24; shift += 8) {
            long d = long((argb >> shift) & 0xFF) - long((m_palette[i] >> shift) & 0xFF);
            distance += d * d;
        }
        if (bestDistance < 0 || distance < bestDistance) {
            bestDistance = distance;
            best = int(i);
        }
    }
    return std::uint8_t(best);
}

bool CGifAnimationWriter::Save(const std::string& path) const {
    std::vector<std::uint8_t> out = {'G', 'I', 'F', '8', '9', 'a'};
    PutWord(out, m_width);
    PutWord(out, m_height);
    // Flags a global colour table and stores its size as bits minus one: 256 colours give 0xF7.
    out.push_back(std::uint8_t(0x80 | ((m_tableBits - 1) << 4) | (m_tableBits - 1)));
    out.push_back(std::uint8_t(m_transparent < 0 ? 0 : m_transparent));  // background index
    out.push_back(0);                                                    // square pixels
    for (std::uint32_t color : m_palette) {
        out.push_back(std::uint8_t((color >> 16) & 0xFF));
        out.push_back(std::uint8_t((color >> 8) & 0xFF));
        out.push_back(std::uint8_t(color & 0xFF));
    }
    // Loop for ever.
    const std::uint8_t loop[] = {0x21, 0xFF, 0x0B, 'N', 'E',  'T',  'S',  'C',  'A', 'P',
                                 'E',  '2',  '.',  '0', 0x03, 0x01, 0x00, 0x00, 0x00};
    out.insert(out.end(), std::begin(loop), std::end(loop));
    // GIF does not allow a minimum code size below 2, even for a two-colour palette.
    const int minCodeSize = m_tableBits < 2 ? 2 : m_tableBits;
    for (const Frame& frame : m_frames) {
        // Graphic control: each frame replaces the last whole (no transparency), with its delay; with a transparent
        // index the frame's area is cleared to the background first, so a moving picture leaves no trail.
        if (m_transparent < 0) {
            out.insert(out.end(), {0x21, 0xF9, 0x04, 0x04});
            PutWord(out, frame.delay);
            out.insert(out.end(), {0x00, 0x00});
        } else {
            out.insert(out.end(), {0x21, 0xF9, 0x04, 0x09});
            PutWord(out, frame.delay);
            out.insert(out.end(), {std::uint8_t(m_transparent), 0x00});
        }
        out.push_back(0x2C);
        PutWord(out, 0);
        PutWord(out, 0);
        PutWord(out, m_width);
        PutWord(out, m_height);
        out.push_back(0);
        out.push_back(std::uint8_t(minCodeSize));
        std::vector<std::uint8_t> data = Compress(frame.indices, minCodeSize);
        // A sub-block's length is a single byte, so the data is split into runs of at most 255;
        // the zero after the loop ends the frame's data.
        for (std::size_t at = 0; at < data.size(); at += 255) {
            std::size_t n = std::min<std::size_t>(255, data.size() - at);
            out.push_back(std::uint8_t(n));
            out.insert(out.end(), data.begin() + long(at), data.begin() + long(at + n));
        }
        out.push_back(0);
    }
    out.push_back(0x3B);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
    // If the file could not be opened, the write does nothing and the stream stays failed, so the
    // result is false.
    return bool(file);
}
