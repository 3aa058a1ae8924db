/*
 * Draws each sticker category through CCanvas, writes the pictures and a JSON document to disk,
 * and can turn the finished files into C++ source text. WriteStickerCategory does the shared work
 * for one category, and both the built-in and the demo entry points loop over it. The demo path
 * then reads the written files back and embeds their bytes as string literals, so writing has to
 * come before reading. Failures are printed to stderr and gathered into one bool; a failed picture
 * doesn't stop the ones after it.
 */
#include "tools/StickerFiles.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "platform/base/TextFormat.h"
#include "tools/Canvas.h"
#include "tools/GifAnimationWriter.h"
#include "tools/StickerArt.h"

namespace fs = std::filesystem;

namespace {

// Hands ok straight back, so a caller can wrap a write in it and still use the result.
bool Report(bool ok, const fs::path& path) {
    if (!ok)
        std::fprintf(stderr, "cannot write %s\n", path.string().c_str());
    return ok;
}

bool SavePng(CCanvas& canvas, const fs::path& path) {
    return Report(canvas.SavePng(platform::Utf8ToWide(path.string())), path);
}

// The frames over one palette: the 255 colours the frames use most (over white, as a viewer shows them) and one
// transparent entry for the pixels that are mostly see-through.
bool SaveStickerGif(const StickerArtCategory& category, const StickerArtItem& item, const fs::path& path) {
    constexpr std::uint32_t kTransparentColour = 0xFFF2F2F2;
    // All frames are drawn and kept before any is encoded, because the shared palette depends on
    // colour counts from the whole animation.
    std::vector<std::vector<std::uint32_t>> frames;
    std::map<std::uint32_t, long> counts;
    for (int frame = 0; frame < kStickerGifFrames; ++frame) {
        CCanvas canvas(kStickerSize, kStickerSize);
        PaintSticker(canvas, category, item, frame);
        std::vector<std::uint32_t> pixels;
        for (int y = 0; y < kStickerSize; ++y) {
            for (int x = 0; x < kStickerSize; ++x) {
                const std::uint32_t argb = canvas.Pixel(x, y);
                const unsigned alpha = argb >> 24;
                // GIF pixels are either opaque or transparent, so coverage is cut at half. 0 can
                // stand for transparent because each kept colour has 0xFF in its top byte.
                if (alpha < 128) {
                    pixels.push_back(0);
                    continue;
                }
                std::uint32_t over = 0xFF000000;
                for (int shift = 0; shift < 24; shift += 8) {
                    const unsigned channel = (argb >> shift) & 0xFF;
                    // Blends the channel over white, with 127 added so the division rounds to
                    // nearest. Black at alpha 128 gives (0 + 255 * 127 + 127) / 255 = 127, a
                    // middle grey.
                    over |= ((channel * alpha + 255 * (255 - alpha) + 127) / 255) << shift;
                }
                pixels.push_back(over);
                ++counts[over];
            }
        }
        frames.push_back(std::move(pixels));
    }
    std::vector<std::pair<long, std::uint32_t>> ranked;
    for (const auto& [colour, count] : counts)
        ranked.emplace_back(count, colour);
    // Sorting through reverse iterators puts the largest count first. Equal counts fall back to
    // the colour value, so the same drawing gives the same palette order.
    std::sort(ranked.rbegin(), ranked.rend());
    std::vector<std::uint32_t> palette = {kTransparentColour};
    // Stops at 256 entries including the transparent one, which keeps each index within a byte.
    // With fewer distinct colours the palette is simply shorter.
    for (std::size_t i = 0; i < ranked.size() && palette.size() < 256; ++i)
        palette.push_back(ranked[i].second);
    CGifAnimationWriter gif(kStickerSize, kStickerSize, palette);
    gif.SetTransparentIndex(0);
    // The nearest entry of every colour once; index 0 is never the nearest of an opaque pixel.
    std::map<std::uint32_t, std::uint8_t> nearest;
    // Runs over the same map that counted the pixels, so each opaque pixel finds its entry in the
    // lookup below. A colour that is itself in the palette matches at distance 0.
    for (const auto& [colour, count] : counts) {
        std::uint8_t best = 1;
        long bestDistance = -1;
        for (std::size_t i = 1; i < palette.size(); ++i) {
            long distance = 0;
            for (int shift = 0; shift < 24; shift += 8) {
                const long d = long((colour >> shift) & 0xFF) - long((palette[i] >> shift) & 0xFF);
                distance += d * d;
            }
            // A negative bestDistance means nothing has been compared yet. The strict comparison
            // leaves a tie with the earlier entry, which is the more frequently used colour.
            if (bestDistance < 0 || distance < bestDistance) {
                bestDistance = distance;
                best = std::uint8_t(i);
            }
        }
        nearest[colour] = best;
    }
    for (const std::vector<std::uint32_t>& pixels : frames) {
        std::vector<std::uint8_t> indices;
        indices.reserve(pixels.size());
        for (std::uint32_t pixel : pixels)
            indices.push_back(pixel == 0 ? 0 : nearest[pixel]);
        gif.AddFrame(std::move(indices), kStickerGifDelay);
    }
    return Report(gif.Save(path.string()), path);
}

std::string ReadBytes(const fs::path& path) {
    // Binary mode keeps line-end bytes in pictures untouched. A file that can't be opened reads as
    // an empty string.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A C++ string literal of any bytes: printable ASCII as it is, everything else as a three-digit octal escape (which
// never swallows a following digit), in lines of about a hundred characters.
std::string Literal(const std::string& bytes) {
    std::string out = "\"";
    std::size_t line = 0;
    for (unsigned char b : bytes) {
        // Closes the literal and opens another on the next line; the compiler joins adjacent
        // literals into one. The check comes before a whole character or escape, so an escape is
        // never split, and a line can reach 103 characters (99 plus a 4-character escape).
        if (line >= 100) {
            out += "\"\n        \"";
            line = 0;
        }
        // Quote and backslash would end or alter the literal, and question marks could form
        // trigraphs. A question mark therefore comes out as \077, a newline as \012.
        if (b >= 0x20 && b < 0x7F && b != '"' && b != '\\' && b != '?') {
            out += char(b);
            ++line;
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\%03o", b);
            out += escape;
            line += 4;
        }
    }
    return out + "\"";
}

std::string StringOf(const std::string& bytes) {
    // The explicit length is needed because picture data contains zero bytes, and a std::string
    // built from the bare literal would end at the first one.
    return "std::string(" + Literal(bytes) + ", " + std::to_string(bytes.size()) + ")";
}

}  // namespace

bool WriteStickerCategory(const fs::path& folder, const StickerArtCategory& category) {
    const fs::path target = folder / category.name;
    std::error_code error;
    // A folder that already exists is not an error. If it can't be created, the writes into it
    // fail and report that themselves.
    fs::create_directories(target, error);
    bool ok = true;
    for (const StickerArtItem& item : category.stickers) {
        if (IsAnimatedSticker(item)) {
            // The write stands to the left of && so that it still runs when ok is already false.
            // The other way round, the first failure would skip the remaining files.
            ok = SaveStickerGif(category, item, target / item.file) && ok;
        } else {
            CCanvas canvas(kStickerSize, kStickerSize);
            PaintSticker(canvas, category, item, 0);
            ok = SavePng(canvas, target / item.file) && ok;
        }
    }
    for (bool selected : {true, false}) {
        CCanvas canvas(kStickerTabSize, kStickerTabSize);
        PaintStickerTab(canvas, category, selected);
        ok = SavePng(canvas, target / (category.icon + (selected ? "_select.png" : "_normal.png"))) && ok;
    }
    const fs::path documentPath = target / (category.name + ".json");
    std::ofstream document(documentPath, std::ios::binary | std::ios::trunc);
    document << StickerCategoryDocument(category);
    // Flushing first pushes the buffered text out, so a full disk shows up in the stream state
    // before it is tested.
    return Report(bool(document.flush()), documentPath) && ok;
}

bool WriteBuiltInStickers(const fs::path& root) {
    bool ok = true;
    for (const StickerArtCategory& category : BuiltInStickerCategories())
        ok = WriteStickerCategory(root / "sticker", category) && ok;
    return ok;
}

// Builds the whole source in memory while writing the categories, then stores it in one go.
bool WriteDemoStickerSource(const fs::path& folder, const fs::path& source) {
    bool ok = true;
    std::string code =
        "// Generated by vorbel-assetgen from tools/StickerArt.cpp: the demo sticker categories of the local service.\n"
        "#include \"devserver/StickerArtBundle.h\"\n\nnamespace devserver {\n\n"
        "const std::vector<DemoStickerCategory>& DemoStickerCategories() {\n"
        "    static const std::vector<DemoStickerCategory> categories = {\n";
    for (const StickerArtCategory& category : DemoStickerCategories()) {
        // Must come first in the loop: it creates the category folder that the thumbnail and
        // preview go into, and the files whose bytes are read back below.
        ok = WriteStickerCategory(folder, category) && ok;
        const fs::path target = folder / category.name;
        CCanvas thumbnail(kStickerThumbnailSize, kStickerThumbnailSize);
        PaintStickerThumbnail(thumbnail, category);
        ok = SavePng(thumbnail, target / category.Thumbnail()) && ok;
        CCanvas preview(kStickerPreviewWidth, kStickerPreviewHeight);
        PaintStickerPreview(preview, category);
        ok = SavePng(preview, target / category.Preview()) && ok;

        // The generated initialiser is positional, so the order of these texts has to match the
        // fields of DemoStickerCategory. The package is only named here; no archive is made.
        code += "        {" + Literal(category.name) + ", " + Literal(category.title) + ", " + Literal(category.code) +
                ", " + Literal(category.price) + ", " + Literal(category.content) + ", " + Literal(category.icon) +
                ", " + Literal(category.Thumbnail()) + ", " + Literal(category.Preview()) + ", " +
                Literal(category.Package()) + ",\n         {";
        for (const StickerArtItem& item : category.stickers)
            code += "{" + Literal(item.file) + ", " + Literal(item.caption) + "}, ";
        code += "},\n         {\n";
        // Stickers come first, then the two tab pictures, each as a name and its bytes. Thumbnail
        // and preview follow separately, outside this list.
        std::vector<std::string> files;
        for (const StickerArtItem& item : category.stickers)
            files.push_back(item.file);
        files.push_back(category.icon + "_select.png");
        files.push_back(category.icon + "_normal.png");
        for (const std::string& file : files)
            code += "          {" + Literal(file) + ",\n           " + StringOf(ReadBytes(target / file)) + "},\n";
        code += "         },\n         " + StringOf(ReadBytes(target / category.Thumbnail())) + ",\n         " +
                StringOf(ReadBytes(target / category.Preview())) + "},\n";
    }
    code += "    };\n    return categories;\n}\n\n}  // namespace devserver\n";
    // Written beside and moved into place, so the build never compiles half a file.
    const fs::path partial = source.string() + ".partial";
    fs::create_directories(source.parent_path());
    {
        // The inner block closes the stream before the rename, since Windows refuses to move a
        // file that is still open for writing.
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out << code;
        ok = Report(bool(out.flush()), partial) && ok;
    }
    std::error_code error;
    fs::rename(partial, source, error);
    return Report(!error, source) && ok;
}
