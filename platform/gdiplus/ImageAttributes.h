// Colour adjustments applied to pictures as they are drawn (ImageAttributes of the GDI+ interface): colour matrix,
// colour key, remap table, gamma, threshold. Adjustments set for ColorAdjustTypeBitmap apply to pictures; when none
// are, those set for ColorAdjustTypeDefault do.
#pragma once

#include <vector>

#include "platform/gdiplus/Imaging.h"

namespace Gdiplus {

namespace detail {
struct Access;
}

class ImageAttributes {
public:
    ImageAttributes();
    ImageAttributes(const ImageAttributes&) = delete;
    ImageAttributes& operator=(const ImageAttributes&) = delete;

    ImageAttributes* Clone() const;
    Status SetToIdentity(ColorAdjustType type = ColorAdjustTypeDefault);
    Status Reset(ColorAdjustType type = ColorAdjustTypeDefault);
    Status SetColorMatrix(const ColorMatrix* colorMatrix, ColorMatrixFlags mode = ColorMatrixFlagsDefault,
                          ColorAdjustType type = ColorAdjustTypeDefault);
    Status ClearColorMatrix(ColorAdjustType type = ColorAdjustTypeDefault);
    Status SetColorMatrices(const ColorMatrix* colorMatrix, const ColorMatrix* grayMatrix,
                            ColorMatrixFlags mode = ColorMatrixFlagsDefault,
                            ColorAdjustType type = ColorAdjustTypeDefault);
    Status ClearColorMatrices(ColorAdjustType type = ColorAdjustTypeDefault);
    Status SetThreshold(REAL threshold, ColorAdjustType type = ColorAdjustTypeDefault);
    Status ClearThreshold(ColorAdjustType type = ColorAdjustTypeDefault);
    Status SetGamma(REAL gamma, ColorAdjustType type = ColorAdjustTypeDefault);
    Status ClearGamma(ColorAdjustType type = ColorAdjustTypeDefault);
    Status SetNoOp(ColorAdjustType type = ColorAdjustTypeDefault);
    Status ClearNoOp(ColorAdjustType type = ColorAdjustTypeDefault);
    // Pixels whose red, green and blue each lie between the two colours' become transparent.
    Status SetColorKey(const Color& colorLow, const Color& colorHigh, ColorAdjustType type = ColorAdjustTypeDefault);
    Status ClearColorKey(ColorAdjustType type = ColorAdjustTypeDefault);
    Status SetRemapTable(UINT mapSize, const ColorMap* map, ColorAdjustType type = ColorAdjustTypeDefault);
    Status ClearRemapTable(ColorAdjustType type = ColorAdjustTypeDefault);
    // Kept for the edge handling of stretched pictures; the edges are always taken from the picture itself.
    Status SetWrapMode(WrapMode wrap, const Color& color = Color(), BOOL clamp = FALSE);
    Status GetLastStatus() const;

    struct Adjustment {
        bool noOp = false;
        bool hasMatrix = false;
        ColorMatrix matrix{};
        ColorMatrixFlags matrixFlags = ColorMatrixFlagsDefault;
        bool hasGrayMatrix = false;
        ColorMatrix grayMatrix{};
        bool hasGamma = false;
        REAL gamma = 1.0f;
        bool hasThreshold = false;
        REAL threshold = 0.5f;
        bool hasKey = false;
        ARGB keyLow = 0;
        ARGB keyHigh = 0;
        std::vector<ColorMap> remap;
        bool IsSet() const { return noOp || hasMatrix || hasGamma || hasThreshold || hasKey || !remap.empty(); }
    };
    // The adjustment that applies to pictures.
    const Adjustment& ForBitmaps() const;

private:
    Status SetStatus(Status s) const {
        if (s != Ok)
            lastResult_ = s;
        return s;
    }
    Adjustment* Slot(ColorAdjustType type);
    // Applies the change to the type's adjustment; an unknown type or invalid arguments change nothing.
    template <class Change>
    Status Adjust(ColorAdjustType type, bool valid, Change change) {
        Adjustment* a = Slot(type);
        if (!a || !valid)
            return SetStatus(InvalidParameter);
        change(*a);
        return Ok;
    }

    Adjustment adjust_[ColorAdjustTypeCount];
    WrapMode wrap_ = WrapModeClamp;
    ARGB wrapColor_ = 0xFF000000u;
    mutable Status lastResult_ = Ok;
    friend struct detail::Access;
};

}  // namespace Gdiplus
