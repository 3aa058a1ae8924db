/*
 * Checks the digest and naming helpers against fixed outputs: MD5 and hex text in capitals, a wide
 * form that agrees with the narrow one, and a font key made of a CRC register plus weighted style
 * numbers. Unique file names have no fixed value to compare with, so that test checks their form
 * and counts the distinct ones. The tests share no fixture or state.
 */
#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "core/Digests.h"
#include "core/TextConversions.h"

namespace {

TEST(Digests, Md5AndHexTextsOfKnownInputs) {
    struct Case {
        std::string input;
        std::string md5;
    };
    const Case cases[] = {
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Md5Hex(c.input), c.md5) << c.input;

    EXPECT_EQ(HexEncode("a.b"), "612E62");
    // The explicit length keeps the leading zero byte; built from the bare literal, the string
    // would end there and be empty.
    EXPECT_EQ(HexEncode(std::string("\x00\xff", 2)), "00FF");
    EXPECT_EQ(HexEncode(""), "");
}

TEST(Digests, Md5HexWideDigestsTheUtf8FormOfTheText) {
    EXPECT_EQ(Md5HexWide(L"abc"), L"900150983CD24FB0D6963F7D28E17F72");
    // The per-user folder name: ids differing only in case give different folders.
    EXPECT_NE(Md5HexWide(L"User"), Md5HexWide(L"user"));
    EXPECT_EQ(Md5HexWide(L"사용자"), AnsiToWide(Md5Hex("사용자")));
}

TEST(Digests, FontInfoKeyIsCrcRegisterOverUtf16BytesPlusWeightedStyles) {
    // Register values (no final inversion) over the UTF-16LE bytes of each face.
    struct Case {
        const wchar_t* face;
        UINT crc;
    };
    const Case cases[] = {
        {L"A", 0x57449344u},    {L"gulim", 0x22B57536u},
        {L"굴림", 0x118B3387u}, {L"\U0001F600", 0x3E0B9BC4u},  // a surrogate pair in UTF-16
        {L"", 0xFFFFFFFFu},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MakeFontInfoKey(c.face, 0, 0, 0, 0, 0), c.crc);

    // Changing one argument at a time shows its weight as the distance from base. The empty face
    // leaves the register at 0xFFFFFFFF, so adding 32 wraps to 31.
    const UINT base = MakeFontInfoKey(L"A", 0, 0, 0, 0, 0);
    EXPECT_EQ(MakeFontInfoKey(L"A", 1, 0, 0, 0, 0), base + 8);
    EXPECT_EQ(MakeFontInfoKey(L"A", 0, 1, 0, 0, 0), base + 16);
    EXPECT_EQ(MakeFontInfoKey(L"A", 0, 0, 1, 0, 0), base + 2);
    EXPECT_EQ(MakeFontInfoKey(L"A", 0, 0, 0, 1, 0), base + 4);
    EXPECT_EQ(MakeFontInfoKey(L"A", 0, 0, 0, 0, 1), base + 32);
    // Unsigned arithmetic wraps instead of overflowing.
    EXPECT_EQ(MakeFontInfoKey(L"", 0, 0, 0, 0, 1), 31u);
    // Modulo 2^32 the negative size takes away 96 and the weight adds 11200, so the key is base +
    // 11104.
    EXPECT_EQ(MakeFontInfoKey(L"A", -12, 700, 0, 0, 0), base + 8u * static_cast<UINT>(-12) + 16u * 700u);
}

TEST(Digests, UniqueFileNamesNeverRepeatInARun) {
    // A tight loop runs many calls within one millisecond.
    std::set<std::wstring> names;
    for (int i = 0; i < 1000; ++i) {
        const CString name = MakeUniqueFileName(L".VorbelThumb");
        ASSERT_EQ(name.GetLength(), 32 + 12);
        EXPECT_EQ(name.Right(12), L".VorbelThumb");
        EXPECT_EQ(name.Left(32).SpanIncluding(L"0123456789ABCDEF").GetLength(), 32) << name.GetString();
        names.insert(name.str());
    }
    EXPECT_EQ(names.size(), 1000u);

    // Nor from several threads at once.
    std::vector<std::vector<std::wstring>> perThread(4);
    std::vector<std::thread> threads;
    for (auto& out : perThread) {
        // Each thread appends only to its own vector, and perThread is not resized while they run,
        // so no lock is needed.
        threads.emplace_back([&out] {
            for (int i = 0; i < 250; ++i)
                out.push_back(MakeUniqueFileName(L"").str());
        });
    }
    for (auto& t : threads)
        t.join();
    std::set<std::wstring> threaded;
    for (const auto& out : perThread)
        threaded.insert(out.begin(), out.end());
    // 4 threads times 250 names; the set drops duplicates, so one repeat would make it smaller.
    EXPECT_EQ(threaded.size(), 1000u);
    EXPECT_EQ(MakeUniqueFileName(L"").GetLength(), 32);
}

}  // namespace
