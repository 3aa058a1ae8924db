// A whole file's bytes, read or written in one call (binary, no conversions).
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace vorbel_test {

// The file's bytes; empty when it cannot be read.
inline std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces the file's contents with the bytes.
inline void WriteAll(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace vorbel_test
