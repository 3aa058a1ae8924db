// Small animated GIF files made in memory, for tests of decoding, frame delays and frame colours.
#pragma once

#include <QByteArray>

#include <cstddef>
#include <vector>

namespace vorbel_test {

// One frame's image data over a table of 4 colours: a clear code before every pixel keeps every code three bits
// wide (no code is ever added to the table), in sub-blocks of at most 255 bytes, ended by an empty one.
inline QByteArray FramePixels(const std::vector<unsigned>& indices) {
    QByteArray data;
    unsigned bits = 0, count = 0;
    auto put = [&](unsigned code) {
        bits |= code << count;
        count += 3;
        while (count >= 8) {
            data.append(char(bits & 0xFF));
            bits >>= 8;
            count -= 8;
        }
    };
    for (unsigned index : indices) {
        put(4);  // clear
        put(index & 3);
    }
    put(5);  // end of information
    if (count)
        data.append(char(bits & 0xFF));
    QByteArray pixels(1, char(2));  // minimum code size
    for (qsizetype at = 0; at < data.size(); at += 255) {
        const QByteArray block = data.mid(at, 255);
        pixels.append(char(block.size()));
        pixels.append(block);
    }
    pixels.append(char(0));
    return pixels;
}

// The start of a looping GIF89a of width x height over a global table of 4 colours (12 bytes of RGB).
inline QByteArray LoopingGifHeader(int width, int height, const char (&palette)[13]) {
    QByteArray gif("GIF89a");
    for (int size : {width, height}) {
        gif.append(char(size & 0xFF));
        gif.append(char(size >> 8));
    }
    gif.append(char(0x91));  // global colour table of 4 entries
    gif.append("\x00\x00", 2);
    gif.append(palette, 12);
    gif.append(
        "\x21\xFF\x0B"
        "NETSCAPE2.0"
        "\x03\x01\x00\x00\x00",
        19);
    return gif;
}

// A 2x2 GIF89a with one frame per delay (hundredths of a second). Each frame is filled with one colour of the palette
// (0 red, 1 green, 2 blue, 3 white): the one colours names for that frame, else its position modulo 4. Every pixel
// is preceded by a clear code, so codes stay three bits wide.
inline QByteArray AnimatedGif(const std::vector<int>& delays, const std::vector<int>& colours = {}) {
    QByteArray gif = LoopingGifHeader(2, 2, "\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF\xFF\xFF\xFF");
    for (std::size_t index = 0; index < delays.size(); ++index) {
        const int delay = delays[index];
        const unsigned colour = unsigned(index < colours.size() ? colours[index] : int(index % 4));
        gif.append("\x21\xF9\x04\x00", 4);
        gif.append(char(delay & 0xFF));
        gif.append(char(delay >> 8));
        gif.append("\x00\x00", 2);
        gif.append("\x2C\x00\x00\x00\x00\x02\x00\x02\x00\x00", 10);
        gif.append(FramePixels(std::vector<unsigned>(4, colour)));
    }
    gif.append(char(0x3B));
    return gif;
}

// A side x side looping GIF89a like an animated sticker: each frame draws a disc in its own opaque colour (frame 0
// 0x3070C0, then 0xC07030) on the transparent palette entry, whose own colour is black, and is cleared before the
// next. The disc reaches to 2 pixels from the edges, so the corners are see-through in every frame.
inline QByteArray DiscGif(int side, int frames = 2) {
    QByteArray gif = LoopingGifHeader(side, side, "\x00\x00\x00\x30\x70\xC0\xC0\x70\x30\xFF\xFF\xFF");
    const double centre = (side - 1) / 2.0, radius = side / 2.0 - 2;
    for (int frame = 0; frame < frames; ++frame) {
        // Restore to the background after the frame, index 0 transparent, 10 hundredths of a second.
        gif.append("\x21\xF9\x04\x09\x0A\x00\x00\x00", 8);
        gif.append("\x2C\x00\x00\x00\x00", 5);
        gif.append(gif.mid(6, 4));  // the frame covers the whole screen
        gif.append(char(0));
        std::vector<unsigned> indices(std::size_t(side) * std::size_t(side), 0);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                if ((x - centre) * (x - centre) + (y - centre) * (y - centre) <= radius * radius)
                    indices[std::size_t(y) * std::size_t(side) + std::size_t(x)] = 1 + unsigned(frame % 2);
        gif.append(FramePixels(indices));
    }
    gif.append(char(0x3B));
    return gif;
}

}  // namespace vorbel_test
