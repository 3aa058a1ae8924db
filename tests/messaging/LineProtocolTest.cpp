/*
 * Checks the keying arithmetic of the line protocol, the cutting of a received byte stream into
 * lines, and the small text parsers, all on data held in memory. Encoding subtracts a key element
 * from each byte and reading adds it back, modulo 256. The encoder's key position runs on through
 * one whole call, while the reader starts again at 0 for each line, so the two agree when one call
 * encodes one line. Binary data sits in std::string, whose stored length allows zero bytes.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "messaging/KeyedLineReader.h"
#include "messaging/SocketDataHandler.h"
#include "messaging/SocketParsingUtil.h"

namespace {

using U = CSocketParsingUtil;

// Takes ints so that sums such as 'a' - 1 and values above 127 can be listed without a narrowing
// error. The cast keeps the low eight bits, so 255 becomes the byte 0xFF, and a 0 does not end the
// string.
std::string Bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values)
        s.push_back(static_cast<char>(v));
    return s;
}

TEST(KeyStream, EncodingDropsEmbeddedCrAndWrapsTheKey) {
    const std::vector<int> key = {1, 2, 3};
    struct Case {
        std::string plain;
        std::string keyed;
    };
    // Key positions count the bytes written: in the first case the dropped CR uses up no key
    // element, so 'b' is the third byte and has 3 subtracted. In the third case 0 - 1 and 1 - 2
    // both wrap to 255.
    const Case cases[] = {
        // The embedded CR LF travels as a bare LF; only the terminating CR LF keeps its CR.
        {"a\r\nb\r\n", Bytes({'a' - 1, '\n' - 2, 'b' - 3, '\r' - 1, '\n' - 2})},
        // The fourth byte uses key element 0 again.
        {"abcd", Bytes({'a' - 1, 'b' - 2, 'c' - 3, 'd' - 1})},
        {std::string("\x00\x01", 2), Bytes({255, 255})},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(U::KeyedEncode(c.plain, key), c.keyed) << c.plain;
    EXPECT_EQ(U::KeyedEncode("6:x\r\n", {}), "") << "nothing can be keyed before the key exchange";
    // The bytes of the first case above in hexadecimal: 0x61 - 1 = 60, 0x0A - 2 = 08, 0x62 - 3 =
    // 5F, 0x0D - 1 = 0C, 0x0A - 2 = 08.
    EXPECT_EQ(U::KeyedHex("a\r\nb\r\n", key), "60085F0C08");
}

TEST(KeyStream, LineKeyFromServerMaterialAndAuthText) {
    std::vector<int> server, client, key;
    U::HexToInts("0AFF7f", server);
    U::StringToInts("AB", client);
    U::BuildLineKey(server, client, key);
    // The key is as long as the server material, and the client text repeats under it: 10 + 65 =
    // 75, 255 + 66 = 321 wraps to 65, and 127 meets 'A' again for 192.
    EXPECT_EQ(key, (std::vector<int>{10 + 65, (255 + 66) % 256, (127 + 65) % 256}));
    std::vector<int> none;
    U::BuildLineKey({}, client, none);
    EXPECT_TRUE(none.empty());
}

TEST(KeyStream, WebKeyFieldsDecodeWhatKeyedHexProduced) {
    const std::vector<int> webKey = {200, 7, 99, 13};
    std::string name = "홍길동";
    // A start value that must be ignored: decoding begins at key element 0 and overwrites it. The
    // name is nine bytes in UTF-8, so 9 % 4 = 1 comes back.
    std::size_t position = 99;
    std::string decoded = U::DecodeKeyedBytes(U::HexToBytesStrict(U::KeyedHex(name, webKey)), webKey, position);
    EXPECT_EQ(decoded, name);
    EXPECT_EQ(position, name.size() % webKey.size());
}

TEST(KeyStream, FixedVectorsDecodeAsWorkedOutByHand) {
    // Received line bytes: each byte plus the key element of its position in the line (from 0 at every line).
    CKeyedLineReader reader;
    // 0x3E + 10 is 'H', 0x55 + 20 is 'i', 0xEF + 30 wraps to CR, and 0x00 + 10, with the key begun
    // again, is LF. The fifth byte opens a new line, so 0x37 also takes 10, not 20, and gives 'A'.
    const std::string stream = Bytes({0x3E, 0x55, 0xEF, 0x00, 0x37, 0xF9, 0xEC});  // "Hi" and "A", key 10 20 30
    reader.Append(stream.data(), stream.size());
    const std::vector<int> key = {10, 20, 30};
    std::string first, second;
    ASSERT_EQ(reader.ReadLine(&key, first), CKeyedLineReader::Result::Line);
    ASSERT_EQ(reader.ReadLine(&key, second), CKeyedLineReader::Result::Line);
    EXPECT_EQ(first, "Hi");
    EXPECT_EQ(second, "A");

    // Search reply fields: each byte plus the web key, wrapping, the final position handed back.
    std::size_t position = 0;
    // 0xFF + 1 wraps to 0, 0x01 + 2 is 3, and 0x10 + 1 is 0x11. Three bytes over two key elements
    // leave position 1.
    EXPECT_EQ(U::DecodeKeyedBytes(Bytes({0xFF, 0x01, 0x10}), {1, 2}, position), Bytes({0x00, 0x03, 0x11}));
    EXPECT_EQ(position, 1u);

    // Web reply bodies: the hexadecimal data plus the password digest's byte i mod 16.
    const std::string auth = "0102030405060708090A0B0C0D0E0F10";
    EXPECT_EQ(CSocketDataHandler::DecodeWebReply("47671E", auth), "Hi!");
    // Sixteen zero bytes bring out the digest bytes themselves; the seventeenth byte starts the
    // digest again, and 0xFF + 1 wraps to 0.
    EXPECT_EQ(CSocketDataHandler::DecodeWebReply(std::string(32, '0') + "FF", auth),
              Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 0}));
}

// Feeds chunks into a reader and collects the lines it hands out, decoding with the key.
std::vector<std::string> Cut(const std::vector<std::string>& chunks, const std::vector<int>& key) {
    // One reader serves all chunks, since an unfinished line stays in it until a later chunk ends
    // it. It is drained after each append because one chunk can complete several lines.
    CKeyedLineReader reader;
    std::vector<std::string> lines;
    for (const auto& chunk : chunks) {
        reader.Append(chunk.data(), chunk.size());
        std::string line;
        while (reader.ReadLine(&key, line) == CKeyedLineReader::Result::Line)
            lines.push_back(line);
    }
    return lines;
}

TEST(LineFraming, ReassemblesLinesAcrossChunksWithThePerLineKeyPosition) {
    // 250 exceeds the text bytes, so the subtraction wraps: ':' at position 1 is 58 - 250 = -192,
    // which travels as 64.
    const std::vector<int> key = {5, 250, 17};
    auto keyed = [&](const std::string& line) {
        // The server keys every line from position 0, its CR LF included.
        std::string out;
        for (std::size_t i = 0; i < line.size(); ++i)
            out.push_back(static_cast<char>(static_cast<unsigned char>(line[i]) - key[i % key.size()]));
        return out;
    };
    std::string one = keyed("T:x:12345\r\n"), two = keyed("A:6\r\n"), three = keyed("s:p:7:tok:0A0B\r\n");
    struct Case {
        const char* name;
        std::vector<std::string> chunks;
        std::vector<std::string> lines;
    };
    // The third case parts CR from LF. The last one stops right after the CR, ten bytes of eleven,
    // so no line may come out yet.
    const Case cases[] = {
        {"two lines in one chunk", {one + two}, {"T:x:12345", "A:6"}},
        {"split over three chunks", {three.substr(0, 4), three.substr(4, 7), three.substr(11)}, {"s:p:7:tok:0A0B"}},
        {"line end split between chunks", {two.substr(0, 4), two.substr(4) + one}, {"A:6", "T:x:12345"}},
        {"nothing complete", {one.substr(0, 10)}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Cut(c.chunks, key), c.lines) << c.name;
}

TEST(LineFraming, ABareCrLfWaitsForOneMoreByte) {
    CKeyedLineReader reader;
    // The old content shows that reading an empty line clears the output string.
    std::string line = "x";
    reader.Append("\r\n", 2);
    EXPECT_EQ(reader.ReadLine(nullptr, line), CKeyedLineReader::Result::NeedMore);
    reader.Append("A", 1);
    EXPECT_EQ(reader.ReadLine(nullptr, line), CKeyedLineReader::Result::Line);
    EXPECT_EQ(line, "");
    // The byte that released the empty line is not consumed; it becomes the first byte of the next
    // line.
    EXPECT_EQ(reader.Pending(), 1u);
    reader.Append("\n:6\r\n", 5);
    EXPECT_EQ(reader.ReadLine(nullptr, line), CKeyedLineReader::Result::Line);
    EXPECT_EQ(line, "A\n:6") << "an LF without CR before it is part of the line";
}

TEST(LineFraming, AnOverlongLineIsRefused) {
    CKeyedLineReader reader;
    // Sixteen of these chunks make exactly 1 MiB without a line end, and the reader must have
    // given up by the seventeenth.
    std::string chunk(64 * 1024, 'x');
    std::string line;
    CKeyedLineReader::Result result = CKeyedLineReader::Result::NeedMore;
    for (int i = 0; i < 17 && result == CKeyedLineReader::Result::NeedMore; ++i) {
        reader.Append(chunk.data(), chunk.size());
        result = reader.ReadLine(nullptr, line);
    }
    EXPECT_EQ(result, CKeyedLineReader::Result::TooLong);
}

TEST(LineFraming, EncodeThenCutRoundTripsRandomLines) {
    // The fixed seed gives the same lines in each run. This matters for the last one: if it were
    // empty, its CR LF would wait in the reader for a further byte, so a changed seed or draw
    // order can break the test.
    std::mt19937 random(42);
    std::vector<int> key;
    for (int i = 0; i < 13; ++i)
        key.push_back(static_cast<int>(random() % 256));
    std::string stream;
    std::vector<std::string> expected;
    for (int i = 0; i < 200; ++i) {
        std::string line;
        std::size_t length = random() % 40;
        for (std::size_t j = 0; j < length; ++j) {
            char c = static_cast<char>(random() % 256);
            line.push_back(c == '\r' ? 'r' : c);  // a CR inside a line only travels in a CR LF pair, as LF
        }
        expected.push_back(line);
        stream += U::KeyedEncode(line + "\r\n", key);
    }
    // The client's own encoding, cut by a reader with the same key, must come back whole in any chunking.
    std::vector<std::string> pieces;
    for (std::size_t pos = 0; pos < stream.size();) {
        // With lines of at most 41 bytes, pieces of 1 to 97 can cut a line anywhere or hold
        // several.
        std::size_t n = 1 + random() % 97;
        pieces.push_back(stream.substr(pos, n));
        pos += n;
    }
    EXPECT_EQ(Cut(pieces, key), expected);
}

TEST(ParsingFunctions, FieldsAndTexts) {
    std::vector<std::wstring> f;
    // Empty fields are kept, so later fields keep their index, and an empty text still yields one
    // field. Split replaces what the vector held before.
    U::Split(f, L"A::6", L":");
    EXPECT_EQ(f, (std::vector<std::wstring>{L"A", L"", L"6"}));
    EXPECT_EQ(U::Field(f, 5), L"");
    U::Split(f, L"", L":");
    EXPECT_EQ(f, (std::vector<std::wstring>{L""}));
    // The separator argument is a set of characters, not one string to look for.
    U::Split(f, L"a,b:c", L",:");
    EXPECT_EQ(f, (std::vector<std::wstring>{L"a", L"b", L"c"}));

    std::vector<int> ints;
    // The literals join to 4GG4ff1, read in pairs: 4G stops at the G and gives 4, G4 gives 0, ff
    // gives 255, and the lone last digit is dropped. HexToBytesStrict below returns an empty
    // string for such input instead.
    U::HexToInts(
        "4G"
        "G4"
        "ff"
        "1",
        ints);
    EXPECT_EQ(ints, (std::vector<int>{4, 0, 255}));
    EXPECT_EQ(U::HexToBytesStrict("4a41"), "\x4a\x41");
    EXPECT_EQ(U::HexToBytesStrict("4a4"), "");
    EXPECT_EQ(U::HexToBytesStrict("4g"), "");
    ints.clear();
    // Two literals, because \xC0A would be read as one escape. Bytes above 127 come out negative:
    // 0xC0 is -64.
    U::StringToInts(
        "\xC0"
        "A",
        ints);
    EXPECT_EQ(ints, (std::vector<int>{-64, 65}));

    EXPECT_EQ(U::StripCrLf(L"a\r\nb\r\n"), L"a\nb\r\n");
    struct AtCase {
        const wchar_t* text;
        const wchar_t* segment;
    };
    // The segment runs from the @ to the next dot or to the end of the text; a dot before the @
    // does not count.
    const AtCase at[] = {{L"file@host.com", L"host"}, {L"no at sign", L""}, {L"a.b@host", L"host"}};
    for (const AtCase& c : at)
        EXPECT_EQ(U::ExtractAtSegment(c.text), c.segment) << c.text;

    EXPECT_EQ(U::MapLineKind(L"T"), L'T');
    EXPECT_EQ(U::MapLineKind(L"W"), L'W');
    // Unknown kinds fall back to a default, O here and 0 for profiles, so the caller cannot tell
    // an unknown profile kind from I. ValidContentLetter looks at the first letter alone.
    EXPECT_EQ(U::MapLineKind(L"x"), L'O');
    EXPECT_EQ(U::ValidContentLetter(L"Rest"), L'R');
    EXPECT_EQ(U::ValidContentLetter(L"Z"), 0);
    EXPECT_EQ(U::ValidContentLetter(L""), 0);
    EXPECT_EQ(U::MapProfileKind(L"I"), 0);
    EXPECT_EQ(U::MapProfileKind(L"S"), 1);
    EXPECT_EQ(U::MapProfileKind(L"N"), 2);
    EXPECT_EQ(U::MapProfileKind(L"?"), 0);
}

}  // namespace
