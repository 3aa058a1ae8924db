/*
 * Collects colour adjustments per adjust type and applies one set of them to a picture's pixels.
 * The setters go through Adjust, which looks up the type's slot and runs the given change only
 * when type and arguments are valid; a refusal leaves the slot as it was and is remembered for
 * GetLastStatus. ForBitmaps picks the set for pictures, and ApplyAdjustment runs it pixel by pixel
 * in a fixed order: remap, colour key, matrix, threshold, gamma.
 */
#include <cmath>

#include "platform/gdiplus/Internal.h"

namespace Gdiplus {

ImageAttributes::ImageAttributes() = default;

// The caller owns the copy. The last status is not carried over, so the copy starts at Ok.
ImageAttributes* ImageAttributes::Clone() const {
    auto* copy = new ImageAttributes();
    for (int i = 0; i < ColorAdjustTypeCount; ++i)
        copy->adjust_[i] = adjust_[i];
    copy->wrap_ = wrap_;
    copy->wrapColor_ = wrapColor_;
    return copy;
}

ImageAttributes::Adjustment* ImageAttributes::Slot(ColorAdjustType type) {
    // The type indexes adjust_ directly, so values outside the array yield null, which Adjust
    // reports as InvalidParameter.
    if (type < ColorAdjustTypeDefault || type >= ColorAdjustTypeCount)
        return nullptr;
    return &adjust_[type];
}

const ImageAttributes::Adjustment& ImageAttributes::ForBitmaps() const {
    // The two sets are never merged: with only a gamma set for bitmaps, a matrix set for the
    // default type is ignored. A no-op counts as set, so it also keeps the default adjustments off
    // pictures.
    return adjust_[ColorAdjustTypeBitmap].IsSet() ? adjust_[ColorAdjustTypeBitmap] : adjust_[ColorAdjustTypeDefault];
}

// Drops the matrices only; threshold, gamma, key, remap table and no-op stay, unlike in Reset.
Status ImageAttributes::SetToIdentity(ColorAdjustType type) {
    return Adjust(type, true, [&](Adjustment& a) {
        a.hasMatrix = false;
        a.hasGrayMatrix = false;
    });
}

Status ImageAttributes::Reset(ColorAdjustType type) {
    return Adjust(type, true, [&](Adjustment& a) { a = Adjustment(); });
}

Status ImageAttributes::SetColorMatrix(const ColorMatrix* colorMatrix, ColorMatrixFlags mode, ColorAdjustType type) {
    // The matrix is copied inside the change, which runs only after the null check has passed.
    return Adjust(type, colorMatrix != nullptr, [&](Adjustment& a) {
        a.hasMatrix = true;
        a.matrix = *colorMatrix;
        a.matrixFlags = mode;
    });
}

Status ImageAttributes::ClearColorMatrix(ColorAdjustType type) {
    return SetToIdentity(type);
}

Status ImageAttributes::SetColorMatrices(const ColorMatrix* colorMatrix, const ColorMatrix* grayMatrix,
                                         ColorMatrixFlags mode, ColorAdjustType type) {
    return Adjust(type, colorMatrix != nullptr, [&](Adjustment& a) {
        a.hasMatrix = true;
        a.matrix = *colorMatrix;
        a.matrixFlags = mode;
        // A null gray matrix drops an earlier one, and ColorMatrixFlagsAltGray then falls back to
        // the main matrix.
        a.hasGrayMatrix = grayMatrix != nullptr;
        if (grayMatrix)
            a.grayMatrix = *grayMatrix;
    });
}

Status ImageAttributes::ClearColorMatrices(ColorAdjustType type) {
    return SetToIdentity(type);
}

Status ImageAttributes::SetThreshold(REAL threshold, ColorAdjustType type) {
    return Adjust(type, true, [&](Adjustment& a) {
        a.hasThreshold = true;
        a.threshold = threshold;
    });
}

Status ImageAttributes::ClearThreshold(ColorAdjustType type) {
    return Adjust(type, true, [&](Adjustment& a) { a.hasThreshold = false; });
}

Status ImageAttributes::SetGamma(REAL gamma, ColorAdjustType type) {
    // Zero, negative and NaN values fail this test, and the earlier gamma stays in force.
    return Adjust(type, gamma > 0, [&](Adjustment& a) {
        a.hasGamma = true;
        a.gamma = gamma;
    });
}

Status ImageAttributes::ClearGamma(ColorAdjustType type) {
    return Adjust(type, true, [&](Adjustment& a) { a.hasGamma = false; });
}

Status ImageAttributes::SetNoOp(ColorAdjustType type) {
    return Adjust(type, true, [&](Adjustment& a) { a.noOp = true; });
}

Status ImageAttributes::ClearNoOp(ColorAdjustType type) {
    return Adjust(type, true, [&](Adjustment& a) { a.noOp = false; });
}

Status ImageAttributes::SetColorKey(const Color& colorLow, const Color& colorHigh, ColorAdjustType type) {
    return Adjust(type, true, [&](Adjustment& a) {
        a.hasKey = true;
        a.keyLow = colorLow.GetValue();
        a.keyHigh = colorHigh.GetValue();
    });
}

Status ImageAttributes::ClearColorKey(ColorAdjustType type) {
    return Adjust(type, true, [&](Adjustment& a) { a.hasKey = false; });
}

Status ImageAttributes::SetRemapTable(UINT mapSize, const ColorMap* map, ColorAdjustType type) {
    // Replaces the whole table with a copy of the entries. A size of 0 empties it, even with a
    // null map.
    return Adjust(type, mapSize == 0 || map, [&](Adjustment& a) { a.remap.assign(map, map + mapSize); });
}

Status ImageAttributes::ClearRemapTable(ColorAdjustType type) {
    return Adjust(type, true, [&](Adjustment& a) { a.remap.clear(); });
}

Status ImageAttributes::SetWrapMode(WrapMode wrap, const Color& color, BOOL) {
    wrap_ = wrap;
    wrapColor_ = color.GetValue();
    return Ok;
}

Status ImageAttributes::GetLastStatus() const {
    Status s = lastResult_;
    // Reading clears the status, so a second call returns Ok unless another failure came between.
    lastResult_ = Ok;
    return s;
}

namespace detail {

QImage ApplyAdjustment(const QImage& source, const ImageAttributes::Adjustment& adjust) {
    // Non-premultiplied ARGB gives the steps below true colour values and lets a pixel be compared
    // directly with an ARGB value.
    QImage out = source.convertToFormat(QImage::Format_ARGB32);
    if (adjust.noOp || out.isNull())
        return out;
    const auto& m = adjust.matrix.m;
    auto clamp01 = [](float v) { return v < 0 ? 0.0f : (v > 1 ? 1.0f : v); };
    for (int y = 0; y < out.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            QRgb p = row[x];
            for (const ColorMap& map : adjust.remap) {
                // The match is exact, alpha included, and the first matching entry wins; its
                // result is not looked up again but does go on to the key test.
                if (p == map.oldColor.GetValue()) {
                    p = map.newColor.GetValue();
                    break;
                }
            }
            if (adjust.hasKey && qRed(p) >= qRed(adjust.keyLow) && qRed(p) <= qRed(adjust.keyHigh) &&
                qGreen(p) >= qGreen(adjust.keyLow) && qGreen(p) <= qGreen(adjust.keyHigh) &&
                qBlue(p) >= qBlue(adjust.keyLow) && qBlue(p) <= qBlue(adjust.keyHigh)) {
                row[x] = 0;
                continue;
            }
            float c[4] = {qRed(p) / 255.0f, qGreen(p) / 255.0f, qBlue(p) / 255.0f, qAlpha(p) / 255.0f};
            const bool gray = qRed(p) == qGreen(p) && qGreen(p) == qBlue(p);
            if (adjust.hasMatrix && !(gray && adjust.matrixFlags == ColorMatrixFlagsSkipGrays)) {
                const auto& mm = (gray && adjust.matrixFlags == ColorMatrixFlagsAltGray && adjust.hasGrayMatrix)
                                     ? adjust.grayMatrix.m
                                     : m;
                // The results need their own array because each output channel reads all four
                // inputs. Row 4 is added as an offset: an identity matrix with 0.4 at [4][0] takes
                // red 204 (0.8) to 1.2, clamped to 1, stored as 255.
                float o[4];
                for (int j = 0; j < 4; ++j)
                    o[j] = c[0] * mm[0][j] + c[1] * mm[1][j] + c[2] * mm[2][j] + c[3] * mm[3][j] + mm[4][j];
                for (int j = 0; j < 4; ++j)
                    c[j] = clamp01(o[j]);
            }
            if (adjust.hasThreshold) {
                // Alpha is left alone. The comparison is strict: at 0.5, 127 (0.498) becomes 0 and
                // 128 (0.502) becomes 255.
                for (int j = 0; j < 3; ++j)
                    c[j] = c[j] > adjust.threshold ? 1.0f : 0.0f;
            }
            if (adjust.hasGamma) {
                // With gamma 2, 128 becomes 0.502 squared, about 0.252, stored as 64. Values of 0
                // and 1 do not change, so gamma has no effect after a threshold.
                for (int j = 0; j < 3; ++j)
                    c[j] = std::pow(c[j], adjust.gamma);
            }
            row[x] = qRgba(int(std::lround(c[0] * 255)), int(std::lround(c[1] * 255)), int(std::lround(c[2] * 255)),
                           int(std::lround(c[3] * 255)));
        }
    }
    return out;
}

}  // namespace detail

}  // namespace Gdiplus
