// tagStickerItem: one row of the picker's sticker list, which owns it; the chat window reads the chosen one's
// caption (the sticker's code) and file name while the picker's list stands.
#pragma once

#include <string>

#include "platform/gdiplus/Gdiplus.h"

struct tagStickerItem {
    tagStickerItem() = default;
    ~tagStickerItem() { delete preview; }
    tagStickerItem(const tagStickerItem&) = delete;
    tagStickerItem& operator=(const tagStickerItem&) = delete;

    Gdiplus::Image* preview = nullptr;  // loaded from the sticker's file; owned by the record
    std::wstring fileName;              // the file name inside the category's folder
    std::wstring caption;               // the sticker's code, its key in the category's sticker list
};
