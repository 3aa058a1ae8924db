#include "platform/gdiplus/ImageEffect.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <vector>

using namespace Gdiplus;

namespace {

using Lut = std::array<BYTE, 256>;

BYTE ClampByte(double v) {
    return BYTE(std::clamp(std::lround(v), 0L, 255L));
}

// Brightness b and contrast c: v' = (v - 128) x (100 + c) / 100 + 128 + b. Contrast -100 flattens everything to
// mid grey (before the brightness), +100 doubles every distance from it.
Lut BrightContLut(const tagBrightContParam& p) {
    Lut lut{};
    const double factor = (100.0 + p.contrast) / 100.0;
    for (int v = 0; v < 256; ++v)
        lut[v] = ClampByte((v - 128) * factor + 128 + p.brightness);
    return lut;
}

// Levels with dark d, middle m and light l: the black point is (100 - d) x 1.275 and the white point
// 255 - l x 1.275, so d = 100 and l = 0 keep the full range and the lower or upper half can be clipped away;
// t = (v - black) / (white - black) cut to 0..1, and v' = 255 x t ^ (1 / 2 ^ (m / 100)): m = 100 lifts the
// middle tones as a square root does, m = -100 darkens them as a square does.
Lut LevelsLut(const tagLevelsParam& p) {
    Lut lut{};
    const double black = (100 - p.dark) * 1.275;
    const double white = 255 - p.light * 1.275;
    const double exponent = 1.0 / std::pow(2.0, p.middle / 100.0);
    for (int v = 0; v < 256; ++v) {
        const double t = std::clamp((v - black) / std::max(white - black, 1e-6), 0.0, 1.0);
        lut[v] = ClampByte(255 * std::pow(t, exponent));
    }
    return lut;
}

// Colour balance: each channel moved by its value x 1.275, so +-100 shifts it by half the range.
Lut ShiftLut(int amount) {
    Lut lut{};
    for (int v = 0; v < 256; ++v)
        lut[v] = ClampByte(v + amount * 1.275);
    return lut;
}

struct Hsl {
    double h;  // degrees, 0 .. 360
    double s;  // 0 .. 1
    double l;  // 0 .. 1
};

Hsl ToHsl(double r, double g, double b) {
    const double maxV = std::max({r, g, b}), minV = std::min({r, g, b});
    Hsl out{0, 0, (maxV + minV) / 2};
    const double range = maxV - minV;
    if (range <= 0)
        return out;
    out.s = out.l > 0.5 ? range / (2 - maxV - minV) : range / (maxV + minV);
    if (maxV == r)
        out.h = 60 * std::fmod((g - b) / range + 6, 6.0);
    else if (maxV == g)
        out.h = 60 * ((b - r) / range + 2);
    else
        out.h = 60 * ((r - g) / range + 4);
    return out;
}

void FromHsl(const Hsl& c, double& r, double& g, double& b) {
    const double chroma = (1 - std::fabs(2 * c.l - 1)) * c.s;
    const double h = std::fmod(std::fmod(c.h, 360.0) + 360.0, 360.0) / 60;
    const double x = chroma * (1 - std::fabs(std::fmod(h, 2.0) - 1));
    const double m = c.l - chroma / 2;
    double rr = 0, gg = 0, bb = 0;
    switch (int(h)) {
        case 0:
            rr = chroma, gg = x;
            break;
        case 1:
            rr = x, gg = chroma;
            break;
        case 2:
            gg = chroma, bb = x;
            break;
        case 3:
            gg = x, bb = chroma;
            break;
        case 4:
            rr = x, bb = chroma;
            break;
        default:
            rr = chroma, bb = x;
            break;
    }
    r = rr + m, g = gg + m, b = bb + m;
}

// The box sizes of three successive box blurs that together approach a Gaussian of deviation sigma.
std::array<int, 3> GaussBoxRadii(double sigma) {
    constexpr int n = 3;
    const double ideal = std::sqrt(12 * sigma * sigma / n + 1);
    int lower = int(std::floor(ideal));
    if (lower % 2 == 0)
        --lower;
    const int upper = lower + 2;
    const double mIdeal = (12 * sigma * sigma - n * lower * lower - 4.0 * n * lower - 3.0 * n) / (-4.0 * lower - 4);
    const int m = int(std::lround(mIdeal));
    std::array<int, 3> radii{};
    for (int i = 0; i < n; ++i)
        radii[i] = ((i < m ? lower : upper) - 1) / 2;
    return radii;
}

// One box pass along lines of count samples spaced step apart, in place. With clampEdges the samples beyond an end
// repeat the end sample; otherwise the mean is of the samples inside only.
void BoxLine(float* line, std::size_t step, int count, int radius, bool clampEdges, std::vector<double>& prefix) {
    prefix.assign(std::size_t(count) + 1, 0.0);
    for (int i = 0; i < count; ++i)
        prefix[std::size_t(i) + 1] = prefix[std::size_t(i)] + line[std::size_t(i) * step];
    const float first = line[0], last = line[std::size_t(count - 1) * step];
    for (int i = 0; i < count; ++i) {
        const int from = std::max(0, i - radius), to = std::min(count - 1, i + radius);
        double sum = prefix[std::size_t(to) + 1] - prefix[std::size_t(from)];
        if (clampEdges) {
            sum += double(from - (i - radius)) * first + double((i + radius) - to) * last;
            line[std::size_t(i) * step] = float(sum / (2 * radius + 1));
        } else {
            line[std::size_t(i) * step] = float(sum / (to - from + 1));
        }
    }
}

// A Gaussian blur of deviation sigma over one plane of width x height samples.
void GaussPlane(std::vector<float>& plane, int width, int height, double sigma, bool clampEdges) {
    std::vector<double> prefix;
    for (int radius : GaussBoxRadii(sigma)) {
        if (radius <= 0)
            continue;
        for (int y = 0; y < height; ++y)
            BoxLine(plane.data() + std::size_t(y) * width, 1, width, radius, clampEdges, prefix);
        for (int x = 0; x < width; ++x)
            BoxLine(plane.data() + x, std::size_t(width), height, radius, clampEdges, prefix);
    }
}

}  // namespace

CImageEffect::CImageEffect() {
    ImageEffectInit();
}

void CImageEffect::ImageEffectInit() {
    std::lock_guard<std::mutex> hold(m_lock);
    m_sharpen = NeutralSharpen();
    m_blur = NeutralBlur();
    m_brightCont = NeutralBrightCont();
    m_hueSat = NeutralHueSat();
    m_tint = NeutralTint();
    m_levels = NeutralLevels();
    m_colorBalance = NeutralColorBalance();
}

// The adjustments in a fixed order: brightness and contrast, levels and colour balance as per-channel tables, then
// hue, saturation and lightness, tint, and last the two neighbourhood effects, blur and sharpen.
void CImageEffect::ImageEffectUpdateBitmap(Bitmap* bitmap) {
    if (!bitmap || bitmap->GetWidth() == 0 || bitmap->GetHeight() == 0)
        return;
    tagSharpenParam sharpen;
    tagBlurParam blur;
    tagBrightContParam brightCont;
    tagHueSatParam hueSat;
    tagTintParam tint;
    tagLevelsParam levels;
    tagColorBalanceParam balance;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        sharpen = m_sharpen, blur = m_blur, brightCont = m_brightCont, hueSat = m_hueSat, tint = m_tint;
        levels = m_levels, balance = m_colorBalance;
    }
    brightCont.brightness = std::clamp(brightCont.brightness, -255, 255);
    brightCont.contrast = std::clamp(brightCont.contrast, -100, 100);
    levels.dark = std::clamp(levels.dark, 0, 100);
    levels.middle = std::clamp(levels.middle, -100, 100);
    levels.light = std::clamp(levels.light, 0, 100);
    balance.red = std::clamp(balance.red, -100, 100);
    balance.green = std::clamp(balance.green, -100, 100);
    balance.blue = std::clamp(balance.blue, -100, 100);
    hueSat.hue = std::clamp(hueSat.hue, -180, 180);
    hueSat.saturation = std::clamp(hueSat.saturation, -100, 100);
    hueSat.lightness = std::clamp(hueSat.lightness, -100, 100);
    tint.hue = std::clamp(tint.hue, -180, 180);
    tint.amount = std::clamp(tint.amount, -100, 100);
    // NaN fails every comparison and so becomes 0.
    const float blurRadius = blur.radius > 0 ? std::min(blur.radius, 10.0f) : 0.0f;
    const float sharpenRadius = sharpen.radius > 0 ? std::min(sharpen.radius, 255.0f) : 0.0f;
    const float sharpenAmount = sharpen.amount > 0 ? std::min(sharpen.amount, 100.0f) : 0.0f;

    const bool pointNeutral = brightCont.brightness == 0 && brightCont.contrast == 0 && levels.dark == 100 &&
                              levels.middle == 0 && levels.light == 0 && balance.red == 0 && balance.green == 0 &&
                              balance.blue == 0 && hueSat.hue == 0 && hueSat.saturation == 0 && hueSat.lightness == 0 &&
                              tint.amount == 0;
    if (pointNeutral && blurRadius <= 0 && (sharpenRadius <= 0 || sharpenAmount <= 0))
        return;

    const Rect all(0, 0, INT(bitmap->GetWidth()), INT(bitmap->GetHeight()));
    BitmapData data{};
    if (bitmap->LockBits(&all, ImageLockModeRead | ImageLockModeWrite, PixelFormat24bppRGB, &data) != Ok)
        return;
    const int width = int(data.Width), height = int(data.Height);
    auto pixel = [&](int x, int y) { return static_cast<BYTE*>(data.Scan0) + std::size_t(data.Stride) * y + x * 3; };

    // Per channel: brightness and contrast, then levels, then the channel's balance.
    const Lut bc = BrightContLut(brightCont), lv = LevelsLut(levels);
    const std::array<Lut, 3> shift{ShiftLut(balance.blue), ShiftLut(balance.green), ShiftLut(balance.red)};
    std::array<Lut, 3> channel{};
    for (int c = 0; c < 3; ++c) {
        for (int v = 0; v < 256; ++v)
            channel[c][v] = shift[c][lv[bc[v]]];
    }
    const bool hsl = hueSat.hue != 0 || hueSat.saturation != 0 || hueSat.lightness != 0;
    const bool tinted = tint.amount != 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            BYTE* p = pixel(x, y);
            for (int c = 0; c < 3; ++c)
                p[c] = channel[c][p[c]];
            if (!hsl && !tinted)
                continue;
            double r = p[2] / 255.0, g = p[1] / 255.0, b = p[0] / 255.0;
            if (hsl) {
                // Hue turned by the angle; saturation scaled by 1 + s / 100 (-100 greys); lightness moved
                // toward white by l percent of the way (l > 0) or toward black (l < 0).
                Hsl c = ToHsl(r, g, b);
                c.h += hueSat.hue;
                c.s = std::clamp(c.s * (1 + hueSat.saturation / 100.0), 0.0, 1.0);
                c.l = hueSat.lightness >= 0 ? c.l + (1 - c.l) * hueSat.lightness / 100.0
                                            : c.l * (1 + hueSat.lightness / 100.0);
                FromHsl(c, r, g, b);
            }
            if (tinted) {
                // Mixed by |amount| percent toward the fully saturated colour of the tint's hue (its opposite
                // for a negative amount) at the pixel's own lightness.
                const double hue = tint.amount > 0 ? tint.hue : tint.hue + 180.0;
                double tr, tg, tb;
                FromHsl({hue, 1.0, ToHsl(r, g, b).l}, tr, tg, tb);
                const double k = std::abs(tint.amount) / 100.0;
                r += (tr - r) * k, g += (tg - g) * k, b += (tb - b) * k;
            }
            p[2] = ClampByte(r * 255), p[1] = ClampByte(g * 255), p[0] = ClampByte(b * 255);
        }
    }

    // Blur: a Gaussian of deviation radius (three box passes); with expand-edge the picture's border pixels
    // continue outward, without it only pixels inside the picture are averaged.
    // Sharpen: unsharp masking, v' = v + amount / 100 x (v - Gaussian of deviation radius).
    if (blurRadius > 0 || (sharpenRadius > 0 && sharpenAmount > 0)) {
        try {
            std::vector<float> plane(std::size_t(width) * height), blurred;
            for (int c = 0; c < 3; ++c) {
                for (int y = 0; y < height; ++y)
                    for (int x = 0; x < width; ++x)
                        plane[std::size_t(y) * width + x] = pixel(x, y)[c];
                if (blurRadius > 0)
                    GaussPlane(plane, width, height, blurRadius, blur.expandEdge != 0);
                if (sharpenRadius > 0 && sharpenAmount > 0) {
                    blurred = plane;
                    GaussPlane(blurred, width, height, sharpenRadius, true);
                    for (std::size_t i = 0; i < plane.size(); ++i)
                        plane[i] += (plane[i] - blurred[i]) * (sharpenAmount / 100.0f);
                }
                for (int y = 0; y < height; ++y)
                    for (int x = 0; x < width; ++x)
                        pixel(x, y)[c] = ClampByte(plane[std::size_t(y) * width + x]);
            }
        } catch (const std::bad_alloc&) {
            // Without room for the planes the neighbourhood effects are left out.
        }
    }
    bitmap->UnlockBits(&data);
}

void CImageEffect::SetSharpen(const tagSharpenParam* param) {
    std::lock_guard<std::mutex> hold(m_lock);
    if (param)
        m_sharpen = *param;
}
void CImageEffect::SetBlur(const tagBlurParam* param) {
    std::lock_guard<std::mutex> hold(m_lock);
    if (param)
        m_blur = *param;
}
void CImageEffect::SetBrightcont(const tagBrightContParam* param) {
    std::lock_guard<std::mutex> hold(m_lock);
    if (param)
        m_brightCont = *param;
}
void CImageEffect::SetHuesauration(const tagHueSatParam* param) {
    std::lock_guard<std::mutex> hold(m_lock);
    if (param)
        m_hueSat = *param;
}
void CImageEffect::SetTint(const tagTintParam* param) {
    std::lock_guard<std::mutex> hold(m_lock);
    if (param)
        m_tint = *param;
}
void CImageEffect::SetLevels(const tagLevelsParam* param) {
    std::lock_guard<std::mutex> hold(m_lock);
    if (param)
        m_levels = *param;
}
void CImageEffect::SetColorbalance(const tagColorBalanceParam* param) {
    std::lock_guard<std::mutex> hold(m_lock);
    if (param)
        m_colorBalance = *param;
}
