#include <cmath>

#include "platform/gdiplus/Internal.h"

namespace Gdiplus {

ImageAttributes::ImageAttributes() = default;

ImageAttributes* ImageAttributes::Clone() const {
    auto* copy = new ImageAttributes();
    for (int i = 0; i < ColorAdjustTypeCount; ++i)
        copy->adjust_[i] = adjust_[i];
    copy->wrap_ = wrap_;
    copy->wrapColor_ = wrapColor_;
    return copy;
}

ImageAttributes::Adjustment* ImageAttributes::Slot(ColorAdjustType type) {
    if (type < ColorAdjustTypeDefault || type >= ColorAdjustTypeCount)
        return nullptr;
    return &adjust_[type];
}

const ImageAttributes::Adjustment& ImageAttributes::ForBitmaps() const {
    return adjust_[ColorAdjustTypeBitmap].IsSet() ? adjust_[ColorAdjustTypeBitmap] : adjust_[ColorAdjustTypeDefault];
}

Status ImageAttributes::SetToIdentity(ColorAdjustType type) {
    Adjustment* a = Slot(type);
    if (!a)
        return SetStatus(InvalidParameter);
    a->hasMatrix = false;
    a->hasGrayMatrix = false;
    return Ok;
}

Status ImageAttributes::Reset(ColorAdjustType type) {
    Adjustment* a = Slot(type);
    if (!a)
        return SetStatus(InvalidParameter);
    *a = Adjustment();
    return Ok;
}

Status ImageAttributes::SetColorMatrix(const ColorMatrix* colorMatrix, ColorMatrixFlags mode, ColorAdjustType type) {
    Adjustment* a = Slot(type);
    if (!a || !colorMatrix)
        return SetStatus(InvalidParameter);
    a->hasMatrix = true;
    a->matrix = *colorMatrix;
    a->matrixFlags = mode;
    return Ok;
}

Status ImageAttributes::ClearColorMatrix(ColorAdjustType type) {
    return SetToIdentity(type);
}

Status ImageAttributes::SetColorMatrices(const ColorMatrix* colorMatrix, const ColorMatrix* grayMatrix,
                                         ColorMatrixFlags mode, ColorAdjustType type) {
    Adjustment* a = Slot(type);
    if (!a || !colorMatrix)
        return SetStatus(InvalidParameter);
    a->hasMatrix = true;
    a->matrix = *colorMatrix;
    a->matrixFlags = mode;
    a->hasGrayMatrix = grayMatrix != nullptr;
    if (grayMatrix)
        a->grayMatrix = *grayMatrix;
    return Ok;
}

Status ImageAttributes::ClearColorMatrices(ColorAdjustType type) {
    return SetToIdentity(type);
}

Status ImageAttributes::SetThreshold(REAL threshold, ColorAdjustType type) {
    Adjustment* a = Slot(type);
    if (!a)
        return SetStatus(InvalidParameter);
    a->hasThreshold = true;
    a->threshold = threshold;
    return Ok;
}

Status ImageAttributes::ClearThreshold(ColorAdjustType type) {
    Adjustment* a = Slot(type);
    if (!a)
        return SetStatus(InvalidParameter);
    a->hasThreshold = false;
    return Ok;
}

Status ImageAttributes::SetGamma(REAL gamma, ColorAdjustType type) {
    Adjustment* a = Slot(type);
    if (!a || gamma <= 0)
        return SetStatus(InvalidParameter);
    a->hasGamma = true;
    a->gamma = gamma;
    return Ok;
}

Status ImageAttributes::ClearGamma(ColorAdjustType type) {
    Adjustment* a = Slot(type);
    if (!a)
        return SetStatus(InvalidParameter);
    a->hasGamma = false;
    return Ok;
}

Status ImageAttributes::SetNoOp(ColorAdjustType type) {
    Adjustment* a = Slot(type);
    if (!a)
        return SetStatus(InvalidParameter);
    a->noOp = true;
    return Ok;
}

Status ImageAttributes::ClearNoOp(ColorAdjustType type) {
    Adjustment* a = Slot(type);
    if (!a)
        return SetStatus(InvalidParameter);
    a->noOp = false;
    return Ok;
}

Status ImageAttributes::SetColorKey(const Color& colorLow, const Color& colorHigh, ColorAdjustType type) {
    Adjustment* a = Slot(type);
    if (!a)
        return SetStatus(InvalidParameter);
    a->hasKey = true;
    a->keyLow = colorLow.GetValue();
    a->keyHigh = colorHigh.GetValue();
    return Ok;
}

Status ImageAttributes::ClearColorKey(ColorAdjustType type) {
    Adjustment* a = Slot(type);
    if (!a)
        return SetStatus(InvalidParameter);
    a->hasKey = false;
    return Ok;
}

Status ImageAttributes::SetRemapTable(UINT mapSize, const ColorMap* map, ColorAdjustType type) {
    Adjustment* a = Slot(type);
    if (!a || (mapSize > 0 && !map))
        return SetStatus(InvalidParameter);
    a->remap.assign(map, map + mapSize);
    return Ok;
}

Status ImageAttributes::ClearRemapTable(ColorAdjustType type) {
    Adjustment* a = Slot(type);
    if (!a)
        return SetStatus(InvalidParameter);
    a->remap.clear();
    return Ok;
}

Status ImageAttributes::SetWrapMode(WrapMode wrap, const Color& color, BOOL) {
    wrap_ = wrap;
    wrapColor_ = color.GetValue();
    return Ok;
}

Status ImageAttributes::GetLastStatus() const {
    Status s = lastResult_;
    lastResult_ = Ok;
    return s;
}

namespace detail {

QImage ApplyAdjustment(const QImage& source, const ImageAttributes::Adjustment& adjust) {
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
                float o[4];
                for (int j = 0; j < 4; ++j)
                    o[j] = c[0] * mm[0][j] + c[1] * mm[1][j] + c[2] * mm[2][j] + c[3] * mm[3][j] + mm[4][j];
                for (int j = 0; j < 4; ++j)
                    c[j] = clamp01(o[j]);
            }
            if (adjust.hasThreshold) {
                for (int j = 0; j < 3; ++j)
                    c[j] = c[j] > adjust.threshold ? 1.0f : 0.0f;
            }
            if (adjust.hasGamma) {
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
