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
    // Applies every adjustment last set to the bitmap's pixels, in place. Values out of their ranges are clamped.
    void ImageEffectUpdateBitmap(Gdiplus::Bitmap* bitmap);
    void SetSharpen(const tagSharpenParam* param);
    void SetBlur(const tagBlurParam* param);
    void SetBrightcont(const tagBrightContParam* param);
    void SetHuesauration(const tagHueSatParam* param);
    void SetTint(const tagTintParam* param);
    void SetLevels(const tagLevelsParam* param);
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
