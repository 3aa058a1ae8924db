// Sticker packages as the sticker file server hands them out: gzip-compressed tar archives (ustar) of a category's
// files, without folders. Besides the good package, hostile ones for testing the client's unpacking: entries that
// climb out of the category folder, links, a gzip bomb and a damaged stream.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace devserver {

struct StickerPackageFile {
    std::string name;
    std::string bytes;
};

enum class StickerPackageKind {
    Good,       // the category's files
    Traversal,  // the files, and entries named "../", absolute and with folders, each with its own marker content
    Links,      // the files, and symbolic and hard links (one in front of a sticker's own name), a folder, a device
    Bomb,       // the first files, then entries of zeros that unpack to far more than any package may hold
    Corrupt,    // the good package with bytes in its middle changed, so the stream or its checksum fails
};

// The kind a control word names ("good", "traversal", "links", "bomb", "corrupt"); nullopt for any other word.
std::optional<StickerPackageKind> StickerPackageKindOf(const std::string& word);
const char* StickerPackageKindName(StickerPackageKind kind);

// What the bomb unpacks to: the sum of its zero entries.
constexpr unsigned long long kStickerBombBytes = 12ULL * 15 * 1024 * 1024;

// The package of the given kind holding the files (in their order).
std::string BuildStickerPackage(const std::vector<StickerPackageFile>& files, StickerPackageKind kind);

}  // namespace devserver
