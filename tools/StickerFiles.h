// Writes the drawn sticker categories: the built-in ones into the install folder, and the local service's demo ones
// as a C++ source that the service compiles in, so that it needs no picture library and no files of its own.
#pragma once

#include <filesystem>

struct StickerArtCategory;

// <folder>/<name>/: the category document <name>.json, every sticker (PNG or animated GIF) and the two tab pictures.
bool WriteStickerCategory(const std::filesystem::path& folder, const StickerArtCategory& category);
// Both built-in categories into <root>/sticker/.
bool WriteBuiltInStickers(const std::filesystem::path& root);
// The demo categories: their files under <folder> (as WriteStickerCategory, plus the shop's thumbnail and preview),
// and the source that holds their texts and the bytes of every file.
bool WriteDemoStickerSource(const std::filesystem::path& folder, const std::filesystem::path& source);
