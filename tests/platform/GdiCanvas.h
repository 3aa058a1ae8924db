// A memory DC with a white bitmap for drawing tests: read pixels back and save the picture for a person to look at.
#pragma once

#include <QDir>
#include <QImage>
#include <QString>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiInternal.h"
#include "platform/base/Geometry.h"

namespace gditest {

// Owns a memory DC with a bitmap selected into it, so tests can draw through GDI and then read the
// result straight from the bitmap's image. Reading bypasses the DC, which means probes use device
// pixels whatever origins or clipping a test has set.
struct Canvas {
    Canvas(int width, int height, COLORREF background = RGB(255, 255, 255)) {
        platform::InstallFontSubstitutions();
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateCompatibleBitmap(dc, width, height);
        old = SelectObject(dc, bitmap);
        Clear(background);
    }
    ~Canvas() {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    // A copy would hold the same handles and delete them a second time.
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    void Clear(COLORREF colour) {
        HBRUSH brush = CreateSolidBrush(colour);
        RECT all{0, 0, Image().width(), Image().height()};
        POINT window{}, viewport{};
        GetWindowOrgEx(dc, &window);
        GetViewportOrgEx(dc, &viewport);
        // FillRect takes logical coordinates, so the image's device rectangle is moved by window
        // minus viewport origin. With window x 2 and viewport x 5 it starts at -3, which maps back
        // to device 0.
        OffsetRect(&all, window.x - viewport.x, window.y - viewport.y);
        FillRect(dc, &all, brush);
        DeleteObject(brush);
    }
    const QImage& Image() const { return platform::detail::BitmapOf(bitmap)->image; }
    COLORREF At(int x, int y) const { return platform::detail::FromRgb(Image().pixel(x, y)); }
    // Pixels that differ from the colour inside a rectangle of the image.
    int CountOtherThan(COLORREF colour, QRect area) const {
        int n = 0;
        // Cutting to the image keeps the pixel reads in range, and an area wholly outside counts
        // 0. QRect's right and bottom are the last pixels inside, hence the <= in both loops.
        area &= Image().rect();
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x)
                n += At(x, y) != colour;
        }
        return n;
    }
    void Save(const char* name) const {
        QDir().mkpath(QStringLiteral(VORBEL_TEST_OUTPUT_DIR));
        Image().copy().save(QStringLiteral(VORBEL_TEST_OUTPUT_DIR "/gdi-%1.png").arg(QLatin1String(name)));
    }

    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
};

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// The colour expected at one device pixel.
struct Probe {
    int x;
    int y;
    COLORREF colour;
};

}  // namespace gditest
