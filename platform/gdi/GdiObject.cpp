/*
 * Keeps two maps from GDI handles to their wrappers: one shared by the process under a mutex for
 * attached wrappers, and one per thread for temporaries. FromHandle looks in the first, then in
 * the second, and makes a temporary when neither has a usable entry. Attach and Detach keep the
 * shared map in step with m_hObject. Because the destructor deletes whatever handle is left, a
 * temporary must have m_hObject cleared before it is destroyed.
 */
#include "platform/gdi/GdiObject.h"

#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Brush.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/GdiInternal.h"
#include "platform/gdi/Pen.h"
#include "platform/gdi/Rgn.h"

namespace {

struct PermanentMap {
    std::mutex lock;
    std::unordered_map<HGDIOBJ, CGdiObject*> wrappers;
};

PermanentMap& Permanent() {
    // Allocated once and not freed, so a wrapper destroyed during program exit can still lock the
    // map and take itself out.
    static auto* map = new PermanentMap;
    return *map;
}

struct TemporaryDeleter {
    void operator()(CGdiObject* object) const;
};

struct Temporary {
    DWORD type;  // the kind of object the wrapper was made for
    std::unique_ptr<CGdiObject, TemporaryDeleter> wrapper;
};
using TemporaryMap = std::unordered_map<HGDIOBJ, Temporary>;

TemporaryMap& Temporaries() {
    thread_local TemporaryMap map;
    return map;
}

}  // namespace

CGdiObject::~CGdiObject() {
    DeleteObject();
}

BOOL CGdiObject::Attach(HGDIOBJ object) {
    if (!object)
        return FALSE;
    auto& map = Permanent();
    std::lock_guard<std::mutex> guard(map.lock);
    if (m_hObject) {
        auto it = map.wrappers.find(m_hObject);
        // The entry may belong to another wrapper attached to the same handle later, so it is
        // erased only when it still points here.
        if (it != map.wrappers.end() && it->second == this)
            map.wrappers.erase(it);
    }
    m_hObject = object;
    map.wrappers[object] = this;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
    HGDIOBJ object = m_hObject;
    if (object) {
        auto& map = Permanent();
        std::lock_guard<std::mutex> guard(map.lock);
        auto it = map.wrappers.find(object);
        if (it != map.wrappers.end() && it->second == this)
            map.wrappers.erase(it);
    }
    m_hObject = nullptr;
    return object;
}

BOOL CGdiObject::DeleteObject() {
    if (!m_hObject)
        return FALSE;
    // Detach runs first, so the map entry is gone before the handle dies and its value can come
    // back for a new object.
    return ::DeleteObject(Detach());
}

CGdiObject* CGdiObject::LookupPermanent(HGDIOBJ object) {
    auto& map = Permanent();
    std::lock_guard<std::mutex> guard(map.lock);
    auto it = map.wrappers.find(object);
    return it == map.wrappers.end() ? nullptr : it->second;
}

CGdiObject* CGdiObject::MakeTemporary(HGDIOBJ object) {
    CGdiObject* wrapper = nullptr;
    switch (::GetObjectType(object)) {
        case OBJ_FONT:
            wrapper = new CFont;
            break;
        case OBJ_PEN:
            wrapper = new CPen;
            break;
        case OBJ_BRUSH:
            wrapper = new CBrush;
            break;
        case OBJ_BITMAP:
            wrapper = new CBitmap;
            break;
        case OBJ_REGION:
            wrapper = new CRgn;
            break;
        // A handle that is no longer live has type 0 and lands here too, as a plain CGdiObject.
        default:
            wrapper = new CGdiObject;
            break;
    }
    wrapper->m_hObject = object;  // not attached: a temporary never owns its handle
    return wrapper;
}

void CGdiObject::ReleaseTemporary(CGdiObject* object) {
    if (!object)
        return;
    object->m_hObject = nullptr;
    delete object;
}

void TemporaryDeleter::operator()(CGdiObject* object) const {
    if (object) {
        object->m_hObject = nullptr;  // a temporary never deletes its handle
        delete object;
    }
}

CGdiObject* CGdiObject::FromHandle(HGDIOBJ object) {
    if (!object)
        return nullptr;
    // An attached wrapper wins even when this thread already holds a temporary for the handle.
    if (CGdiObject* permanent = LookupPermanent(object))
        return permanent;
    auto& temps = Temporaries();
    auto it = temps.find(object);
    const DWORD type = ::GetObjectType(object);
    if (it != temps.end()) {
        // A handle value can come back for an object of another kind once the first one was deleted.
        if (it->second.type == type)
            return it->second.wrapper.get();
        // Destroys the outdated wrapper, so pointers to it from earlier calls end here.
        temps.erase(it);
    }
    CGdiObject* wrapper = MakeTemporary(object);
    temps.emplace(object, Temporary{type, std::unique_ptr<CGdiObject, TemporaryDeleter>(wrapper)});
    return wrapper;
}

void CGdiObject::DeleteTempMap() {
    // Pointers to temporaries that FromHandle gave out on this thread are invalid after this.
    Temporaries().clear();
}
