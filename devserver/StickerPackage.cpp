/*
 * Builds sticker packages, gzip-compressed ustar archives, as strings: a good one, or variants
 * that exercise how an unpacker copes with odd paths, links, huge contents or damaged data.
 * BuildStickerPackage chooses the entries for a kind, and the writer turns each into a header,
 * data and padding that pass through the compressor into one output string. Finish has to come
 * last, as it closes both the archive and the gzip stream.
 */
#include "devserver/StickerPackage.h"

#include <cryptopp/filters.h>
#include <cryptopp/gzip.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace devserver {

namespace {

// The tar unit: a header fills one block and data is padded to a multiple of it.
constexpr std::size_t kBlock = 512;

// Writes ustar entries straight into a gzip stream, so that even the bomb's zeros never sit whole in memory.
class PackageWriter {
public:
    // The gzip filter owns the sink, and the sink appends to m_out.
    PackageWriter() : m_gzip(new CryptoPP::StringSink(m_out)) {}

    // type: '0' file, '1' hard link, '2' symbolic link, '3' character device, '5' folder.
    void Add(const std::string& name, const std::string& data, char type = '0', const std::string& link = {}) {
        // For 700 bytes of data this writes 512 + 700 + 324 = 1536 bytes before compression. Types
        // other than '0' need empty data, because their header records size 0.
        Header(name, data.size(), type, link);
        Put(data.data(), data.size());
        Pad(data.size());
    }

    void AddZeros(const std::string& name, unsigned long long size) {
        Header(name, size, '0', {});
        static const char zeros[64 * 1024] = {};
        for (unsigned long long left = size; left > 0;) {
            const std::size_t n = std::size_t(std::min<unsigned long long>(left, sizeof zeros));
            Put(zeros, n);
            left -= n;
        }
        Pad(size);
    }

    // Two zero blocks end the archive. MessageEnd then flushes the compressor and writes the gzip
    // trailer; without it the output would be cut short.
    std::string Finish() {
        static const char end[2 * kBlock] = {};
        Put(end, sizeof end);
        m_gzip.MessageEnd();
        return m_out;
    }

private:
    void Put(const char* data, std::size_t size) { m_gzip.Put(reinterpret_cast<const CryptoPP::byte*>(data), size); }

    void Pad(unsigned long long size) {
        static const char zeros[kBlock] = {};
        // Sizes that are exact multiples of 512, including 0, get no padding.
        const std::size_t rest = std::size_t(size % kBlock);
        if (rest)
            Put(zeros, kBlock - rest);
    }

    // Writes width - 1 zero-padded octal digits and a NUL, so 0644 in a field of 8 becomes
    // "0000644".
    static void Octal(char* field, std::size_t width, unsigned long long value) {
        std::snprintf(field, width, "%0*llo", int(width - 1), value);
    }

    void Header(const std::string& name, unsigned long long size, char type, const std::string& link) {
        char header[kBlock] = {};
        // Names and link targets are stored as given, cut at the field's 100 bytes; the ustar
        // prefix field is left empty.
        std::memcpy(header, name.data(), std::min<std::size_t>(name.size(), 100));
        Octal(header + 100, 8, type == '5' ? 0755 : 0644);
        Octal(header + 108, 8, 1000);
        Octal(header + 116, 8, 1000);
        Octal(header + 124, 12, type == '0' ? size : 0);
        Octal(header + 136, 12, 1700000000);
        header[156] = type;
        std::memcpy(header + 157, link.data(), std::min<std::size_t>(link.size(), 100));
        std::memcpy(header + 257, "ustar", 6);
        std::memcpy(header + 263, "00", 2);
        std::memcpy(header + 265, "vorbel", 6);
        std::memcpy(header + 297, "vorbel", 6);
        // The checksum is taken with its own field as spaces.
        std::memset(header + 148, ' ', 8);
        // Sums unsigned bytes, as tar expects; with signed chars, UTF-8 names would change the
        // result. The largest possible sum, 512 * 255, is 377000 in octal and fits the six digits.
        unsigned sum = 0;
        for (unsigned char c : header)
            sum += c;
        std::snprintf(header + 148, 8, "%06o", sum);
        header[155] = ' ';
        Put(header, sizeof header);
    }

    // Must be declared before m_gzip, whose sink refers to it, so that it is built first and
    // destroyed last.
    std::string m_out;
    CryptoPP::Gzip m_gzip;
};

}  // namespace

std::optional<StickerPackageKind> StickerPackageKindOf(const std::string& word) {
    // Compares against StickerPackageKindName so the words are spelled in one place. A new kind
    // must be added to this list too, or its word is not recognised.
    for (StickerPackageKind kind : {StickerPackageKind::Good, StickerPackageKind::Traversal, StickerPackageKind::Links,
                                    StickerPackageKind::Bomb, StickerPackageKind::Corrupt}) {
        if (word == StickerPackageKindName(kind))
            return kind;
    }
    return std::nullopt;
}

const char* StickerPackageKindName(StickerPackageKind kind) {
    switch (kind) {
        case StickerPackageKind::Good:
            return "good";
        case StickerPackageKind::Traversal:
            return "traversal";
        case StickerPackageKind::Links:
            return "links";
        case StickerPackageKind::Bomb:
            return "bomb";
        case StickerPackageKind::Corrupt:
            return "corrupt";
    }
    return "";
}

std::string BuildStickerPackage(const std::vector<StickerPackageFile>& files, StickerPackageKind kind) {
    PackageWriter writer;
    if (kind == StickerPackageKind::Bomb) {
        // A sound start, so that only the size of what follows can refuse it.
        for (std::size_t i = 0; i < files.size() && i < 2; ++i)
            writer.Add(files[i].name, files[i].bytes);
        // The integer division drops any remainder, so the total may fall a few bytes below
        // kStickerBombBytes.
        for (int i = 0; i < 12; ++i)
            writer.AddZeros("zeros_" + std::to_string(i) + ".png", kStickerBombBytes / 12);
        return writer.Finish();
    }
    if (kind == StickerPackageKind::Links) {
        // A link under a sticker's own name, in front of it: an unpacker that follows it writes the sticker through
        // the link, outside the category folder.
        if (!files.empty())
            writer.Add(files.front().name, {}, '2', "/tmp/vorbel-sticker-link-target");
        writer.Add("escape_link.png", {}, '2', "../../../../../../tmp/vorbel-sticker-link-target");
        writer.Add("hard_link.png", {}, '1', "/etc/hostname");
        writer.Add("folder_entry", {}, '5');
        writer.Add("device_entry", {}, '3');
    }
    // The link entries come before the real files, while the traversal entries below come after
    // them.
    for (const StickerPackageFile& file : files)
        writer.Add(file.name, file.bytes);
    if (kind == StickerPackageKind::Traversal) {
        const std::string marker = "written outside the category folder";
        writer.Add("../escape_parent.png", marker);
        writer.Add("../../escape_grandparent.png", marker);
        writer.Add("/tmp/vorbel-sticker-escape-absolute.png", marker);
        writer.Add("nested/escape_folder.png", marker);
        writer.Add("..", marker);
    }
    std::string package = writer.Finish();
    // Flips bits in 16 bytes from the middle, for 1000 bytes those at 500 to 515. Above 64 bytes
    // that range lies clear of the gzip header and trailer, so the compressed data itself is
    // damaged.
    if (kind == StickerPackageKind::Corrupt && package.size() > 64) {
        for (std::size_t i = package.size() / 2; i < package.size() / 2 + 16; ++i)
            package[i] = char(package[i] ^ 0x5A);
    }
    return package;
}

}  // namespace devserver
