/*
 * Makes and recognises the keys of chat files, and produces stored media together with the message
 * text that announces it. StoreMediaMessage picks a free key, writes generated content through
 * StoreWriter, and builds a letter, a colon and a flat JSON object; FileKeysOfMessage takes such a
 * text apart again to find its keys. A key carries a checksum of its user and clock, so
 * IsKeyOfUser can test ownership by computing it again, without a lookup. Content is derived from
 * the key, so the same key and size give the same bytes.
 */
#include "devserver/ChatMedia.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "devserver/Codec.h"
#include "devserver/FileServer.h"
#include "devserver/PhotoDrawing.h"

namespace devserver {

namespace {

const char kThumbnailPrefix[] = "T_";
constexpr int kThumbnailSide = 140;
constexpr int kPictureSide = 480;
// Bytes before the first sample in the files StoreVoice writes; the duration in StoreMediaMessage
// leaves them out.
constexpr long long kWaveHeader = 44;
// 8000 samples a second of 2 bytes each, one channel.
constexpr long long kWaveBytesPerSecond = 8000 * 2;

// The empty test is needed because all_of is true for an empty range; without it "_5@KR" would
// pass as a key.
bool AllDigits(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Takes off one prefix at most; the 2 is the length of "T_" and must change with it.
std::string WithoutThumbnailPrefix(const std::string& key) {
    return key.rfind(kThumbnailPrefix, 0) == 0 ? key.substr(2) : key;
}

// PNG stores its lengths and checksums high byte first: 2988 becomes 00 00 0B AC.
std::string BigEndian(std::uint32_t value) {
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
            static_cast<char>(value)};
}

// RIFF stores its numbers low byte first: 8000 in 4 bytes becomes 40 1F 00 00.
std::string LittleEndian(std::uint32_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>(value >> (8 * i)));
    return out;
}

// The members of a flat JSON object whose values are strings or plain scalars, in order; nullopt for anything else.
std::optional<std::vector<std::pair<std::string, std::string>>> FlatJsonMembers(const std::string& text) {
    std::vector<std::pair<std::string, std::string>> members;
    std::size_t i = 0;
    auto skipSpace = [&] {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n'))
            ++i;
    };
    // Expects i on the opening quote and leaves it just behind the closing one; false when the
    // text ends inside the string.
    auto readString = [&](std::string& out) {
        if (i >= text.size() || text[i] != '"')
            return false;
        for (++i; i < text.size(); ++i) {
            char c = text[i];
            if (c == '"') {
                ++i;
                return true;
            }
            if (c != '\\') {
                out += c;
                continue;
            }
            if (++i >= text.size())
                return false;
            c = text[i];
            if (c == 'u') {
                if (i + 4 >= text.size())
                    return false;
                const long code = std::strtol(text.substr(i + 1, 4).c_str(), nullptr, 16);
                // Keys are ASCII; anything wider only has to stay different from every key.
                out += code > 0 && code < 0x80 ? static_cast<char>(code) : '\x7F';
                i += 4;
            } else {
                out += c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c == 'b' ? '\b' : c == 'f' ? '\f' : c;
            }
        }
        return false;
    };
    skipSpace();
    if (i >= text.size() || text[i++] != '{')
        return std::nullopt;
    skipSpace();
    if (i < text.size() && text[i] == '}')
        return members;
    for (;;) {
        std::string name, value;
        skipSpace();
        if (!readString(name))
            return std::nullopt;
        skipSpace();
        if (i >= text.size() || text[i++] != ':')
            return std::nullopt;
        skipSpace();
        if (i < text.size() && text[i] == '"') {
            if (!readString(value))
                return std::nullopt;
        } else {
            // A number, true, false or null is kept as its raw text up to the next comma or brace,
            // including blanks before it. A bracket, brace or quote inside means nesting or
            // damage, and the whole text is refused.
            const std::size_t end = text.find_first_of(",}", i);
            if (end == std::string::npos)
                return std::nullopt;
            value = text.substr(i, end - i);
            if (value.find_first_of("{[\"") != std::string::npos)
                return std::nullopt;
            i = end;
        }
        members.emplace_back(name, value);
        skipSpace();
        if (i >= text.size())
            return std::nullopt;
        // Parsing ends at the closing brace; whatever follows it is not looked at.
        if (text[i] == '}')
            return members;
        if (text[i++] != ',')
            return std::nullopt;
    }
}

// Writes a new file piece by piece under a temporary name and puts it in place under its key once it is whole.
class StoreWriter {
public:
    // When PathOf gives no path for the key, the file is not opened; the writes then go nowhere
    // and Commit returns false, so callers need to check only Commit.
    StoreWriter(FileServer& files, const std::string& key)
        : m_target(files.PathOf("message", key)), m_temporary(files.TemporaryPath("message")) {
        if (!m_target.empty())
            m_out.open(m_temporary, std::ios::binary | std::ios::trunc);
    }
    // The stream is still open only when Commit was not reached, so this removes the leftovers of
    // an abandoned write and leaves a committed file alone.
    ~StoreWriter() {
        if (m_out.is_open()) {
            m_out.close();
            std::error_code ignored;
            std::filesystem::remove(m_temporary, ignored);
        }
    }
    void Put(const std::string& bytes) {
        m_out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Checksum and offset move on with every piece, so both cover all bytes put so far (the
        // checksum since the last StartCrc) however the content was split.
        m_crc = Crc32(bytes, m_crc);
        m_offset += static_cast<long long>(bytes.size());
    }
    // Bytes that depend only on their offset and the seed.
    void PutPattern(long long count, unsigned seed) {
        std::string piece;
        // Works in pieces of 64 KiB to keep memory small for large files, and stops early once the
        // stream has failed.
        while (count > 0 && m_out) {
            const long long n = std::min<long long>(count, 64 * 1024);
            piece.resize(static_cast<std::size_t>(n));
            for (long long k = 0; k < n; ++k) {
                const long long at = m_offset + k;
                // Uses the offset in the file, not in the piece, so the split does not show in the
                // result. Offset 7 with seed 1 gives 917 + 17 + 1 = 935, modulo 256 = 167.
                piece[static_cast<std::size_t>(k)] = static_cast<char>((at * 131 + seed * 17 + at / 7) % 256);
            }
            Put(piece);
            count -= n;
        }
    }
    void StartCrc() { m_crc = 0; }
    std::uint32_t Crc() const { return m_crc; }
    long long Offset() const { return m_offset; }
    bool Commit() {
        if (!m_out.is_open())
            return false;
        m_out.close();
        std::error_code error;
        // Closing flushes the last bytes and can itself fail, so the stream is tested after it and
        // before the rename; a short file never gets the key's name.
        if (!m_out.fail())
            std::filesystem::rename(m_temporary, m_target, error);
        if (m_out.fail() || error) {
            std::filesystem::remove(m_temporary, error);
            return false;
        }
        return true;
    }

private:
    std::string m_target;
    std::string m_temporary;
    std::ofstream m_out;
    std::uint32_t m_crc = 0;
    long long m_offset = 0;
};

bool StoreBytes(FileServer& files, const std::string& key, const std::string& bytes) {
    StoreWriter writer(files, key);
    writer.Put(bytes);
    return writer.Commit();
}

// The drawn picture, padded up to the byte count with a private ancillary chunk (which every decoder skips) before
// its end chunk.
bool StorePicture(FileServer& files, const std::string& key, long long bytes, long long& stored) {
    const std::string png = DrawProfilePhotoPng(key, kPictureSide);
    // A PNG ends with an empty IEND chunk of 12 bytes: length, name and checksum of 4 bytes each.
    // The padding must go before it.
    const std::size_t endChunk = png.size() - 12;
    // The second 12 is the padding chunk's own frame. A picture of 2000 bytes asked to fill 5000
    // gets 2988 bytes of padding: 1988 + 12 + 2988 + 12 = 5000. A negative result means there is
    // no room for a chunk, and the picture stays as drawn.
    const long long padding = bytes - static_cast<long long>(png.size()) - 12;
    StoreWriter writer(files, key);
    writer.Put(png.substr(0, endChunk));
    if (padding >= 0) {
        writer.Put(BigEndian(static_cast<std::uint32_t>(padding)));
        // The PNG checksum covers the chunk's name and data but not its length, so counting
        // restarts after the length is written.
        writer.StartCrc();
        writer.Put("vrPd");
        writer.PutPattern(padding, 0);
        writer.Put(BigEndian(writer.Crc()));
    }
    writer.Put(png.substr(endChunk));
    // The real size, which is above the requested one when the drawn picture is already larger;
    // callers announce this number.
    stored = writer.Offset();
    return writer.Commit();
}

// Writes a PCM wave file of one channel, 8000 Hz and 16 bits. The size must be at least the
// header's 44 bytes, or the subtraction wraps; StoreMediaMessage checks this. For 32044 bytes the
// data size is 32000 and the RIFF size 32036, which leaves out the first 8 bytes of the file.
bool StoreVoice(FileServer& files, const std::string& key, long long bytes, unsigned seed) {
    const auto data = static_cast<std::uint32_t>(bytes - kWaveHeader);
    StoreWriter writer(files, key);
    writer.Put("RIFF" + LittleEndian(data + 36, 4) + "WAVEfmt " + LittleEndian(16, 4) + LittleEndian(1, 2) +
               LittleEndian(1, 2) + LittleEndian(8000, 4) + LittleEndian(kWaveBytesPerSecond, 4) + LittleEndian(2, 2) +
               LittleEndian(16, 2) + "data" + LittleEndian(data, 4));
    writer.PutPattern(data, seed);
    return writer.Commit();
}

}  // namespace

// Adds up four numbers of 7 hex digits from the 32-digit digest, skipping every eighth digit. The
// sum is at most 4 * 268435455 = 1073741820 and so fits a 32-bit unsigned long. The country is
// appended but does not enter the checksum.
std::string MakeChatFileKey(const std::string& user, const std::string& clock, const std::string& country) {
    const std::string digest = Md5Hex(user + "_" + clock);
    unsigned long checksum = 0;
    for (std::size_t at : {0u, 8u, 16u, 24u})
        checksum += std::strtoul(digest.substr(at, 7).c_str(), nullptr, 16);
    return clock + "_" + std::to_string(checksum) + "@" + country;
}

bool IsChatFileKey(const std::string& key) {
    // The prefix goes first because its own underscore would otherwise be taken for the one behind
    // the clock.
    const std::string plain = WithoutThumbnailPrefix(key);
    const std::size_t underscore = plain.find('_'), at = plain.find('@');
    if (underscore == std::string::npos || at == std::string::npos || at < underscore)
        return false;
    const std::string country = plain.substr(at + 1);
    // "17_5@KR" splits into "17", "5" and "KR". Only digits and ASCII letters are allowed between
    // the separators, so a key that passes holds no slash or dot.
    return AllDigits(plain.substr(0, underscore)) && AllDigits(plain.substr(underscore + 1, at - underscore - 1)) &&
           !country.empty() && std::all_of(country.begin(), country.end(), [](char c) {
               return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
           });
}

// Builds the key again from the user and the clock and country found in it, then compares the full
// text. A thumbnail key belongs to the user of its file.
bool IsKeyOfUser(const std::string& key, const std::string& user) {
    if (!IsChatFileKey(key))
        return false;
    const std::string plain = WithoutThumbnailPrefix(key);
    const std::size_t at = plain.find('@');
    return MakeChatFileKey(user, plain.substr(0, plain.find('_')), plain.substr(at + 1)) == plain;
}

// Gives the stored files a message refers to, as the message spells them; empty for plain text, an
// unknown letter or JSON that FlatJsonMembers refuses.
std::vector<std::string> FileKeysOfMessage(const std::string& content) {
    if (content.size() < 2 || content[1] != ':')
        return {};
    const char letter = content[0];
    const char* const* names = nullptr;
    // The lists of member names end with a null pointer, which stops the loop below.
    static const char* const picture[] = {"fileName", nullptr};
    static const char* const file[] = {"sfn", nullptr};
    static const char* const video[] = {"fileName", "thumbnail", nullptr};
    switch (letter) {
        case 'I':
        case 'A':
        case 'M':
            names = picture;
            break;
        case 'F':
            names = file;
            break;
        case 'V':
            names = video;
            break;
        default:
            return {};
    }
    const auto members = FlatJsonMembers(content.substr(2));
    if (!members)
        return {};
    std::vector<std::string> keys;
    for (const char* const* name = names; *name; ++name) {
        // The client reads the last of two members of one name.
        std::string value;
        for (const auto& [member, text] : *members) {
            if (member == *name)
                value = text;
        }
        if (value.empty())
            continue;
        keys.push_back(value);
        // A picture message does not name its thumbnail, so the key is derived here; a video
        // message carries it in its own member.
        if (letter == 'I')
            keys.push_back(kThumbnailPrefix + value);
    }
    return keys;
}

// Returns nothing for a size out of range, a letter it does not make or a failed write. Letter M
// is known to FileKeysOfMessage but not made here.
std::optional<MediaMessage> StoreMediaMessage(FileServer& files, const std::string& user, long long clock, char letter,
                                              const std::string& name, long long bytes) {
    // A voice file needs its header and one sample of 2 bytes, so at least 46 bytes; the other
    // kinds need 1.
    if (bytes < (letter == 'A' ? kWaveHeader + 2 : 1) || bytes > FileServer::kUploadLimit)
        return std::nullopt;
    std::string key;
    // Two files of one user with the same clock would share a key, so the clock is moved on until
    // the key is free; the key may therefore carry a later clock than the one passed.
    for (;; ++clock) {
        key = MakeChatFileKey(user, std::to_string(clock));
        std::error_code error;
        if (!std::filesystem::exists(files.PathOf("message", key), error))
            break;
    }
    // Splits at the last dot: "a.tar.gz" gives "a.tar" and "gz"; a name without a dot keeps an
    // empty extension.
    const std::size_t dot = name.rfind('.');
    const std::string base = dot == std::string::npos ? name : name.substr(0, dot);
    const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    // Holds the closing brace of the JSON object, so it must be the last part of each content
    // below.
    const std::string names = ",\"ofn\":" + JsonString(base) + ",\"ext\":" + JsonString(extension) + "}";
    // Six hex digits, at most 16777215, make the filling differ from key to key.
    const unsigned seed = static_cast<unsigned>(std::strtoul(Md5Hex(key).substr(0, 6).c_str(), nullptr, 16));
    const std::string thumbnail = kThumbnailPrefix + key;
    MediaMessage message{key, std::string()};
    switch (letter) {
        case 'I': {
            long long stored = 0;
            if (!StorePicture(files, key, bytes, stored) ||
                !StoreBytes(files, thumbnail, DrawProfilePhotoPng(key, kThumbnailSide))) {
                return std::nullopt;
            }
            // Announces the stored size, not the requested one, because StorePicture cannot always
            // meet the request.
            message.content = "I:{\"size\":" + std::to_string(stored) + ",\"fileName\":" + JsonString(key) + names;
            return message;
        }
        case 'F': {
            StoreWriter writer(files, key);
            writer.PutPattern(bytes, seed);
            if (!writer.Commit())
                return std::nullopt;
            // This kind names its key "sfn" and sends its size as a string; FileKeysOfMessage
            // looks for the same name.
            message.content =
                "F:{\"sz\":\"" + std::to_string(bytes) + "\",\"sfn\":" + JsonString(key) + ",\"ct\":\"F\"" + names;
            return message;
        }
        case 'A': {
            if (!StoreVoice(files, key, bytes, seed))
                return std::nullopt;
            // Whole seconds, rounded down but at least 1: 56044 bytes give 56000 / 16000 = 3, and
            // the smallest file of 46 bytes still gives 1.
            const long long seconds = std::max(1LL, (bytes - kWaveHeader) / kWaveBytesPerSecond);
            message.content = "A:{\"duration\":" + std::to_string(seconds) + ",\"fileName\":" + JsonString(key) + names;
            return message;
        }
        case 'V': {
            StoreWriter writer(files, key);
            writer.PutPattern(bytes, seed);
            // The video is filled with pattern bytes and has no frame to show, so its thumbnail is
            // drawn from the key.
            if (!writer.Commit() || !StoreBytes(files, thumbnail, DrawProfilePhotoPng(key, kThumbnailSide)))
                return std::nullopt;
            message.content = "V:{\"size\":" + std::to_string(bytes) + ",\"thumbnail\":" + JsonString(thumbnail) +
                              ",\"fileName\":" + JsonString(key) + names;
            return message;
        }
        default:
            return std::nullopt;
    }
}

}  // namespace devserver
