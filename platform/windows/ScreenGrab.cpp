#include "platform/windows/ScreenGrab.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

#include "platform/gdi/Gdi.h"
#include "platform/windows/WindowInternal.h"

using namespace platform::detail;

namespace {

// The program's own top-level windows as they were last painted, bottom first, over the part of the canvas that
// the screen covers.
void DrawOwnWindows(QPainter& painter, const QRect& screen, const QPoint& canvasOrigin) {
    const std::vector<HWND> windows = TopLevelWindows();
    painter.save();
    painter.setClipRect(screen.translated(-canvasOrigin));
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        const WindowRecord* rec = FindLive(*it);
        if (!rec || !rec->visible || rec->minimized || rec->surface.isNull())
            continue;
        painter.drawImage(QPoint(rec->window.left, rec->window.top) - canvasOrigin, rec->surface);
    }
    painter.restore();
}

}  // namespace

namespace platform {

HBITMAP GrabScreenArea(const RECT& area) {
    const QRect wanted(QPoint(area.left, area.top), QPoint(area.right - 1, area.bottom - 1));
    // A picture of eight 4K monitors still fits; anything larger is not a screen.
    constexpr long long kMaxPixels = 8LL * 3840 * 2160;
    if (wanted.isEmpty() || static_cast<long long>(wanted.width()) * wanted.height() > kMaxPixels)
        return nullptr;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return nullptr;
    QImage canvas(wanted.size(), QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull())
        return nullptr;
    canvas.fill(Qt::black);
    {
        QPainter painter(&canvas);
        for (QScreen* screen : QGuiApplication::screens()) {
            const QRect geometry = screen->geometry();
            if (!geometry.intersects(wanted))
                continue;
            const QPixmap shot = screen->grabWindow(0);
            if (shot.isNull()) {
                DrawOwnWindows(painter, geometry, wanted.topLeft());
                continue;
            }
            // The shot is in device pixels; the virtual screen is laid out in the desktop's own units.
            painter.drawPixmap(QRect(geometry.topLeft() - wanted.topLeft(), geometry.size()), shot);
        }
    }
    for (int y = 0; y < canvas.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(canvas.scanLine(y));
        for (int x = 0; x < canvas.width(); ++x)
            row[x] |= 0xFF000000u;  // the screen is opaque
    }
    return ::CreateBitmap(canvas.width(), canvas.height(), 1, 32, canvas.constBits());
}

}  // namespace platform
