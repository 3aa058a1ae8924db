/*
 * Stores text layout options and checks some of them as they are set; no layout happens here. A
 * setter that refuses its argument keeps the earlier value and records InvalidParameter, which
 * stays until GetLastStatus collects it. The two generic formats are built on first use and
 * shared, and Clone goes through the pointer constructor to make a separate copy.
 */
#include "platform/gdiplus/StringFormat.h"

namespace Gdiplus {

StringFormat::StringFormat(INT formatFlags, LANGID language) : flags_(formatFlags), language_(language) {}

// Copies each option but not the last status. A null format leaves the member defaults in place
// and records InvalidParameter. A new option must be added to this list, or Clone will lose it.
StringFormat::StringFormat(const StringFormat* format) {
    if (!format) {
        lastResult_ = InvalidParameter;
        return;
    }
    flags_ = format->flags_;
    language_ = format->language_;
    align_ = format->align_;
    lineAlign_ = format->lineAlign_;
    trimming_ = format->trimming_;
    hotkey_ = format->hotkey_;
    digitLanguage_ = format->digitLanguage_;
    digitMethod_ = format->digitMethod_;
    firstTab_ = format->firstTab_;
    tabStops_ = format->tabStops_;
    ranges_ = format->ranges_;
    typographic_ = format->typographic_;
}

const StringFormat* StringFormat::GenericDefault() {
    // Created once and never deleted, so the pointer stays valid until the program ends.
    static const StringFormat* format = new StringFormat(0, LANG_NEUTRAL);
    return format;
}

const StringFormat* StringFormat::GenericTypographic() {
    static const StringFormat* format = [] {
        auto* f = new StringFormat(
            StringFormatFlagsNoFitBlackBox | StringFormatFlagsLineLimit | StringFormatFlagsNoClip, LANG_NEUTRAL);
        f->trimming_ = StringTrimmingNone;
        f->typographic_ = true;
        return f;
    }();
    return format;
}

StringFormat* StringFormat::Clone() const {
    return new StringFormat(this);
}

Status StringFormat::SetFormatFlags(INT flags) {
    flags_ = flags;
    return Ok;
}

Status StringFormat::SetAlignment(StringAlignment align) {
    // The range test relies on Near and Far being the lowest and highest values of the
    // enumeration.
    if (align < StringAlignmentNear || align > StringAlignmentFar)
        return lastResult_ = InvalidParameter;
    align_ = align;
    return Ok;
}

Status StringFormat::SetLineAlignment(StringAlignment align) {
    if (align < StringAlignmentNear || align > StringAlignmentFar)
        return lastResult_ = InvalidParameter;
    lineAlign_ = align;
    return Ok;
}

Status StringFormat::SetHotkeyPrefix(HotkeyPrefix hotkeyPrefix) {
    hotkey_ = hotkeyPrefix;
    return Ok;
}

Status StringFormat::SetTabStops(REAL firstTabOffset, INT count, const REAL* tabStops) {
    if (count < 0 || (count > 0 && !tabStops))
        return lastResult_ = InvalidParameter;
    firstTab_ = firstTabOffset;
    // A count of 0 clears the stops, and tabStops may then be null.
    tabStops_.assign(tabStops, tabStops + count);
    return Ok;
}

Status StringFormat::GetTabStops(INT count, REAL* firstTabOffset, REAL* tabStops) const {
    if (!firstTabOffset || (count > 0 && !tabStops))
        return lastResult_ = InvalidParameter;
    *firstTabOffset = firstTab_;
    // Copies no more than is stored: with 3 stops and a count of 5, the last two entries of the
    // caller's array are left untouched.
    for (INT i = 0; i < count && i < INT(tabStops_.size()); ++i)
        tabStops[i] = tabStops_[i];
    return Ok;
}

Status StringFormat::SetDigitSubstitution(LANGID language, StringDigitSubstitute substitute) {
    digitLanguage_ = language;
    digitMethod_ = substitute;
    return Ok;
}

Status StringFormat::SetTrimming(StringTrimming trimming) {
    if (trimming < StringTrimmingNone || trimming > StringTrimmingEllipsisPath)
        return lastResult_ = InvalidParameter;
    trimming_ = trimming;
    return Ok;
}

Status StringFormat::SetMeasurableCharacterRanges(INT rangeCount, const CharacterRange* ranges) {
    // At most 32 ranges are accepted; a count of 0 clears the list.
    if (rangeCount < 0 || rangeCount > 32 || (rangeCount > 0 && !ranges))
        return lastResult_ = InvalidParameter;
    ranges_.assign(ranges, ranges + rangeCount);
    return Ok;
}

Status StringFormat::GetLastStatus() const {
    Status s = lastResult_;
    // The status is cleared by reading it, so a second call returns Ok unless something has failed
    // in between.
    lastResult_ = Ok;
    return s;
}

}  // namespace Gdiplus
