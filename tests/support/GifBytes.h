// Small animated GIF files made in memory, for tests of decoding, frame delays and frame colours.
#pragma once

#include <QByteArray>

#include <cstddef>
#include <vector>

namespace vorbel_test {

// A 2x2 GIF89a with one frame per delay (hundredths of a second). Each frame is filled with one colour of the palette
// (0 red, 1 green, 2 blue, 3 white): the one colours names for that frame, else its position modulo 4. Every pixel
// is preceded by a clear code, so codes stay three bits wide.
inline QByteArray AnimatedGif(const std::vector<int>& delays, const std::vector<int>& colours = {}) {
    QByteArray gif("GIF89a");
    gif.append("\x02\x00\x02\x00", 4);
    gif.append(char(0x91));  // global colour table of 4 entries
    gif.append("\x00\x00", 2);
    gif.append("\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF\xFF\xFF\xFF", 12);
    gif.append(
        "\x21\xFF\x0B"
        "NETSCAPE2.0"
        "\x03\x01\x00\x00\x00",
        19);
    for (std::size_t index = 0; index < delays.size(); ++index) {
        const int delay = delays[index];
        const unsigned colour = unsigned(index < colours.size() ? colours[index] : int(index % 4));
        gif.append("\x21\xF9\x04\x00", 4);
        gif.append(char(delay & 0xFF));
        gif.append(char(delay >> 8));
        gif.append("\x00\x00", 2);
        gif.append("\x2C\x00\x00\x00\x00\x02\x00\x02\x00\x00", 10);
        gif.append(char(2));  // minimum code size
        unsigned bits = 0, count = 0;
        QByteArray data;
        auto put = [&](unsigned code) {
            bits |= code << count;
            count += 3;
            while (count >= 8) {
                data.append(char(bits & 0xFF));
                bits >>= 8;
                count -= 8;
            }
        };
        for (int i = 0; i < 4; ++i) {
            put(4);  // clear
            put(colour);
        }
        put(5);  // end of information
        if (count)
            data.append(char(bits & 0xFF));
        gif.append(char(data.size()));
        gif.append(data);
        gif.append(char(0));
    }
    gif.append(char(0x3B));
    return gif;
}

}  // namespace vorbel_test
