// The demo sticker categories of the local service: their texts and the bytes of their files, drawn by the build's
// asset generator (tools/StickerArt.cpp) and compiled in.
#pragma once

#include <string>
#include <vector>

namespace devserver {

struct DemoStickerFile {
    std::string name;
    std::string bytes;
};

struct DemoSticker {
    std::string file;
    std::string caption;  // UTF-8, the sticker's full code
};

struct DemoStickerCategory {
    std::string name;  // folder, document and code name
    std::string title, code, price, content;
    std::string icon;                         // base name of the tab pictures
    std::string thumbnail, preview, package;  // file keys on the sticker file server
    std::vector<DemoSticker> stickers;
    std::vector<DemoStickerFile> files;  // what the package holds: every sticker and the two tab pictures
    std::string thumbnailBytes, previewBytes;
};

const std::vector<DemoStickerCategory>& DemoStickerCategories();

}  // namespace devserver
