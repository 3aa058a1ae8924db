// Font families and fonts of the GDI+ interface. Family names go through the same face substitution as GDI fonts
// ("gulim", "dotum", "굴림", "돋움", "Tahoma" -> NanumGothic, "Arial" -> Liberation Sans); a font whose family is
// missing uses the generic sans-serif family, as the platform does. Sizes in points are taken at 96 dpi.
#pragma once

#include <string>
#include <vector>

#include "platform/gdiplus/Types.h"

#ifndef LF_FACESIZE
#define LF_FACESIZE 32
#endif
#ifndef LANG_NEUTRAL
#define LANG_NEUTRAL 0x00
#endif
using LANGID = WORD;

namespace Gdiplus {

class FontFamily;
class Graphics;

class FontCollection {
public:
    FontCollection() = default;
    virtual ~FontCollection() = default;
    FontCollection(const FontCollection&) = delete;
    FontCollection& operator=(const FontCollection&) = delete;
    INT GetFamilyCount() const;
    Status GetFamilies(INT numSought, FontFamily* gpfamilies, INT* numFound) const;
    Status GetLastStatus() const;

protected:
    virtual std::vector<std::wstring> Families() const;
    mutable Status lastResult_ = Ok;
    std::vector<std::wstring> added_;
};

// Every family the system has.
class InstalledFontCollection : public FontCollection {};

// Families from font files the program adds; they become usable by name everywhere.
class PrivateFontCollection : public FontCollection {
public:
    Status AddFontFile(const WCHAR* filename);
    Status AddMemoryFont(const VOID* memory, INT length);

protected:
    std::vector<std::wstring> Families() const override;
};

class FontFamily {
public:
    FontFamily();
    // FontFamilyNotFound in GetLastStatus, and IsAvailable FALSE, when no such family exists.
    explicit FontFamily(const WCHAR* name, const FontCollection* fontCollection = nullptr);
    FontFamily(const FontFamily&) = default;
    FontFamily& operator=(const FontFamily&) = default;

    static const FontFamily* GenericSansSerif();
    static const FontFamily* GenericSerif();
    static const FontFamily* GenericMonospace();

    // The name the family was asked for by (for a generic family, the family it stands for).
    Status GetFamilyName(WCHAR name[LF_FACESIZE], LANGID language = 0) const;
    FontFamily* Clone() const;
    BOOL IsAvailable() const;
    BOOL IsStyleAvailable(INT style) const;
    // Design metrics, in font design units.
    UINT16 GetEmHeight(INT style) const;
    UINT16 GetCellAscent(INT style) const;
    UINT16 GetCellDescent(INT style) const;
    UINT16 GetLineSpacing(INT style) const;
    Status GetLastStatus() const;

    // The family of the system that draws this one; empty when unavailable.
    const std::wstring& SystemFamily() const { return system_; }

private:
    std::wstring name_;
    std::wstring system_;
    mutable Status lastResult_ = Ok;
};

class Font {
public:
    // The font selected into the device context (the default GUI font when none is).
    explicit Font(HDC hdc);
    Font(HDC hdc, const LOGFONTW* logfont);
    Font(HDC hdc, const HFONT hfont);
    Font(const FontFamily* family, REAL emSize, INT style = FontStyleRegular, Unit unit = UnitPoint);
    Font(const WCHAR* familyName, REAL emSize, INT style = FontStyleRegular, Unit unit = UnitPoint,
         const FontCollection* fontCollection = nullptr);
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    Font* Clone() const;
    BOOL IsAvailable() const;
    INT GetStyle() const { return style_; }
    REAL GetSize() const { return size_; }
    Unit GetUnit() const { return unit_; }
    Status GetFamily(FontFamily* family) const;
    // Line spacing in the graphics' page units, or in pixels at the given resolution.
    REAL GetHeight(const Graphics* graphics) const;
    REAL GetHeight(REAL dpi) const;
    Status GetLogFontW(const Graphics* g, LOGFONTW* logfontW) const;
    Status GetLastStatus() const;

    // The em size in pixels at the given resolution.
    REAL EmPixels(REAL dpi = 96.0f) const;
    const FontFamily& Family() const { return family_; }

private:
    void InitFromLogFont(const LOGFONTW& lf, REAL cellPixels);

    FontFamily family_;
    REAL size_ = 0;
    INT style_ = FontStyleRegular;
    Unit unit_ = UnitPixel;
    mutable Status lastResult_ = Ok;
};

}  // namespace Gdiplus
