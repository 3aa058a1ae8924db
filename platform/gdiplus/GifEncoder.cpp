// A GIF89a writer for one frame: an exact palette when the picture has few colours, otherwise a 252-colour cube
// with error diffusion; pixels less than half opaque become the transparent index.
#include <QImage>
#include <unordered_map>
#include <vector>

#include "platform/gdiplus/Internal.h"

namespace Gdiplus::detail {

namespace {

// Packs codes of varying width into bytes, lowest bits first, as GIF requires. Fewer than 8 bits
// remain pending between calls, so a 12-bit code fits the accumulator easily.
class BitWriter {
public:
    void Write(unsigned code, int size) {
        accumulator_ |= std::uint32_t(code) << bits_;
        bits_ += size;
        while (bits_ >= 8) {
            bytes_.push_back(char(accumulator_ & 0xFF));
            accumulator_ >>= 8;
            bits_ -= 8;
        }
    }
    // Flushes a last partial byte, its unused high bits zero.
    QByteArray Finish() {
        if (bits_ > 0)
            bytes_.push_back(char(accumulator_ & 0xFF));
        accumulator_ = 0;
        bits_ = 0;
        return bytes_;
    }

private:
    std::uint32_t accumulator_ = 0;
    int bits_ = 0;
    QByteArray bytes_;
};

// LZW compression of the palette indices, which must not be empty and must be below the clear
// code. For a minimum size of 2 the clear code is 4, the end code 5, and new strings start at 6
// with 3-bit codes.
QByteArray Lzw(const std::vector<std::uint8_t>& indices, int minCodeSize) {
    const unsigned clearCode = 1u << minCodeSize;
    const unsigned endCode = clearCode + 1;
    BitWriter out;
    int codeSize = minCodeSize + 1;
    unsigned maxCode = endCode;
    std::unordered_map<std::uint32_t, unsigned> table;
    out.Write(clearCode, codeSize);
    unsigned current = indices[0];
    for (std::size_t i = 1; i < indices.size(); ++i) {
        // A string is identified by the code of its prefix and the index that extends it. Codes
        // stay below 4096 and indices below 256, so the pair is unique in 20 bits.
        const std::uint32_t key = (std::uint32_t(current) << 8) | indices[i];
        auto found = table.find(key);
        if (found != table.end()) {
            current = found->second;
            continue;
        }
        out.Write(current, codeSize);
        table[key] = ++maxCode;
        // Adding code 8 while writing 3-bit codes makes the next one 4 bits wide. The decoder
        // learns entries one code later, so widening sooner would put the two out of step.
        if (maxCode >= (1u << codeSize))
            ++codeSize;
        // Codes may not exceed 12 bits, so the table restarts here. The clear code goes out at the
        // old width, before the width is reset.
        if (maxCode == 4095) {
            out.Write(clearCode, codeSize);
            table.clear();
            codeSize = minCodeSize + 1;
            maxCode = endCode;
        }
        current = indices[i];
    }
    out.Write(current, codeSize);
    out.Write(endCode, codeSize);
    return out.Finish();
}

void PutWord(QByteArray& out, int value) {
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}

}  // namespace

// Returns empty bytes for a null image or one whose sides do not fit the format's 16-bit size
// fields.
QByteArray EncodeGif(const QImage& image) {
    if (image.isNull() || image.width() > 65535 || image.height() > 65535)
        return {};
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    const int w = argb.width(), h = argb.height();
    std::vector<std::uint8_t> indices(std::size_t(w) * h);
    std::vector<QRgb> palette;
    bool transparent = false;

    // Exact palette when the opaque colours fit beside a transparent entry.
    std::unordered_map<QRgb, std::uint8_t> exact;
    bool fits = true;
    for (int y = 0; y < h && fits; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            if (qAlpha(row[x]) < 128) {
                transparent = true;
                continue;
            }
            // Alpha is forced to full so that pixels differing in alpha alone share one palette
            // entry.
            const QRgb c = row[x] | 0xFF000000u;
            if (exact.count(c))
                continue;
            // At most 255 colours are accepted, which leaves one of the 256 indices for
            // transparency.
            if (exact.size() >= 255) {
                fits = false;
                break;
            }
            exact.emplace(c, std::uint8_t(exact.size()));
        }
    }
    if (fits) {
        palette.resize(exact.size());
        for (const auto& [color, index] : exact)
            palette[index] = color;
        const std::uint8_t transparentIndex = std::uint8_t(palette.size());
        for (int y = 0; y < h; ++y) {
            const QRgb* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
            for (int x = 0; x < w; ++x) {
                indices[std::size_t(y) * w + x] = qAlpha(row[x]) < 128 ? transparentIndex : exact[row[x] | 0xFF000000u];
            }
        }
        if (transparent)
            palette.push_back(0);
    } else {
        // 6 red, 7 green and 6 blue levels make 252 colours; index 252 then serves as the
        // transparent entry.
        QVector<QRgb> cube;
        for (int r = 0; r < 6; ++r) {
            for (int g = 0; g < 7; ++g) {
                for (int b = 0; b < 6; ++b)
                    cube.push_back(qRgb(r * 255 / 5, g * 255 / 6, b * 255 / 5));
            }
        }
        const QImage mapped = argb.convertToFormat(QImage::Format_RGB32)
                                  .convertToFormat(QImage::Format_Indexed8, cube, Qt::DiffuseDither);
        for (int y = 0; y < h; ++y) {
            const QRgb* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
            const uchar* mappedRow = mapped.constScanLine(y);
            for (int x = 0; x < w; ++x) {
                const bool clear = qAlpha(row[x]) < 128;
                transparent = transparent || clear;
                indices[std::size_t(y) * w + x] = clear ? std::uint8_t(cube.size()) : mappedRow[x];
            }
        }
        palette.assign(cube.begin(), cube.end());
        if (transparent)
            palette.push_back(0);
    }
    if (palette.empty())
        palette.push_back(0);

    // The table size must be a power of two: 3 colours take 2 bits and 4 entries, and unused
    // entries are written as black.
    int tableBits = 1;
    while ((1u << tableBits) < palette.size())
        ++tableBits;
    const int minCodeSize = std::max(2, tableBits);

    QByteArray out("GIF89a");
    PutWord(out, w);
    PutWord(out, h);
    // The top bit announces a global colour table and the low three bits hold its size: 252
    // colours need 8 bits, giving 0xF7.
    out.append(char(0x80 | ((tableBits - 1) << 4) | (tableBits - 1)));
    out.append(char(0));
    out.append(char(0));
    for (int i = 0; i < (1 << tableBits); ++i) {
        const QRgb c = i < int(palette.size()) ? palette[i] : 0;
        out.append(char(qRed(c)));
        out.append(char(qGreen(c)));
        out.append(char(qBlue(c)));
    }
    // The transparency extension has to come before the image it applies to. The transparent entry
    // was appended last, hence the index.
    if (transparent) {
        out.append("\x21\xF9\x04\x01\x00\x00", 6);
        out.append(char(palette.size() - 1));
        out.append(char(0));
    }
    out.append(char(0x2C));
    PutWord(out, 0);
    PutWord(out, 0);
    PutWord(out, w);
    PutWord(out, h);
    out.append(char(0));
    out.append(char(minCodeSize));
    const QByteArray data = Lzw(indices, minCodeSize);
    // Data travels in blocks of at most 255 bytes, each led by its length: 600 bytes become 255,
    // 255 and 90. A zero length ends the chain.
    for (qsizetype pos = 0; pos < data.size(); pos += 255) {
        const qsizetype n = std::min<qsizetype>(255, data.size() - pos);
        out.append(char(n));
        out.append(data.constData() + pos, n);
    }
    out.append(char(0));
    out.append(char(0x3B));
    return out;
}

}  // namespace Gdiplus::detail
