// The photo editor's adjustable effects: seven adjustments whose values are set one block at a time and applied
// together, in place, to a bitmap. One object keeps one editor's values; it is neutral when made and after
// ImageEffectInit. Setting values and applying them may happen on different threads; a lock keeps them apart.
#pragma once

#include <cstdint>
#include <mutex>

#include "platform/gdiplus/Gdiplus.h"

// The value blocks, each a sequence of 32-bit fields as the editor's sliders fill them.
struct tagSharpenParam {
    float radius;  // 0.00 .. 255.00
    float amount;  // 0.00 .. 100.00
};
struct tagBlurParam {
    float radius;             // 0.00 .. 10.00
    std::int32_t expandEdge;  // 0 or 1
};
struct tagBrightContParam {
    std::int32_t brightness;  // -255 .. 255
    std::int32_t contrast;    // -100 .. 100
};
struct tagHueSatParam {
    std::int32_t hue;         // -180 .. 180
    std::int32_t saturation;  // -100 .. 100
    std::int32_t lightness;   // -100 .. 100
};
struct tagTintParam {
    std::int32_t hue;     // -180 .. 180
    std::int32_t amount;  // -100 .. 100
};
struct tagLevelsParam {
    std::int32_t dark;    // 0 .. 100, 100 neutral
    std::int32_t middle;  // -100 .. 100
    std::int32_t light;   // 0 .. 100
};
struct tagColorBalanceParam {
    std::int32_t red;    // -100 .. 100
    std::int32_t green;  // -100 .. 100
    std::int32_t blue;   // -100 .. 100
};

class CImageEffect {
public:
    CImageEffect();

    // Every adjustment back to neutral.
    void ImageEffectInit();
    // Applies every adjustment last set to the bitmap's pixels, in place, in this order: brightness and contrast,
    // levels, colour balance, hue and saturation, tint, blur, sharpen. Values out of their ranges are clamped.
    void ImageEffectUpdateBitmap(Gdiplus::Bitmap* bitmap);
    // Unsharp masking: v' = v + amount / 100 x (v - Gaussian blur of deviation radius).
    void SetSharpen(const tagSharpenParam* param);
    // A Gaussian of deviation radius (three box passes); with expandEdge the border pixels continue outward,
    // without it only pixels inside the picture are averaged.
    void SetBlur(const tagBlurParam* param);
    // v' = (v - 128) x (100 + contrast) / 100 + 128 + brightness, per channel.
    void SetBrightcont(const tagBrightContParam* param);
    // In hue, saturation, lightness: the hue turned by hue degrees, the saturation times 1 + saturation / 100, the
    // lightness moved lightness percent of the way to white (or, negative, to black).
    void SetHuesauration(const tagHueSatParam* param);
    // Each pixel mixed by |amount| percent toward the fully saturated colour of hue (the opposite hue for a
    // negative amount) at the pixel's own lightness.
    void SetTint(const tagTintParam* param);
    // Black point (100 - dark) x 1.275, white point 255 - light x 1.275; between them t = 0..1 becomes
    // 255 x t ^ (1 / 2 ^ (middle / 100)).
    void SetLevels(const tagLevelsParam* param);
    // Each channel shifted by its value x 1.275.
    void SetColorbalance(const tagColorBalanceParam* param);

    // The neutral values.
    static tagSharpenParam NeutralSharpen() { return {0.0f, 0.0f}; }
    static tagBlurParam NeutralBlur() { return {0.0f, 0}; }
    static tagBrightContParam NeutralBrightCont() { return {0, 0}; }
    static tagHueSatParam NeutralHueSat() { return {0, 0, 0}; }
    static tagTintParam NeutralTint() { return {0, 0}; }
    static tagLevelsParam NeutralLevels() { return {100, 0, 0}; }
    static tagColorBalanceParam NeutralColorBalance() { return {0, 0, 0}; }

private:
    std::mutex m_lock;
    tagSharpenParam m_sharpen;
    tagBlurParam m_blur;
    tagBrightContParam m_brightCont;
    tagHueSatParam m_hueSat;
    tagTintParam m_tint;
    tagLevelsParam m_levels;
    tagColorBalanceParam m_colorBalance;
};
