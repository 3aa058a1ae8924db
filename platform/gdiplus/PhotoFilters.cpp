#include "platform/gdiplus/PhotoFilters.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <random>
#include <utility>
#include <vector>

using namespace Gdiplus;

namespace {

// The whole bitmap locked as 24-bit blue, green, red for reading and writing; unlocked (and written back) when it
// goes out of scope.
class LockedPixels {
public:
    explicit LockedPixels(Bitmap* bitmap) : m_bitmap(bitmap) {
        if (!bitmap || bitmap->GetWidth() == 0 || bitmap->GetHeight() == 0)
            return;
        const Rect all(0, 0, INT(bitmap->GetWidth()), INT(bitmap->GetHeight()));
        m_locked = bitmap->LockBits(&all, ImageLockModeRead | ImageLockModeWrite, PixelFormat24bppRGB, &m_data) == Ok;
    }
    ~LockedPixels() {
        if (m_locked)
            m_bitmap->UnlockBits(&m_data);
    }
    LockedPixels(const LockedPixels&) = delete;
    LockedPixels& operator=(const LockedPixels&) = delete;

    bool IsLocked() const { return m_locked; }
    int Width() const { return int(m_data.Width); }
    int Height() const { return int(m_data.Height); }
    std::size_t Stride() const { return std::size_t(m_data.Stride); }
    std::size_t Bytes() const { return Stride() * std::size_t(m_data.Height); }
    BYTE* Row(int y) const { return static_cast<BYTE*>(m_data.Scan0) + Stride() * std::size_t(y); }
    BYTE* Pixel(int x, int y) const { return Row(y) + std::size_t(x) * 3; }
    // A copy of the pixels as they are now, with the same stride; empty when it cannot be allocated.
    std::vector<BYTE> Snapshot() const {
        try {
            const BYTE* first = Row(0);
            return std::vector<BYTE>(first, first + Bytes());
        } catch (const std::bad_alloc&) {
            return {};
        }
    }

private:
    Bitmap* m_bitmap;
    BitmapData m_data{};
    bool m_locked = false;
};

// A table of one entry per pixel, empty when it cannot be allocated.
template <typename Entry>
std::vector<Entry> MakeTable(Bitmap* bitmap) {
    try {
        return std::vector<Entry>(std::size_t(bitmap->GetWidth()) * bitmap->GetHeight(), Entry{});
    } catch (const std::bad_alloc&) {
        return {};
    }
}

bool HasPixels(Bitmap* bitmap) {
    return bitmap && bitmap->GetWidth() > 0 && bitmap->GetHeight() > 0;
}

// Both point tables of one displacement: whole pixels, or the positions themselves for interpolation.
void DisplaceBoth(Bitmap* bitmap, const std::vector<tagPointEntry>& points, const std::vector<tagPointEntryF>& floats,
                  bool wholePixel) {
    if (wholePixel)
        DisplaceToPoints(bitmap, points.data());
    else
        DisplaceToPointsBilinear(bitmap, floats.data());
}

// A position of a warp kept only strictly inside (0, limit); anything else becomes 0.
double KeepInside(double value, int limit) {
    return (value > 0 && value < limit) ? value : 0.0;
}

}  // namespace

void ApplyGrayscale(Bitmap* bitmap) {
    LockedPixels pixels(bitmap);
    if (!pixels.IsLocked())
        return;
    for (int y = 0; y < pixels.Height(); ++y) {
        for (int x = 0; x < pixels.Width(); ++x) {
            BYTE* p = pixels.Pixel(x, y);
            // Rec. 601 luma, truncated: pure red gives 76, white 255.
            const BYTE g = BYTE(p[2] * 0.299 + p[1] * 0.587 + p[0] * 0.114);
            p[0] = p[1] = p[2] = g;
        }
    }
}

void ApplyNegative(Bitmap* bitmap) {
    LockedPixels pixels(bitmap);
    if (!pixels.IsLocked())
        return;
    for (int y = 0; y < pixels.Height(); ++y) {
        BYTE* row = pixels.Row(y);
        for (std::size_t i = 0; i < std::size_t(pixels.Width()) * 3; ++i)
            row[i] = BYTE(255 - row[i]);
    }
}

void Convolve3x3(Bitmap* bitmap, const tagConvMatrix& matrix) {
    if (!HasPixels(bitmap) || bitmap->GetWidth() < 3 || bitmap->GetHeight() < 3 || matrix.divisor == 0)
        return;
    LockedPixels pixels(bitmap);
    if (!pixels.IsLocked())
        return;
    const std::vector<BYTE> snapshot = pixels.Snapshot();
    if (snapshot.empty())
        return;
    const std::size_t stride = pixels.Stride();
    for (int y = 1; y <= pixels.Height() - 2; ++y) {
        for (int x = 1; x <= pixels.Width() - 2; ++x) {
            for (int channel = 0; channel < 3; ++channel) {
                int sum = 0;
                for (int j = -1; j <= 1; ++j) {
                    const BYTE* source = snapshot.data() + stride * std::size_t(y + j) + std::size_t(x - 1) * 3;
                    for (int i = -1; i <= 1; ++i)
                        sum += matrix.weights[(j + 1) * 3 + (i + 1)] * source[(i + 1) * 3 + channel];
                }
                // C++ integer division truncates toward zero.
                const int v = sum / matrix.divisor + matrix.offset;
                pixels.Pixel(x, y)[channel] = BYTE(std::clamp(v, 0, 255));
            }
        }
    }
}

void ApplyEmboss(Bitmap* bitmap) {
    // The diagonals against the centre: a flat area comes out as the mid grey of the offset.
    static constexpr tagConvMatrix kEmboss{{-1, 0, -1, 0, 4, 0, -1, 0, -1}, 1, 127};
    Convolve3x3(bitmap, kEmboss);
}

void ApplyEdgeDetect(Bitmap* bitmap) {
    // The row below minus the row above: horizontal edges light up around mid grey.
    static constexpr tagConvMatrix kEdge{{-1, -1, -1, 0, 0, 0, 1, 1, 1}, 1, 127};
    Convolve3x3(bitmap, kEdge);
}

namespace {

// Every pixel takes the colour of the source pixel that sourceOf(x, y) names, read from a copy of the picture taken
// before any pixel changed; a source outside the picture leaves the pixel as it was.
template <class SourceOf>
void DisplacePixels(Bitmap* bitmap, SourceOf sourceOf) {
    LockedPixels pixels(bitmap);
    if (!pixels.IsLocked())
        return;
    const std::vector<BYTE> snapshot = pixels.Snapshot();
    if (snapshot.empty())
        return;
    const int width = pixels.Width(), height = pixels.Height();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const auto [sx, sy] = sourceOf(x, y, width);
            if (sx < 0 || sx >= width || sy < 0 || sy >= height)
                continue;
            std::memcpy(pixels.Pixel(x, y), snapshot.data() + pixels.Stride() * std::size_t(sy) + std::size_t(sx) * 3,
                        3);
        }
    }
}

}  // namespace

void DisplaceByOffsets(Bitmap* bitmap, const tagOffsetEntry* offsets) {
    if (!offsets)
        return;
    DisplacePixels(bitmap, [offsets](int x, int y, int width) {
        const tagOffsetEntry& e = offsets[std::size_t(y) * width + x];
        // In 64 bits: a table's offsets are whatever its maker put there.
        return std::pair{std::int64_t(x) + e.dx, std::int64_t(y) + e.dy};
    });
}

void DisplaceToPoints(Bitmap* bitmap, const tagPointEntry* points) {
    if (!points)
        return;
    DisplacePixels(bitmap, [points](int x, int y, int width) {
        const tagPointEntry& e = points[std::size_t(y) * width + x];
        return std::pair{std::int64_t(e.x), std::int64_t(e.y)};
    });
}

void DisplaceToPointsBilinear(Bitmap* bitmap, const tagPointEntryF* points) {
    LockedPixels pixels(bitmap);
    if (!pixels.IsLocked() || !points)
        return;
    const std::vector<BYTE> snapshot = pixels.Snapshot();
    if (snapshot.empty())
        return;
    const int width = pixels.Width(), height = pixels.Height();
    auto at = [&](int x, int y, int channel) {
        return double(snapshot[pixels.Stride() * std::size_t(y) + std::size_t(x) * 3 + std::size_t(channel)]);
    };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const tagPointEntryF& e = points[std::size_t(y) * width + x];
            const double fx0 = std::floor(double(e.x)), fy0 = std::floor(double(e.y));
            // Compared as doubles first: a NaN or a huge position fails here before any conversion to int.
            if (!(fx0 >= 0 && fx0 + 1 < width && fy0 >= 0 && fy0 + 1 < height))
                continue;
            const int x0 = int(fx0), y0 = int(fy0);
            const double fx = double(e.x) - fx0, fy = double(e.y) - fy0;
            BYTE* out = pixels.Pixel(x, y);
            for (int channel = 0; channel < 3; ++channel) {
                // Upper and lower rows first, each cut to a byte, then between the rows.
                const int a = int(at(x0, y0, channel) * (1 - fx) + at(x0 + 1, y0, channel) * fx) & 0xFF;
                const int b = int(at(x0, y0 + 1, channel) * (1 - fx) + at(x0 + 1, y0 + 1, channel) * fx) & 0xFF;
                out[channel] = BYTE(int(a * (1 - fy) + b * fy));
            }
        }
    }
}

void ApplyRandomJitter(Bitmap* bitmap) {
    if (!HasPixels(bitmap))
        return;
    std::vector<tagOffsetEntry> offsets = MakeTable<tagOffsetEntry>(bitmap);
    if (offsets.empty())
        return;
    static thread_local std::minstd_rand random{std::random_device{}()};
    const int width = int(bitmap->GetWidth()), height = int(bitmap->GetHeight());
    // Column after column; each offset from -5 to 4, dropped when it would land on or beyond an edge.
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y) {
            tagOffsetEntry& e = offsets[std::size_t(y) * width + x];
            const int c = int(random() % 10) - 5;
            e.dx = (x + c > 0 && x + c < width) ? c : 0;
            const int d = int(random() % 10) - 5;
            e.dy = (y + d > 0 && y + d < height) ? d : 0;
        }
    }
    DisplaceByOffsets(bitmap, offsets.data());
}

void ApplyPixelate(Bitmap* bitmap, std::uint16_t blockSize, bool grid) {
    if (!HasPixels(bitmap) || blockSize == 0)
        return;
    std::vector<tagOffsetEntry> offsets = MakeTable<tagOffsetEntry>(bitmap);
    if (offsets.empty())
        return;
    const int width = int(bitmap->GetWidth()), height = int(bitmap->GetHeight());
    const int n = blockSize;
    // Towards the first pixel of the next block; a block with no next one inside keeps its own pixels.
    auto offset = [&](int at, int limit) {
        if (grid && at % n == 0)
            return -at;
        const int d = n - at % n;
        return (at + d > 0 && at + d < limit) ? d : 0;
    };
    for (int y = 0; y < height; ++y) {
        const int dy = offset(y, height);
        for (int x = 0; x < width; ++x)
            offsets[std::size_t(y) * width + x] = {offset(x, width), dy};
    }
    DisplaceByOffsets(bitmap, offsets.data());
}

void ApplyTimeWarp(Bitmap* bitmap, std::uint8_t factor, bool wholePixel) {
    if (!HasPixels(bitmap))
        return;
    std::vector<tagPointEntry> points = MakeTable<tagPointEntry>(bitmap);
    std::vector<tagPointEntryF> floats = MakeTable<tagPointEntryF>(bitmap);
    if (points.empty() || floats.empty())
        return;
    const int width = int(bitmap->GetWidth()), height = int(bitmap->GetHeight());
    const int midX = width / 2, midY = height / 2;
    // Polar around the centre: the angle stays, the distance becomes its fourth root times the factor, so the
    // picture is drawn in towards the middle, more strongly far out.
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double tx = x - midX, ty = y - midY;
            const double theta = std::atan2(ty, tx);
            const double r = std::sqrt(std::sqrt(tx * tx + ty * ty)) * factor;
            const double sx = KeepInside(std::cos(theta) * r + midX, width);
            const double sy = KeepInside(std::sin(theta) * r + midY, height);
            const std::size_t i = std::size_t(y) * width + x;
            points[i] = {std::int32_t(sx), std::int32_t(sy)};
            floats[i] = {float(sx), float(sy)};
        }
    }
    DisplaceBoth(bitmap, points, floats, wholePixel);
}

void ApplyWater(Bitmap* bitmap, std::uint16_t wave, bool wholePixel) {
    if (!HasPixels(bitmap))
        return;
    std::vector<tagPointEntry> points = MakeTable<tagPointEntry>(bitmap);
    std::vector<tagPointEntryF> floats = MakeTable<tagPointEntryF>(bitmap);
    if (points.empty() || floats.empty())
        return;
    const int width = int(bitmap->GetWidth()), height = int(bitmap->GetHeight());
    // Each row shifts sideways and each column up or down by a sine of period 128 pixels (6.283 rather than 2 pi,
    // so a period is a hair short of 128).
    constexpr double kStep = 6.283 * (1.0 / 128);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double sx = KeepInside(x + wave * std::sin(double(float(y)) * kStep), width);
            const double sy = KeepInside(y + wave * std::cos(double(float(x)) * kStep), height);
            const std::size_t i = std::size_t(y) * width + x;
            points[i] = {std::int32_t(sx), std::int32_t(sy)};
            floats[i] = {float(sx), float(sy)};
        }
    }
    DisplaceBoth(bitmap, points, floats, wholePixel);
}
