// Image-only stand-ins for the device-context functions that GDI+ drawing goes through. They are weak: the device
// context layer's own definitions replace them wherever it is linked in. Without it, pictures still get one shared
// painter each, and a device context drawing into an image is set up with its origin only.
#include <QPainter>
#include <map>
#include <memory>
#include <mutex>

#include "platform/GdiInternal.h"

namespace platform::detail {

namespace {

std::mutex g_painterMutex;

std::map<QImage*, std::unique_ptr<QPainter>>& Painters() {
    static auto* painters = new std::map<QImage*, std::unique_ptr<QPainter>>();
    return *painters;
}

}  // namespace

__attribute__((weak)) QPainter* AcquirePainter(QImage* image) {
    if (!image || image->isNull())
        return nullptr;
    std::lock_guard<std::mutex> lock(g_painterMutex);
    auto& painter = Painters()[image];
    if (!painter)
        painter = std::make_unique<QPainter>();
    if (!painter->isActive() && !painter->begin(image))
        return nullptr;
    return painter.get();
}

__attribute__((weak)) void EndPainter(QImage* image) {
    std::lock_guard<std::mutex> lock(g_painterMutex);
    auto found = Painters().find(image);
    if (found == Painters().end())
        return;
    if (found->second->isActive())
        found->second->end();
    Painters().erase(found);
}

__attribute__((weak)) QPainter* PainterFor(HDC dc) {
    if (!dc || !dc->target)
        return nullptr;
    QPainter* painter = AcquirePainter(dc->target);
    if (!painter)
        return nullptr;
    painter->resetTransform();
    painter->setClipping(false);
    painter->translate(dc->deviceOrigin);
    return painter;
}

__attribute__((weak)) void MarkDrawn(HDC dc, const QRect& deviceRect) {
    if (!dc)
        return;
    dc->dirty = true;
    dc->dirtyRect |= deviceRect.translated(dc->deviceOrigin);
}

__attribute__((weak)) HDC CreateWindowDc(HWND, DcKind) {
    return nullptr;
}

__attribute__((weak)) void ReleaseWindowDc(HDC) {}

__attribute__((weak)) HFONT DefaultGuiFont() {
    return nullptr;
}

}  // namespace platform::detail
