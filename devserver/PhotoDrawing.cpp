/*
 * Paints the demo photos in memory and packs them as PNG bytes. DrawProfilePhotoPng derives a
 * colour from the seed, fills a buffer with three bytes per pixel and hands it to EncodePng, which
 * builds the PNG from checksummed chunks.
 */
#include "devserver/PhotoDrawing.h"

#include <cryptopp/filters.h>
#include <cryptopp/zlib.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "devserver/Codec.h"

namespace devserver {

std::uint32_t Crc32(const std::string& bytes, std::uint32_t previous) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    // Undoes the final inversion of the previous call, so the sum runs on as if the bytes had
    // never been split; a previous of 0 gives the starting value 0xFFFFFFFF.
    std::uint32_t crc = previous ^ 0xFFFFFFFFu;
    for (unsigned char b : bytes)
        crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

namespace {

void AppendBigEndian(std::string& out, std::uint32_t value) {
    out.push_back(static_cast<char>(value >> 24));
    out.push_back(static_cast<char>(value >> 16));
    out.push_back(static_cast<char>(value >> 8));
    out.push_back(static_cast<char>(value));
}

// The length counts the data alone, while the CRC covers the four type letters too: IEND has
// length 0 but still a CRC over its name.
void AppendChunk(std::string& png, const char* type, const std::string& data) {
    AppendBigEndian(png, static_cast<std::uint32_t>(data.size()));
    std::string body = std::string(type, 4) + data;
    png += body;
    AppendBigEndian(png, Crc32(body));
}

struct Colour {
    double r, g, b;
};

Colour Mix(const Colour& a, const Colour& b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Coverage of a pixel by a shape whose signed distance (negative inside) is d, over about one pixel of edge.
double Coverage(double d) {
    // Gives 1 from d = -0.5 inwards, 0.5 right on the edge and 0 from d = 0.5 outwards.
    return std::clamp(0.5 - d, 0.0, 1.0);
}

}  // namespace

std::string EncodePng(int width, int height, const std::vector<std::uint8_t>& rgb) {
    std::string header;
    AppendBigEndian(header, static_cast<std::uint32_t>(width));
    AppendBigEndian(header, static_cast<std::uint32_t>(height));
    header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, no filter choice, no interlace
    std::string raw;
    raw.reserve(static_cast<std::size_t>(height) * (1 + 3 * static_cast<std::size_t>(width)));
    for (int y = 0; y < height; ++y) {
        raw.push_back('\0');  // row filter: none
        // The caller must supply width * height * 3 bytes; the size is not checked here.
        const auto* row = rgb.data() + static_cast<std::size_t>(y) * 3 * static_cast<std::size_t>(width);
        raw.append(reinterpret_cast<const char*>(row), 3 * static_cast<std::size_t>(width));
    }
    std::string compressed;
    // Passing true pumps all of raw within the constructor, so compressed is complete when this
    // statement ends; the source owns the filters made with new.
    CryptoPP::StringSource source(raw, true, new CryptoPP::ZlibCompressor(new CryptoPP::StringSink(compressed)));
    std::string png("\x89PNG\r\n\x1a\n", 8);
    AppendChunk(png, "IHDR", header);
    AppendChunk(png, "IDAT", compressed);
    AppendChunk(png, "IEND", std::string());
    return png;
}

std::string DrawProfilePhotoPng(const std::string& seed, int size) {
    // The seed's digest picks the hue; the figure is a lighter tint of the same.
    const std::string digest = Md5Hex(seed);
    // Four hex digits scaled to 0 <= hue < 6, so the whole part picks a sextant: "4000" gives 1.5,
    // x = 0.5 and the colour {0.5, 1, 0}.
    const double hue = std::stoi(digest.substr(0, 4), nullptr, 16) / 65536.0 * 6.0;
    const double x = 1.0 - std::fabs(std::fmod(hue, 2.0) - 1.0);
    const Colour sextants[] = {{1, x, 0}, {x, 1, 0}, {0, 1, x}, {0, x, 1}, {x, 0, 1}, {1, 0, x}};
    const Colour pure = sextants[static_cast<int>(hue) % 6];
    const Colour top = Mix(pure, {1, 1, 1}, 0.35);
    const Colour bottom = Mix(pure, {0, 0, 0}, 0.25);
    const Colour figure = Mix(pure, {1, 1, 1}, 0.8);

    const double s = size;
    // All measures scale with the size. At 100 pixels the head spans y 21 to 59 and the body
    // starts at y 65, its lower part cut off by the bottom edge.
    const double headX = 0.5 * s, headY = 0.4 * s, headR = 0.19 * s;
    const double bodyX = 0.5 * s, bodyY = 0.98 * s, bodyRx = 0.36 * s, bodyRy = 0.33 * s;
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 3);
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            const double cx = px + 0.5, cy = py + 0.5;
            Colour c = Mix(top, bottom, cy / s);
            const double head = std::hypot(cx - headX, cy - headY) - headR;
            // An ellipse's distance, close enough near its edge for the edge's softening.
            const double ex = (cx - bodyX) / bodyRx, ey = (cy - bodyY) / bodyRy;
            // Scaled back to pixels because Coverage expects them: 5 pixels straight above the
            // body this gives 5.
            const double body = (std::sqrt(ex * ex + ey * ey) - 1.0) * std::min(bodyRx, bodyRy);
            // The larger coverage, not the sum, keeps the blend within 0 to 1.
            c = Mix(c, figure, std::max(Coverage(head), Coverage(body)));
            auto* p =
                &rgb[(static_cast<std::size_t>(py) * static_cast<std::size_t>(size) + static_cast<std::size_t>(px)) *
                     3];
            p[0] = static_cast<std::uint8_t>(std::lround(c.r * 255));
            p[1] = static_cast<std::uint8_t>(std::lround(c.g * 255));
            p[2] = static_cast<std::uint8_t>(std::lround(c.b * 255));
        }
    }
    return EncodePng(size, size, rgb);
}

}  // namespace devserver
