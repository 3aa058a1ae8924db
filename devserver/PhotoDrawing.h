// The demo profile photos: a head-and-shoulders figure on a colour of its own for every seed text, as PNG bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace devserver {

// A square picture of size x size pixels; the same seed always gives the same picture.
std::string DrawProfilePhotoPng(const std::string& seed, int size);
// An 8-bit RGB PNG of the given pixels (3 bytes each, rows top to bottom).
std::string EncodePng(int width, int height, const std::vector<std::uint8_t>& rgb);
// The CRC-32 of PNG chunks (and zip), continued over bytes from the CRC of what came before them (0 at the start).
std::uint32_t Crc32(const std::string& bytes, std::uint32_t previous = 0);

}  // namespace devserver
