// The bubble engine's fonts and the sizes of its runs: characters (with the per-character extents every engine
// shares), labels, buttons, pictures, bars and rules.
#include <algorithm>
#include <cmath>

#include "bubbles/BubbleMarkup.h"
#include "bubbles/VorbelListCtrl.h"
#include "bubbles/VorbelParserMngrInternal.h"
#include "core/FileIcon.h"
#include "core/ImageFiles.h"
#include "core/ImageFitting.h"
#include "core/PathParts.h"
#include "core/TextDrawing.h"
#include "platform/base/TextBoundaries.h"
#include "platform/gdi/ShapedText.h"

using namespace bubble_engine;

namespace {

// What the shared measures may hold together, each kind.
constexpr std::size_t kMostExtentBytes = 256 * 1024;
// The budget covers one kind across all fonts together, not each font, and it is also the base of
// the largest single piece KeepPiece accepts.
constexpr std::size_t kMostPieceBytes = 256 * 1024;
constexpr std::size_t kMostCutPieceBytes = 64 * 1024;
// What an entry of a table costs besides what it holds: its node, its bucket and the heap's own words.
constexpr std::size_t kExtentEntryBytes = 48;
constexpr std::size_t kPieceEntryBytes = 112;

// Every engine runs on the GUI thread.
struct SharedMeasures {
    // Both maps are keyed by FontDescriptor. References to their tables are handed out and kept,
    // which works because an unordered_map never moves its elements when it grows.
    std::unordered_map<std::wstring, CharExtents> extents;
    std::unordered_map<std::wstring, SharedPieces> pieces;
    // Estimates kept by hand, in step with the tables: whoever empties a kind of table must set
    // its count to 0 as well, or the budget looks used up too early.
    std::size_t extentBytes = 0, pieceBytes = 0, cutPieceBytes = 0;
};

SharedMeasures& Shared() {
    static SharedMeasures shared;
    return shared;
}

// Builds the name under which engines share measures, such as "-13/700/1/0/0/Arial" for height
// -13, weight 700, italic. Quality, character set and output precision are left out because
// RunFont sets them alike for every font.
std::wstring FontDescriptor(const LOGFONTW& lf) {
    wchar_t head[96];
    std::swprintf(head, 96, L"%ld/%ld/%d/%d/%d/", static_cast<long>(lf.lfHeight), static_cast<long>(lf.lfWeight),
                  lf.lfItalic, lf.lfUnderline, lf.lfStrikeOut);
    // The face array holds 32 characters, so the bounded length keeps the read inside it even when
    // no terminator is present.
    std::wstring face(lf.lfFaceName, wcsnlen(lf.lfFaceName, 32));
    return head + face;
}

}  // namespace

// ---- Measures every engine shares ----

CharExtents& bubble_engine::FontExtents(const std::wstring& font) {
    // The first request for a font creates an empty table. The reference outlives later insertions
    // and the emptying in KeepExtent, but not ReleaseSharedCaches.
    return Shared().extents[font];
}

SharedPieces& bubble_engine::FontPieces(const std::wstring& font) {
    return Shared().pieces[font];
}

// Stores one size and keeps the estimate within the budget: 262144 / 48 gives room for 5461
// entries over all fonts, and the next one empties every table first. Iterators and references to
// single entries don't survive that, so callers need their own copy of the size.
void bubble_engine::KeepExtent(CharExtents& table, wchar_t c, CSize size) {
    SharedMeasures& shared = Shared();
    if (shared.extentBytes + kExtentEntryBytes > kMostExtentBytes) {
        // The tables stay: layouts under way hold them.
        for (auto& [font, extents] : shared.extents)
            CharExtents().swap(extents);
        shared.extentBytes = 0;
    }
    // A character already present keeps its old size and is not charged twice.
    if (table.emplace(c, size).second)
        shared.extentBytes += kExtentEntryBytes;
}

// Finds the slot holding the key, or the free slot where it belongs, by stepping on from the
// hash's low bits. With 64 slots, hash 130 starts at 130 & 63 = 2, and after slot 63 comes slot 0.
// The mask needs a power-of-two slot count, and the loop ends only because Emplace keeps at least
// half the slots free. The slot vector must not be empty.
std::size_t SharedPieces::Table::Slot(std::wstring_view key, std::size_t hash) const {
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        // Slots hold the entry's index plus one, so that 0 can mean free.
        const std::uint32_t held = m_slots[slot];
        if (held == 0)
            return slot;
        const Entry& entry = m_entries[held - 1];
        // Comparing the stored hash first spares most text comparisons. The key is read by offset,
        // because the joined key text may move when it grows.
        if (entry.hash == hash && std::wstring_view(m_keys).substr(entry.at, entry.length) == key)
            return slot;
    }
}

const std::shared_ptr<const platform::ShapedText>* SharedPieces::Table::Find(std::wstring_view key,
                                                                             std::size_t hash) const {
    // Before the first Emplace there are no slots, and Slot would compute its mask from 0 - 1.
    if (m_slots.empty())
        return nullptr;
    const std::uint32_t held = m_slots[Slot(key, hash)];
    // The pointer leads into the entry vector, so a later Emplace or swap can leave it dangling;
    // copy the shared_ptr to keep the piece.
    return held == 0 ? nullptr : &m_entries[held - 1].piece;
}

// Adds a piece and returns true, or returns false and changes no entry when the key is present or
// the key text would grow too long. KeepPiece charges its budget by this result.
bool SharedPieces::Table::Emplace(std::wstring_view key, std::size_t hash,
                                  std::shared_ptr<const platform::ShapedText> piece) {
    // Offsets, lengths and slot values are 32 bits wide; this bound keeps the casts below from
    // cutting off an offset or length.
    if (m_keys.size() + key.size() > UINT32_MAX / 2)
        return false;
    // Keeps the slots at most half full. The first entry creates 64 slots; the 33rd needs (32 + 1)
    // * 2 = 66, more than 64, and doubles them to 128.
    if ((m_entries.size() + 1) * 2 > m_slots.size()) {
        std::vector<std::uint32_t> slots(std::max<std::size_t>(64, m_slots.size() * 2), 0);
        const std::size_t mask = slots.size() - 1;
        // Entries stay where they are and only their slots are worked out again from the stored
        // hashes. No keys are compared, since the entries are already distinct.
        for (std::size_t k = 0; k < m_entries.size(); ++k) {
            std::size_t slot = m_entries[k].hash & mask;
            while (slots[slot] != 0)
                slot = (slot + 1) & mask;
            slots[slot] = std::uint32_t(k + 1);
        }
        m_slots.swap(slots);
    }
    // Looked up only after any growth, because a new mask changes where the key belongs.
    const std::size_t slot = Slot(key, hash);
    if (m_slots[slot] != 0)
        return false;
    // The entry records the key's offset as the present end of the key text, so it must be pushed
    // before the key is appended.
    m_entries.push_back(Entry{hash, std::uint32_t(m_keys.size()), std::uint32_t(key.size()), std::move(piece)});
    m_keys.append(key);
    m_slots[slot] = std::uint32_t(m_entries.size());
    return true;
}

// Swapping with an empty temporary table hands over the memory too, which clearing the three
// containers need not do.
void SharedPieces::Table::swap(Table& other) noexcept {
    m_keys.swap(other.m_keys);
    m_entries.swap(other.m_entries);
    m_slots.swap(other.m_slots);
}

const std::shared_ptr<const platform::ShapedText>* SharedPieces::Find(std::wstring_view key, std::size_t hash) const {
    // Whole pieces take precedence: a key present in both tables is answered from this one.
    if (const auto* found = pieces.Find(key, hash))
        return found;
    return cut.Find(key, hash);
}

// Keeps a shaped piece under the budget of its kind. Cut pieces have a smaller budget of their
// own, so that many of them cannot push out the others. The piece must not be null, since its size
// is asked for.
void bubble_engine::KeepPiece(SharedPieces& table, std::wstring_view key, std::size_t hash,
                              std::shared_ptr<const platform::ShapedText> piece, bool cut) {
    SharedMeasures& shared = Shared();
    const std::size_t most = cut ? kMostCutPieceBytes : kMostPieceBytes;
    std::size_t& held = cut ? shared.cutPieceBytes : shared.pieceBytes;
    // Worked out before the piece is moved into the table, after which it could no longer be
    // asked.
    const std::size_t bytes = kPieceEntryBytes + key.size() * sizeof(wchar_t) + piece->Bytes();
    // A piece above a sixteenth of its budget is not kept, 16384 bytes for ordinary pieces and
    // 4096 for cut ones, so one huge piece cannot cost the whole cache.
    if (bytes > most / 16)
        return;
    if (held + bytes > most) {
        // The count is a sum over all fonts, so all fonts lose their tables of this kind before it
        // returns to 0. The SharedPieces objects remain, as engines point to them; pieces held
        // elsewhere by shared_ptr live on.
        for (auto& [font, pieces] : shared.pieces)
            SharedPieces::Table().swap(cut ? pieces.cut : pieces.pieces);
        held = 0;
    }
    if ((cut ? table.cut : table.pieces).Emplace(key, hash, std::move(piece)))
        held += bytes;
}

void CVorbelParserMngr::ReleaseSharedCaches() {
    // The temporary takes over the map and destroys it at the end of the statement. Here the
    // tables themselves go, not just their contents, so pointers obtained from FontExtents or
    // FontPieces must not be used afterwards.
    SharedMeasures().extents.swap(Shared().extents);
    SharedMeasures().pieces.swap(Shared().pieces);
    Shared().extentBytes = Shared().pieceBytes = Shared().cutPieceBytes = 0;
}

std::size_t CVorbelParserMngr::SharedCacheBytes() {
    return Shared().extentBytes + Shared().pieceBytes + Shared().cutPieceBytes;
}

namespace bubble_engine {
std::uint64_t g_shapedCharacters = 0;
}

std::uint64_t CVorbelParserMngr::ShapedCharacters() {
    return g_shapedCharacters;
}

// ---- Measuring ----

CFont* CVorbelParserMngr::RunFont(CDC* dc, const tagBubbleStyle& run, CharExtents** extents, SharedPieces** shaped) {
    // The first call with a usable device context fixes the base font; while the flag stays set,
    // whatever font is selected later has no influence. Without a base font the result is null and
    // the output pointers are left untouched.
    if (!m_haveBaseFont) {
        CFont* current = dc ? dc->GetCurrentFont() : nullptr;
        if (!current || !current->GetLogFont(&m_baseFont))
            return nullptr;
        m_haveBaseFont = true;
    }
    // Works on a copy, so one run's style never leaks into the base font. Markup that switches a
    // style on wins over the run's default.
    LOGFONTW lf = m_baseFont;
    lf.lfWeight = run.bold ? 700 : run.weight;
    lf.lfItalic = static_cast<BYTE>(run.italic ? 1 : run.italicDefault);
    lf.lfUnderline = static_cast<BYTE>(run.IsUnderlined() ? 1 : run.underlineDefault);
    lf.lfStrikeOut = static_cast<BYTE>(run.strike ? 1 : run.strikeDefault);
    if (m_fontHeight != 0)
        lf.lfHeight = m_fontHeight;
    lf.lfQuality = 6;
    lf.lfCharSet = 1;
    lf.lfOutPrecision = 0;
    // Weight takes the low 16 bits and the three styles one bit each: bold italic is 700 + 65536 =
    // 66236. Height and face are not part of the key, so m_fonts is valid only for one base font
    // and one m_fontHeight.
    const int key = (lf.lfWeight & 0xFFFF) | (lf.lfItalic ? 1 << 16 : 0) | (lf.lfUnderline ? 1 << 17 : 0) |
                    (lf.lfStrikeOut ? 1 << 18 : 0);
    auto it = m_fonts.find(key);
    if (it == m_fonts.end()) {
        FontEntry entry;
        entry.font = std::make_unique<CFont>();
        if (!entry.font->CreateFontIndirect(&lf))
            return nullptr;
        // Engines each own their CFont, but equal descriptors lead them to the same measures.
        const std::wstring descriptor = FontDescriptor(lf);
        entry.extents = &FontExtents(descriptor);
        if (shaped)
            entry.shaped = &FontPieces(descriptor);
        it = m_fonts.emplace(key, std::move(entry)).first;
    }
    if (extents)
        *extents = it->second.extents;
    // Only text that is shaped a word at a time asks for the words' cache.
    if (shaped) {
        // The entry may come from a call that did not ask for pieces; the table is then attached
        // at the first request.
        if (!it->second.shaped)
            it->second.shaped = &FontPieces(FontDescriptor(lf));
        *shaped = it->second.shaped;
    }
    // The font stays owned by m_fonts; callers select it and must not delete it.
    return it->second.font.get();
}

// The font and the extents must come from the same RunFont call, or sizes would be filed under the
// wrong font for every engine.
CSize CVorbelParserMngr::MeasureCharacter(CDC* dc, wchar_t c, CFont* font, CharExtents& extents) {
    const auto hit = extents.find(c);
    if (hit != extents.end())
        return hit->second;
    CFont* old = dc->SelectObject(font);
    const CSize size = MeasureTextSingleLine(dc->GetSafeHdc(), CString(std::wstring(1, c).c_str()));
    if (old)
        dc->SelectObject(old);
    // This may empty all tables, the given one included, which is why the local size is returned
    // and not a reference into the table.
    KeepExtent(extents, c, size);
    return size;
}

CSize CVorbelParserMngr::MeasureText(CDC* dc, std::wstring_view text, const tagBubbleStyle& run) {
    CharExtents* extents = nullptr;
    CFont* font = RunFont(dc, run, &extents);
    // A line break is measured as a space to obtain the line's height and then loses its width: a
    // space of 4 by 16 gives 0 by 16.
    const bool control = text == L"\n" || text == L"\r";
    CSize size;
    if (font && extents && text.size() == 1) {
        size = MeasureCharacter(dc, control ? L' ' : text[0], font, *extents);
    } else {
        // Longer text is measured afresh each time; without a font of its own the run is measured
        // in whatever the device context has selected.
        CFont* old = font ? dc->SelectObject(font) : nullptr;
        size = MeasureTextSingleLine(dc->GetSafeHdc(), CString(std::wstring(text).c_str()));
        if (old)
            dc->SelectObject(old);
    }
    if (control)
        size.cx = 0;
    return size;
}

CSize CVorbelParserMngr::MeasureLabel(CDC* dc, tagBubbleStyle& run) {
    // Pairs labels with items by order of measuring, so the count advances even when the stored
    // size is reused below. Labels must be measured in document order, with the count rewound
    // before another pass.
    const int index = m_labelCount++;
    if (index < 0 || index >= static_cast<int>(m_label.m_items.size()))
        return CSize(0, 0);
    const int width = m_layoutRect.Width();
    // Measuring a long name takes many text measurements; a repaint at the same width reuses the result.
    if (run.measuredWidth == width && width > 0)
        return CSize(run.objectWidth, run.objectHeight);
    const tagLabelItem& item = m_label.m_items[static_cast<std::size_t>(index)];
    CFont* font = RunFont(dc, run);
    CFont* old = font ? dc->SelectObject(font) : nullptr;
    const HDC hdc = dc->GetSafeHdc();
    const CString name(item.name.c_str());
    const CString sizeText(item.size.c_str());
    CSize size(0, 0);
    const int lines = std::min(item.line, 100);
    // The longest count n in [1, most] for which make(n) measures narrower than limit (0 when none does), found by
    // halving: a longer piece of the same text is never narrower. *measured is the last size measured.
    auto longestFitting = [&](int most, int limit, auto make, CSize* measured) {
        int low = 0, high = most;
        while (low < high) {
            // Rounding up guarantees progress: with low 3 and high 4, rounding down would try 3
            // forever. For most 10 with 6 fitting, the counts tried are 5, 8, 6 and 7.
            const int middle = low + (high - low + 1) / 2;
            const CSize candidate = MeasureTextSingleLine(hdc, make(middle));
            if (candidate.cx < limit) {
                low = middle;
                *measured = candidate;
            } else {
                high = middle - 1;
                // While nothing has fitted, the failed candidate is recorded; the last one tried
                // is a single character, whose size the caller can fall back on.
                if (low == 0)
                    *measured = candidate;
            }
        }
        return low;
    };
    if (lines <= 0) {
        const CString title = GetPathTitle(name);
        CString ext = GetFileExtension(name);
        CString text;
        // A long extension is reduced to its last three characters, so "torrent" ends as "...ent"
        // before the size text.
        if (ext.GetLength() > 5) {
            ext = ext.Right(3);
            text = title + L"..." + ext + sizeText;
        } else {
            text = name + sizeText;
        }
        run.labelText = text.GetString();
        // A name that fits whole keeps its own text: the search below always puts "..." in.
        const CSize whole = MeasureTextSingleLine(hdc, name + sizeText);
        // With an empty title there is nothing to shorten, so the name stands whole even if it is
        // wider than the layout.
        if (title.IsEmpty() || whole.cx <= width) {
            run.labelText = (name + sizeText).GetString();
            size = whole;
        } else {
            const int n = longestFitting(
                title.GetLength(), width, [&](int count) { return title.Left(count) + L"..." + ext + sizeText; },
                &size);
            // With nothing narrower the shortest candidate stands for the size.
            if (n == 0)
                size = MeasureTextSingleLine(hdc, title.Left(1) + L"..." + ext + sizeText);
            // If the entire title fits beside a shortened extension, the text set earlier already
            // is that candidate.
            if (n >= 1 && n < title.GetLength())
                run.labelText = (title.Left(n) + L"..." + ext + sizeText).GetString();
        }
    } else {
        // Lines of the name, each the longest piece that fits; the count of characters a line may take goes on
        // shrinking from line to line, never growing back.
        run.labelText = item.name;
        int start = 0, found = 0, n = name.GetLength();
        CSize total(0, 0), last(0, 0);
        const int length = name.GetLength();
        while (start < length && n >= 1) {
            const int most = std::min(n, length - start);
            const int fit = longestFitting(
                most, width - 3, [&](int count) { return name.Mid(start, count); }, &last);
            if (fit == 0)
                break;
            total.cx = std::max(total.cx, last.cx);
            total.cy += last.cy + 4;
            start += fit;
            // After a line of 20 characters the next may take at most 19, which also shortens its
            // search.
            n = fit - 1;
            // Lines below the tallest an object may be would not be seen.
            if (++found == lines || total.cy >= kMaxBubbleObjectHeight)
                break;
        }
        // If not even one character fitted, the size of that one character stands in; an empty
        // name gives 0 by 0.
        size = found > 0 ? total : last;
    }
    size.cy = std::max<LONG>(0, ClampObjectHeight(static_cast<int>(size.cy)));
    run.objectWidth = static_cast<int>(size.cx);
    run.objectHeight = static_cast<int>(size.cy);
    // Marks the stored size as valid for this width only; a layout of another width measures
    // again.
    run.measuredWidth = width;
    if (old)
        dc->SelectObject(old);
    return size;
}

CSize CVorbelParserMngr::MeasureButton(CDC* dc, tagBubbleStyle& run) {
    const int number = run.buttonNumber;
    auto it = m_buttons.find(number);
    if (it == m_buttons.end()) {
        if (number < 1 || number > static_cast<int>(m_button.m_items.size()))
            return CSize(0, 0);
        // The engine's own copy carries the clamped size. It sits behind a unique_ptr, so
        // run.button stays valid as more buttons are added.
        auto item = std::make_unique<tagButtonItem>(m_button.m_items[static_cast<std::size_t>(number - 1)]);
        Gdiplus::Image* normal = CVorbelListCtrl::LoadSharedImage(CString(item->normal.c_str()));
        if (!normal) {
            // Without its picture the button is left out.
            run.button = nullptr;
            return CSize(0, 0);
        }
        item->width = ClampObjectWidth(static_cast<int>(normal->GetWidth()), m_layoutRect.Width());
        item->height = ClampObjectHeight(static_cast<int>(normal->GetHeight()));
        // The result is ignored: only the normal picture decides whether the button appears and
        // how large it is.
        if (!item->over.empty())
            CVorbelListCtrl::LoadSharedImage(CString(item->over.c_str()));
        it = m_buttons.emplace(number, std::move(item)).first;
    }
    tagButtonItem* item = it->second.get();
    run.button = item;
    CSize size(item->width, item->height);
    if (!item->text.empty()) {
        run.labelText = item->text;
        const CSize text = MeasureText(dc, item->text, run);
        // With text, the width follows the text and not the picture: a picture of 80 by 24 with
        // text of 46 by 16 gives 56 by 24.
        size.cx = text.cx + 10;
        size.cy = std::max<LONG>(item->height, text.cy);
    }
    return size;
}

CSize CVorbelParserMngr::MeasureImage(tagBubbleStyle& run) {
    const int number = run.imageNumber;
    if (number < 1 || number > static_cast<int>(m_image.m_items.size()))
        return CSize(0, 0);
    const tagImageItem& item = m_image.m_items[static_cast<std::size_t>(number - 1)];
    const std::wstring ext = LowerExtension(item.src);
    // Set when an earlier measurement settled on the icon, so the file is not tried again for this
    // run.
    if (run.icon) {
        return CSize(48, 48);
    }
    auto cached = m_images.find(number);
    if (cached == m_images.end()) {
        // The star and semicolon make the match exact: ".jp" is not found in "*.jpg;". Every
        // pattern in the list, the last included, must therefore end with a semicolon.
        const bool pictureByName =
            !ext.empty() && std::wstring(kPictureExtensions).find(L"*" + ext + L";") != std::wstring::npos;
        // The file's type is detected only after both the name and IsBubblePictureAllowed agree;
        // -1 leads to the icon instead of LoadPicture.
        const int type = pictureByName && IsBubblePictureAllowed(CString(item.src.c_str()))
                             ? DetectImageFileType(CString(item.src.c_str()))
                             : -1;
        const int layoutWidth = m_layoutRect.Width();
        const int wantW = ClampObjectWidth(item.width, layoutWidth);
        const int wantH = ClampObjectHeight(item.height);
        // A picture is decoded at the size it is shown in, except for a crop, which shows its pixels as they are.
        const bool sized = wantW > 0 && wantH > 0;
        UINT coverW = 0, coverH = 0;
        if (sized) {
            coverW = static_cast<UINT>(wantW);
            coverH = static_cast<UINT>(wantH);
        } else if (item.mode != L"crop") {
            coverW = coverH = 70;
        }
        UINT fullW = 0, fullH = 0;
        std::unique_ptr<Gdiplus::Image> picture(type >= 0 ? LoadPicture(item.src, coverW, coverH, &fullW, &fullH)
                                                          : nullptr);
        if (!picture) {
            // Not a picture (or unreadable): the file type's icon, by extension only.
            auto icon = m_iconCache.find(ext);
            if (icon == m_iconCache.end()) {
                IconEntry entry;
                // The made-up name carries just the extension, so one cached icon serves all
                // sources with that extension.
                const CString probe = CString(L"file") + CString(ext.c_str());
                if (!GetFileIcon(probe, &entry.icon, &entry.size))
                    return CSize(0, 0);
                icon = m_iconCache.emplace(ext, entry).first;
            }
            run.icon = icon->second.icon;
            if (run.iconSize == 0)
                run.iconSize = icon->second.size >= 48 ? 48 : 32;
            return CSize(48, 48);
        }
        const bool gif = type == 1;
        if (sized) {
            // The picture is refitted only if both sides differ from the wanted ones; the run's
            // box gets the wanted size either way. If fitting fails, the loaded picture stays.
            if (static_cast<int>(fullW) != wantW && static_cast<int>(fullH) != wantH) {
                if (Gdiplus::Bitmap* fitted =
                        FitImageIntoCanvas(picture.get(), wantW, wantH, gif, item.mode == L"transparency"))
                    picture.reset(fitted);
            }
            run.objectWidth = wantW;
            run.objectHeight = wantH;
        } else {
            int w = std::min<int>(static_cast<int>(fullW), 70);
            int h = std::min<int>(static_cast<int>(fullH), 70);
            if (h < 48 && item.mode != L"resample") {
                // A flat picture sits on a 48-pixel canvas of the bubble's colour.
                const int pw = std::max(1, static_cast<int>(picture->GetWidth()));
                auto canvas = std::make_unique<Gdiplus::Bitmap>(pw, 48, PixelFormat32bppARGB);
                Gdiplus::Graphics g(canvas.get());
                g.Clear(
                    Gdiplus::Color(0xFF, GetRValue(m_background), GetGValue(m_background), GetBValue(m_background)));
                const int ph = static_cast<int>(picture->GetHeight());
                // Centred vertically: a picture 20 pixels high starts at (48 - 20) / 2 = 14.
                g.DrawImage(picture.get(), 0, (48 - ph) / 2, pw, ph);
                picture = std::move(canvas);
                // The canvas has replaced the picture, so its measurements must replace the old
                // ones before the limits below are applied.
                fullW = picture->GetWidth();
                fullH = picture->GetHeight();
                w = std::min<int>(static_cast<int>(fullW), 70);
                h = std::min<int>(static_cast<int>(fullH), 70);
            }
            if (fullW > 69 || fullH > 69) {
                if (item.mode == L"crop") {
                    if (Gdiplus::Bitmap* cropped = CropImageToBox(w, picture.get(), h))
                        picture.reset(cropped);
                } else if (item.mode == L"resample") {
                    if (Gdiplus::Bitmap* fitted = FitImageIntoCanvas(picture.get(), w, h, gif, FALSE)) {
                        picture.reset(fitted);
                        // The fitted picture may be smaller than the box asked for, so the run
                        // takes its real size.
                        w = static_cast<int>(picture->GetWidth());
                        h = static_cast<int>(picture->GetHeight());
                    }
                }
            }
            if (w <= 0 || h <= 0) {
                w = static_cast<int>(picture->GetWidth());
                h = static_cast<int>(picture->GetHeight());
            }
            run.objectWidth = w;
            run.objectHeight = h;
        }
        // The run only borrows the picture, which m_images owns. The pointer must be taken before
        // the move, which leaves the local one null.
        run.picture = picture.get();
        cached = m_images.emplace(number, std::move(picture)).first;
        return CSize(run.objectWidth, run.objectHeight);
    }
    run.picture = cached->second.get();
    // A size asked for by the markup never exceeds the width of this layout, also when the picture was prepared
    // for a wider one (it is stretched into its box when painted).
    if (item.width > 0 && item.height > 0)
        return CSize(ClampObjectWidth(run.objectWidth, m_layoutRect.Width()), run.objectHeight);
    return CSize(run.objectWidth, run.objectHeight);
}

// Tells how far the ink of a run reaches sideways when it begins with a visible mark that joins
// the preceding character and has no width of its own. Only left and right are filled in; top and
// bottom stay 0, so IsRectEmpty would report even an inked result as empty.
CRect CVorbelParserMngr::MarkInk(CDC* dc, const tagBubbleRun& placed) {
    const tagBubbleStyle& style = StyleOf(placed);
    const std::wstring_view text = TextOf(placed);
    // The empty test must come first, as the later ones read the first character; measuring, the
    // costliest, comes last.
    if (text.empty() || style.IsObject() || style.isEmoticon ||
        !platform::ExtendsClusterBefore(static_cast<char32_t>(text.front())) ||
        platform::ShowsNothing(static_cast<char32_t>(text.front())) || MeasureText(dc, text, style).cx != 0)
        return CRect();
    CFont* font = RunFont(dc, style);
    CFont* old = font ? dc->SelectObject(font) : nullptr;
    int left = 0, right = 0;
    const bool inked = platform::TextInk(dc->GetSafeHdc(), text, &left, &right);
    if (old)
        dc->SelectObject(old);
    return inked ? CRect(left, 0, right, 0) : CRect();
}

CSize CVorbelParserMngr::MeasureRun(CDC* dc, tagBubbleRun& placed) {
    // Sizes are written into the stored style, not a copy, so later measurements and painting find
    // them there.
    tagBubbleStyle& run = m_styles[placed.style];
    if (run.isEmoticon)
        return CSize(run.emoticonWidth, run.emoticonHeight);
    if (run.isProgress) {
        const int n = run.progressNumber;
        // Cleared on each pass, so a number without an item cannot keep an old size. Such a bar is
        // measured as 50 by 12 while its style keeps -1.
        run.objectWidth = run.objectHeight = -1;
        if (n >= 1 && n <= static_cast<int>(m_progress.m_items.size())) {
            run.objectWidth =
                ClampObjectWidth(m_progress.m_items[static_cast<std::size_t>(n - 1)].width, m_layoutRect.Width());
            run.objectHeight = ClampObjectHeight(m_progress.m_items[static_cast<std::size_t>(n - 1)].height);
        }
        run.progress = m_progressValue;
        if (run.objectWidth <= 0 || run.objectHeight <= 0)
            return CSize(50, 12);
        return CSize(run.objectWidth, run.objectHeight);
    }
    if (run.isButton)
        return MeasureButton(dc, run);
    if (run.isRule) {
        // Like labels, rules find their heights by order of measuring; those beyond the list start
        // from height 0. The count advances on each call, so a rule must be measured once per
        // pass.
        const int index = m_ruleCount++;
        const int height = index < static_cast<int>(m_horizon.m_heights.size())
                               ? m_horizon.m_heights[static_cast<std::size_t>(index)]
                               : 0;
        return CSize(0, std::max(0, ClampObjectHeight(height)));
    }
    if (run.isImage)
        return MeasureImage(run);
    if (run.isLabel)
        return MeasureLabel(dc, run);
    return MeasureText(dc, TextOf(placed), run);
}
