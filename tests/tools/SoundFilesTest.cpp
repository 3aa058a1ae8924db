// The alarm sounds in the build's install folder: one playable 16-bit PCM wave file for every row of the
// settings' sound table.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "tests/tools/InstallFolder.h"

namespace {

// The sound table, in its order: the name shown in the settings and the file played.
struct Row {
    const char* name;
    const char* file;
};
const Row kSounds[] = {
    {"보벨", "V1.wav"},        {"보앤벨", "V3.wav"},      {"메시지왔어요~", "V2.wav"}, {"히릿", "V4.wav"},
    {"유후", "V5.wav"},        {"보벨멜로디1", "M1.wav"}, {"보벨멜로디2", "M2.wav"},   {"보벨멜로디3", "M3.wav"},
    {"보벨멜로디4", "M4.wav"}, {"보벨멜로디5", "M5.wav"}, {"삼중톤", "tri.wav"},       {"소리1", "S1.wav"},
    {"소리2", "S2.wav"},       {"소리3", "S3.wav"},       {"소리4", "S4.wav"},         {"소리5", "S5.wav"},
    {"소리6", "S6.wav"},       {"소리7", "S7.wav"},       {"소리8", "S8.wav"},         {"소리9", "S9.wav"},
    {"소리10", "S10.wav"},     {"뾱?", "pim.wav"},        {"쀽?", "05.wav"},           {"뿅!", "pom.wav"},
    {"뿡!", "06.wav"},         {"쓩", "09.wav"},          {"뿌르릉", "10.wav"},        {"멍멍1", "011.wav"},
    {"멍멍2", "012.wav"},      {"꽥꽥", "02.wav"},        {"개굴", "03.wav"},          {"짹짹", "04.wav"},
    {"끼익", "07.wav"},        {"또롱", "08.wav"},
};

std::uint32_t Le32(const std::vector<char>& b, std::size_t at) {
    return std::uint32_t(std::uint8_t(b[at])) | std::uint32_t(std::uint8_t(b[at + 1])) << 8 |
           std::uint32_t(std::uint8_t(b[at + 2])) << 16 | std::uint32_t(std::uint8_t(b[at + 3])) << 24;
}
std::uint16_t Le16(const std::vector<char>& b, std::size_t at) {
    return std::uint16_t(std::uint8_t(b[at]) | std::uint8_t(b[at + 1]) << 8);
}

}  // namespace

TEST(SoundFiles, EveryAlarmSoundIsAShortAudiblePcmWave) {
    ASSERT_EQ(std::size(kSounds), 34u);
    std::set<std::vector<char>> distinct;
    for (const Row& row : kSounds) {
        SCOPED_TRACE(row.file);
        std::ifstream file(InstallPath(std::string("Sound/") + row.file), std::ios::binary);
        ASSERT_TRUE(file.good());
        std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        ASSERT_GE(bytes.size(), 44u);
        ASSERT_EQ(std::memcmp(bytes.data(), "RIFF", 4), 0);
        EXPECT_EQ(Le32(bytes, 4), bytes.size() - 8);
        ASSERT_EQ(std::memcmp(bytes.data() + 8, "WAVEfmt ", 8), 0);
        EXPECT_EQ(Le32(bytes, 16), 16u);
        EXPECT_EQ(Le16(bytes, 20), 1);  // PCM
        const unsigned channels = Le16(bytes, 22);
        const unsigned rate = Le32(bytes, 24);
        EXPECT_EQ(Le16(bytes, 34), 16);  // bits per sample
        EXPECT_EQ(Le32(bytes, 28), rate * channels * 2);
        EXPECT_EQ(Le16(bytes, 32), channels * 2);
        ASSERT_EQ(std::memcmp(bytes.data() + 36, "data", 4), 0);
        const std::uint32_t dataBytes = Le32(bytes, 40);
        ASSERT_EQ(dataBytes, bytes.size() - 44);
        const double seconds = double(dataBytes) / (rate * channels * 2);
        EXPECT_GE(seconds, 0.15);
        EXPECT_LE(seconds, 2.5);  // an alarm, not a song
        // Loud enough to hear, never clipped, and silent at the end (no click when it stops).
        int peak = 0;
        for (std::size_t at = 44; at + 1 < bytes.size(); at += 2)
            peak = std::max(peak, std::abs(int(std::int16_t(Le16(bytes, at)))));
        EXPECT_GT(peak, 8000);
        EXPECT_LT(peak, 32767);
        EXPECT_LT(std::abs(int(std::int16_t(Le16(bytes, bytes.size() - 2)))), 200);
        distinct.insert(std::vector<char>(bytes.begin() + 44, bytes.end()));
    }
    EXPECT_EQ(distinct.size(), std::size(kSounds));  // every choice sounds different
}
