// Text layout options of the GDI+ interface: alignment, line alignment, trimming, flags and tab stops.
// GenericDefault pads measured and drawn text by a sixth of the em on each side; GenericTypographic does not.
#pragma once

#include <vector>

#include "platform/gdiplus/Font.h"

namespace Gdiplus {

// A set of options that the text layout reads through the getters. Copying by value is disabled;
// Clone or the pointer constructor makes a copy.
class StringFormat {
public:
    explicit StringFormat(INT formatFlags = 0, LANGID language = LANG_NEUTRAL);
    explicit StringFormat(const StringFormat* format);
    StringFormat(const StringFormat&) = delete;
    StringFormat& operator=(const StringFormat&) = delete;

    // Both generic formats are shared by all callers and must not be deleted; clone one to get a
    // version that can be changed.
    static const StringFormat* GenericDefault();
    static const StringFormat* GenericTypographic();

    // Returns a new object that the caller deletes.
    StringFormat* Clone() const;
    Status SetFormatFlags(INT flags);
    INT GetFormatFlags() const { return flags_; }
    Status SetAlignment(StringAlignment align);
    StringAlignment GetAlignment() const { return align_; }
    Status SetLineAlignment(StringAlignment align);
    StringAlignment GetLineAlignment() const { return lineAlign_; }
    Status SetHotkeyPrefix(HotkeyPrefix hotkeyPrefix);
    HotkeyPrefix GetHotkeyPrefix() const { return hotkey_; }
    Status SetTabStops(REAL firstTabOffset, INT count, const REAL* tabStops);
    // Gives the array size GetTabStops needs to return every stop.
    INT GetTabStopCount() const { return INT(tabStops_.size()); }
    Status GetTabStops(INT count, REAL* firstTabOffset, REAL* tabStops) const;
    Status SetDigitSubstitution(LANGID language, StringDigitSubstitute substitute);
    LANGID GetDigitSubstitutionLanguage() const { return digitLanguage_; }
    StringDigitSubstitute GetDigitSubstitutionMethod() const { return digitMethod_; }
    Status SetTrimming(StringTrimming trimming);
    StringTrimming GetTrimming() const { return trimming_; }
    Status SetMeasurableCharacterRanges(INT rangeCount, const CharacterRange* ranges);
    INT GetMeasurableCharacterRangeCount() const { return INT(ranges_.size()); }
    Status GetLastStatus() const;

    bool IsTypographic() const { return typographic_; }
    // Refers to the stored list itself, so it is valid only while this object lives and shows
    // later changes.
    const std::vector<CharacterRange>& Ranges() const { return ranges_; }
    REAL FirstTabOffset() const { return firstTab_; }
    const std::vector<REAL>& TabStops() const { return tabStops_; }

private:
    INT flags_ = 0;
    LANGID language_ = LANG_NEUTRAL;
    // Near is the left edge, but the layout swaps Near and Far when the right-to-left flag is set.
    StringAlignment align_ = StringAlignmentNear;
    StringAlignment lineAlign_ = StringAlignmentNear;
    StringTrimming trimming_ = StringTrimmingCharacter;
    HotkeyPrefix hotkey_ = HotkeyPrefixNone;
    LANGID digitLanguage_ = LANG_NEUTRAL;
    StringDigitSubstitute digitMethod_ = StringDigitSubstituteUser;
    REAL firstTab_ = 0;
    std::vector<REAL> tabStops_;
    std::vector<CharacterRange> ranges_;
    // Has no setter: GenericTypographic turns it on and copies inherit it. The layout then leaves
    // out the side padding.
    bool typographic_ = false;
    // Mutable because const calls such as GetTabStops record failures and GetLastStatus resets it.
    mutable Status lastResult_ = Ok;
};

}  // namespace Gdiplus
