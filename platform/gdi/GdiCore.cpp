// The shared machinery of the drawing layer: which objects and DCs are alive, the one painter per image, the
// coordinate and clip set-up of a DC, and the bridge to the caller's rows of bottom-up DIB sections.
#include <QGuiApplication>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <unordered_set>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiInternal.h"

namespace platform::detail {

namespace {

// The sets hold bare addresses and own nothing. Both are read and changed under the lock; the
// counter is atomic so that IsLive can read it without.
struct Registry {
    std::mutex lock;
    std::unordered_set<const void*> objects;
    std::unordered_set<const void*> dcs;
    // Counts what has gone from either set: an answer that something is alive holds until the next one goes.
    std::atomic<std::uint64_t> gone{0};
};

// The last few things the calling thread found alive, with the count of what had gone when it found them. Every
// drawing call asks whether its DC and the objects it selects are alive, mostly the same few in turn (a font and the
// one it replaced), and the look-up under the lock costs more than the call's own work.
class LiveAnswers {
public:
    // Address and count must both match, so one removal anywhere voids every kept answer, and a
    // new object at a reused address is not taken for the old one.
    bool Knows(const void* p, std::uint64_t gone) const {
        for (const Entry& e : m_entries) {
            if (e.p == p && e.gone == gone)
                return true;
        }
        return false;
    }
    void Keep(const void* p, std::uint64_t gone) {
        // The four entries are filled in a ring: the fifth answer overwrites the first.
        m_entries[m_next] = Entry{p, gone};
        m_next = (m_next + 1) % m_entries.size();
    }

private:
    struct Entry {
        const void* p = nullptr;
        std::uint64_t gone = 0;
    };
    std::array<Entry, 4> m_entries{};
    std::size_t m_next = 0;
};

Registry& TheRegistry() {
    // Never destroyed: objects of static storage may still unregister while the program ends.
    static auto* registry = new Registry;
    return *registry;
}

// Each kind keeps its own answers: a DC is never taken for an object.
bool IsLive(const std::unordered_set<const void*> Registry::*set, LiveAnswers& answers, const void* p) {
    // Null is turned away before the kept answers are asked, since their unused entries hold null
    // with a count of 0 and would match.
    if (!p)
        return false;
    auto& r = TheRegistry();
    // The count must be read before the look-up. If it reads 7 and something goes right after the
    // look-up, the answer is kept under 7 and the next call, reading 8, looks again. Read
    // afterwards, a stale answer could be kept under 8.
    const std::uint64_t gone = r.gone.load(std::memory_order_acquire);
    if (answers.Knows(p, gone))
        return true;
    bool live = false;
    {
        std::lock_guard<std::mutex> guard(r.lock);
        live = (r.*set).count(p) != 0;
    }
    // A negative answer is not kept: registering does not raise the count, so a later object at
    // the same address would go on being reported dead.
    if (live)
        answers.Keep(p, gone);
    return live;
}

// Owns the open painters, keyed by image address. They stay active between drawing calls until
// EndPainter takes them out.
struct PainterCache {
    std::mutex lock;
    std::map<QImage*, std::unique_ptr<QPainter>> painters;
};

PainterCache& ThePainters() {
    static auto* cache = new PainterCache;
    return *cache;
}

}  // namespace

void RegisterGdiObject(GdiObject* object) {
    auto& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    r.objects.insert(object);
}

void UnregisterGdiObject(GdiObject* object) {
    auto& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    // Count and set change under one lock. A thread that reads the new count finds no kept answer,
    // and its look-up waits until the erase is done.
    r.gone.fetch_add(1, std::memory_order_acq_rel);
    r.objects.erase(object);
}

bool IsLiveGdiObject(const GdiObject* object) {
    // One set of answers per thread, so reading and keeping them needs no lock.
    thread_local LiveAnswers answers;
    return IsLive(&Registry::objects, answers, object);
}

void RegisterDc(HDC dc) {
    auto& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    r.dcs.insert(dc);
}

void UnregisterDc(HDC dc) {
    auto& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    // Both sets share the counter, so a DC that goes also voids the kept answers about objects.
    r.gone.fetch_add(1, std::memory_order_acq_rel);
    r.dcs.erase(dc);
}

bool IsLiveDc(HDC dc) {
    thread_local LiveAnswers answers;
    return IsLive(&Registry::dcs, answers, dc);
}

bool IsSelectedInAnyDc(HGDIOBJ object) {
    auto& r = TheRegistry();
    // The lock is held for the whole walk, so no DC can be unregistered while its fields are read.
    // Regions need no test here, because SelectClipRgn copies them into the DC.
    std::lock_guard<std::mutex> guard(r.lock);
    for (const void* p : r.dcs) {
        auto* dc = static_cast<HDC>(const_cast<void*>(p));
        if (dc->state.font == object || dc->state.pen == object || dc->state.brush == object || dc->bitmap == object) {
            return true;
        }
    }
    return false;
}

QPainter* AcquirePainter(QImage* image) {
    if (!image || image->isNull())
        return nullptr;
    auto& cache = ThePainters();
    std::lock_guard<std::mutex> guard(cache.lock);
    auto it = cache.painters.find(image);
    // An entry serves only while its painter is active on this very image; otherwise a new painter
    // takes its place below. The cache keeps ownership, so callers must not delete or keep the
    // pointer past EndPainter.
    if (it != cache.painters.end() && it->second->isActive() && it->second->device() == image) {
        return it->second.get();
    }
    auto painter = std::make_unique<QPainter>();
    // A painter that cannot start is not cached, and the next call tries again.
    if (!painter->begin(image))
        return nullptr;
    QPainter* result = painter.get();
    cache.painters[image] = std::move(painter);
    return result;
}

// Must be called before the image is destroyed or replaced, since a QPainter may not outlive its
// device while active. An image without a painter is ignored, so a second call does no harm.
void EndPainter(QImage* image) {
    std::unique_ptr<QPainter> painter;
    {
        auto& cache = ThePainters();
        std::lock_guard<std::mutex> guard(cache.lock);
        auto it = cache.painters.find(image);
        if (it == cache.painters.end())
            return;
        // The painter leaves the map under the lock but is ended after it is released, so other
        // threads do not wait for that.
        painter = std::move(it->second);
        cache.painters.erase(it);
    }
    if (painter->isActive())
        painter->end();
}

QColor ToQColor(COLORREF color) {
    return QColor(GetRValue(color), GetGValue(color), GetBValue(color));
}

COLORREF FromQColor(const QColor& color) {
    return RGB(color.red(), color.green(), color.blue());
}

// The channels are moved one by one because the byte orders differ: pure red is 0x000000FF as a
// COLORREF and 0xFFFF0000 as a QRgb, with alpha set to opaque.
QRgb ToRgb(COLORREF color) {
    return qRgb(GetRValue(color), GetGValue(color), GetBValue(color));
}

COLORREF FromRgb(QRgb pixel) {
    return RGB(qRed(pixel), qGreen(pixel), qBlue(pixel));
}

namespace {
template <typename T, GdiObject::Kind K>
T* Cast(HGDIOBJ object) {
    // Liveness comes first, as reading the kind of a dead object would touch freed memory. Null,
    // dead and wrong-kind handles all come out as null.
    if (!IsLiveGdiObject(object) || object->kind != K)
        return nullptr;
    return static_cast<T*>(object);
}
}  // namespace

GdiFont* FontOf(HGDIOBJ object) {
    return Cast<GdiFont, GdiObject::Kind::Font>(object);
}
GdiPen* PenOf(HGDIOBJ object) {
    return Cast<GdiPen, GdiObject::Kind::Pen>(object);
}
GdiBrush* BrushOf(HGDIOBJ object) {
    return Cast<GdiBrush, GdiObject::Kind::Brush>(object);
}
GdiBitmap* BitmapOf(HGDIOBJ object) {
    return Cast<GdiBitmap, GdiObject::Kind::Bitmap>(object);
}
GdiRegion* RegionOf(HGDIOBJ object) {
    return Cast<GdiRegion, GdiObject::Kind::Region>(object);
}

// A font that is gone or was never selected is replaced by the default GUI font, which must itself
// be alive. The reference points into the font object and lasts only as long as that does.
const QFont& CurrentFont(HDC dc) {
    if (GdiFont* font = FontOf(dc->state.font))
        return font->font;
    return FontOf(DefaultGuiFont())->font;
}

const TextShaper& CurrentShaper(HDC dc) {
    // The same choice as in CurrentFont, so the shaper and the font metrics describe the same
    // font.
    if (GdiFont* font = FontOf(dc->state.font))
        return font->Shaper();
    return FontOf(DefaultGuiFont())->Shaper();
}

GdiPen* CurrentPen(HDC dc) {
    if (GdiPen* pen = PenOf(dc->state.pen))
        return pen;
    return PenOf(GetStockObject(BLACK_PEN));
}

GdiBrush* CurrentBrush(HDC dc) {
    if (GdiBrush* brush = BrushOf(dc->state.brush))
        return brush;
    return BrushOf(GetStockObject(WHITE_BRUSH));
}

// With a window origin of 10 and a viewport origin of 30, logical 15 becomes device 35, and
// DeviceToLogical turns it back. The device origin is not included; DeviceToImage adds it.
QPoint LogicalToDevice(HDC dc, QPoint p) {
    return QPoint(p.x() - dc->state.windowOrg.x + dc->state.viewportOrg.x,
                  p.y() - dc->state.windowOrg.y + dc->state.viewportOrg.y);
}

QPoint DeviceToLogical(HDC dc, QPoint p) {
    return QPoint(p.x() + dc->state.windowOrg.x - dc->state.viewportOrg.x,
                  p.y() + dc->state.windowOrg.y - dc->state.viewportOrg.y);
}

QRect LogicalToDevice(HDC dc, const RECT& r) {
    // The corners may come in either order: left 10 and right 30, or the reverse, both give x 10
    // and width 20, so pixel 29 is the last one covered.
    QPoint a = LogicalToDevice(dc, QPoint(std::min(r.left, r.right), std::min(r.top, r.bottom)));
    return QRect(a.x(), a.y(), std::abs(r.right - r.left), std::abs(r.bottom - r.top));
}

QPoint DeviceToImage(HDC dc, QPoint p) {
    return p + dc->deviceOrigin;
}

QRegion EffectiveClip(HDC dc) {
    constexpr int kHuge = 1 << 28;
    QRegion clip(-kHuge, -kHuge, 2 * kHuge, 2 * kHuge);
    // The system clip replaces the unbounded start, and the user clip can only narrow what is
    // left.
    if (!dc->noSystemClip)
        clip = dc->systemClip;
    if (dc->state.hasUserClip)
        clip &= dc->state.userClip;
    return clip;
}

bool HasClip(HDC dc) {
    // A system clip that is empty still counts as a clip: everything is then cut away, where no
    // clip would let everything through.
    return !dc->noSystemClip || dc->state.hasUserClip;
}

void SyncBitmapFromBits(GdiBitmap* bitmap) {
    if (!bitmap || !bitmap->bottomUpBits || bitmap->image.isNull())
        return;
    const int h = bitmap->image.height();
    const qsizetype row = bitmap->image.bytesPerLine();
    for (int y = 0; y < h; ++y) {
        // Rows are mirrored: with three rows, image row 0 comes from buffer row 2. Whole rows are
        // copied, so the buffer must have the image's bytesPerLine as its stride.
        std::memcpy(bitmap->image.scanLine(y), bitmap->bottomUpBits.get() + row * (h - 1 - y), row);
    }
}

void SyncBitmapToBits(GdiBitmap* bitmap) {
    if (!bitmap || !bitmap->bottomUpBits || bitmap->image.isNull())
        return;
    const int h = bitmap->image.height();
    const qsizetype row = bitmap->image.bytesPerLine();
    for (int y = 0; y < h; ++y) {
        // constScanLine reads the pixels without detaching the image from data it may share.
        std::memcpy(bitmap->bottomUpBits.get() + row * (h - 1 - y), bitmap->image.constScanLine(y), row);
    }
}

QImage* TargetOf(HDC dc) {
    if (!IsLiveDc(dc) || !dc->target || dc->target->isNull())
        return nullptr;
    // The caller may have written to its rows directly, so they are pulled in before each use.
    // Drawing that is not followed by MarkDrawn is overwritten by this copy at the next call.
    if (GdiBitmap* bitmap = BitmapOf(dc->bitmap)) {
        if (bitmap->bottomUpBits)
            SyncBitmapFromBits(bitmap);
    }
    return dc->target;
}

QPainter* PainterFor(HDC dc) {
    QImage* target = TargetOf(dc);
    if (!target)
        return nullptr;
    QPainter* p = AcquirePainter(target);
    if (!p)
        return nullptr;
    // The painter is shared by all DCs on the image and keeps its last user's settings, so each
    // one is set afresh. The transform is cleared first because QPainter reads a clip region
    // through it, and the clip below is in image pixels.
    p->resetTransform();
    p->setOpacity(1.0);
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    p->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform, false);
    p->setRenderHint(QPainter::TextAntialiasing, true);
    if (HasClip(dc)) {
        p->setClipRegion(EffectiveClip(dc).translated(dc->deviceOrigin));
    } else {
        p->setClipping(false);
    }
    // The image position of logical (0, 0), so callers draw in logical coordinates. A window
    // origin of 10 and a device origin of 5 give an offset of -5.
    const QPoint offset = LogicalToDevice(dc, QPoint(0, 0)) + dc->deviceOrigin;
    p->setTransform(QTransform::fromTranslate(offset.x(), offset.y()));
    p->setPen(Qt::NoPen);
    p->setBrush(Qt::NoBrush);
    // Brush patterns start at the device origin (moved by SetBrushOrgEx), whatever the window origin.
    p->setBrushOrigin(QPoint(dc->state.brushOrg.x, dc->state.brushOrg.y) - LogicalToDevice(dc, QPoint(0, 0)));
    return p;
}

void MarkDrawn(HDC dc, const QRect& deviceRect) {
    if (!IsLiveDc(dc) || !dc->target)
        return;
    // Only what the clip let through needs presenting.
    QRect r = deviceRect.normalized().translated(dc->deviceOrigin) & dc->target->rect();
    // The bounding rectangle of the clip is used, so the dirty area may be larger than what was
    // drawn, but not smaller.
    if (HasClip(dc))
        r &= EffectiveClip(dc).translated(dc->deviceOrigin).boundingRect();
    if (r.isEmpty())
        return;
    dc->dirty = true;
    // Grows in image pixels, not device coordinates, over successive drawing calls.
    dc->dirtyRect |= r;
    // The counterpart of the copy in TargetOf: the caller sees the result in its own rows, and the
    // next call reads it back from there.
    if (GdiBitmap* bitmap = BitmapOf(dc->bitmap)) {
        if (bitmap->bottomUpBits)
            SyncBitmapToBits(bitmap);
    }
}

}  // namespace platform::detail
