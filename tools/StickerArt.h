// The sticker categories drawn by the build: the two that ship in the install folder and the demo ones that the local
// service offers for download. Each has its stickers (still PNG pictures, whose names carry the number of the motion
// they play with, and animated GIFs), its tab pictures and its shop pictures, all of our own drawing: a gentle sheep,
// colourful monsters, a squirrel, cats and shapes with faces.
#pragma once

#include <string>
#include <vector>

class CCanvas;

// How a character looks in one sticker.
struct StickerPose {
    int eyes = 0;    // StickerEyes
    int mouth = 0;   // StickerMouth
    int extra = 0;   // StickerExtra
    int hue = 0;     // the character's colour (monsters, cats, shapes) or variant
    float tilt = 0;  // degrees, clockwise
};

enum StickerEyes { kEyesDot, kEyesHappy, kEyesWink, kEyesClosed, kEyesBig, kEyesHeart, kEyesTearful, kEyesAngry };
enum StickerMouth { kMouthSmile, kMouthOpen, kMouthFrown, kMouthO, kMouthGrin, kMouthTongue, kMouthFlat, kMouthFang };
enum StickerExtra {
    kExtraNone,
    kExtraHeart,
    kExtraStar,
    kExtraTear,
    kExtraSweat,
    kExtraSleep,
    kExtraNote,
    kExtraSparkle,
    kExtraBang,
    kExtraFlower,
};

struct StickerArtItem {
    std::string file;     // the file name in the category folder; "<...>.<n>.png" plays motion n, ".gif" its frames
    std::string caption;  // UTF-8: the sticker's full code, which begins with the category's code prefix
    StickerPose pose;
};

enum StickerStyle { kStyleSheep, kStyleMonster, kStyleSquirrel, kStyleCat, kStyleShapes };

struct StickerArtCategory {
    std::string name;     // folder, document and code name: letters, digits, '_' and '-'
    std::string title;    // UTF-8, the shop's title
    std::string code;     // UTF-8, the code prefix in parentheses
    std::string price;    // UTF-8; "default" for a built-in category
    std::string content;  // UTF-8, the shop's description
    std::string icon;     // base name of the tab pictures: <icon>_select.png and <icon>_normal.png
    StickerStyle style;
    std::vector<StickerArtItem> stickers;

    // The files the sticker file server holds for a downloadable category.
    std::string Thumbnail() const { return name + "_thumb.png"; }
    std::string Preview() const { return name + "_preview.png"; }
    std::string Package() const { return name + "_package.tar.gz"; }
};

// Stickers are drawn square at the size playback scales them to; tabs at the size the package strip draws them;
// the shop's thumbnail and preview at the sizes of the shop's list row and details pane.
constexpr int kStickerSize = 142;
constexpr int kStickerTabSize = 22;
constexpr int kStickerThumbnailSize = 36;
constexpr int kStickerPreviewWidth = 320;
constexpr int kStickerPreviewHeight = 330;
// An animated sticker: this many frames, each shown for the delay (hundredths of a second).
constexpr int kStickerGifFrames = 8;
constexpr int kStickerGifDelay = 12;

// "inza" and then "monster", as the catalogue loads them.
const std::vector<StickerArtCategory>& BuiltInStickerCategories();
const std::vector<StickerArtCategory>& DemoStickerCategories();

bool IsAnimatedSticker(const StickerArtItem& item);

// frame counts from 0; a still sticker has only frame 0.
void PaintSticker(CCanvas& c, const StickerArtCategory& category, const StickerArtItem& item, int frame);
void PaintStickerTab(CCanvas& c, const StickerArtCategory& category, bool selected);
void PaintStickerThumbnail(CCanvas& c, const StickerArtCategory& category);
void PaintStickerPreview(CCanvas& c, const StickerArtCategory& category);

// The category document (UTF-8 JSON) in the shape of the service's sticker-list reply: "categoryname", "icon",
// "stickerfile" (for a downloadable category) and "stickerlist" of {"filename", "caption"}.
std::string StickerCategoryDocument(const StickerArtCategory& category);
