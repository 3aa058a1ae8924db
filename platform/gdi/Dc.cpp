/*
 * Keeps the link between raw HDCs and their CDC wrappers, and implements the drawing helpers too
 * long for the header. Attach records an owning wrapper in a process-wide map under a lock, and
 * Detach removes it. FromHandle looks there first, then in a per-thread map of temporary wrappers
 * that do not own their DC. Objects coming out of a DC are wrapped in a similar way, but their
 * temporaries belong to the CDC itself.
 */
#include "platform/gdi/Dc.h"

#include <mutex>
#include <vector>

#include "platform/gdi/GdiInternal.h"

namespace {

struct PermanentMap {
    std::mutex lock;
    std::unordered_map<HDC, CDC*> wrappers;
};

// The map is never destroyed, so a CDC that dies during static teardown can still lock it in
// Detach.
PermanentMap& Permanent() {
    static auto* map = new PermanentMap;
    return *map;
}

struct TemporaryDc {
    void operator()(CDC* dc) const {
        if (dc) {
            dc->m_hDC = nullptr;  // a temporary never deletes its DC
            dc->m_hAttribDC = nullptr;
            delete dc;
        }
    }
};

// Each thread has its own map, so no lock is needed, and a temporary wrapper must not outlive the
// thread that asked for it.
std::unordered_map<HDC, std::unique_ptr<CDC, TemporaryDc>>& Temporaries() {
    thread_local std::unordered_map<HDC, std::unique_ptr<CDC, TemporaryDc>> map;
    return map;
}

}  // namespace

void CDC::TemporaryDeleter::operator()(CGdiObject* object) const {
    CGdiObject::ReleaseTemporary(object);
}

CDC::~CDC() {
    if (m_hDC)
        ::DeleteDC(Detach());
}

// A null handle is refused and leaves the current one in place. A DC held before is taken off the
// map but not deleted, so settle its ownership before attaching another.
BOOL CDC::Attach(HDC dc) {
    if (!dc)
        return FALSE;
    auto& map = Permanent();
    std::lock_guard<std::mutex> guard(map.lock);
    if (m_hDC) {
        auto it = map.wrappers.find(m_hDC);
        // The entry may belong to another wrapper that attached the same handle later, and that
        // one must stay registered.
        if (it != map.wrappers.end() && it->second == this)
            map.wrappers.erase(it);
    }
    m_hDC = dc;
    m_hAttribDC = dc;
    map.wrappers[dc] = this;
    return TRUE;
}

HDC CDC::Detach() {
    HDC dc = m_hDC;
    if (dc) {
        auto& map = Permanent();
        std::lock_guard<std::mutex> guard(map.lock);
        auto it = map.wrappers.find(dc);
        if (it != map.wrappers.end() && it->second == this)
            map.wrappers.erase(it);
    }
    m_hDC = nullptr;
    m_hAttribDC = nullptr;
    m_temporaries.clear();
    return dc;
}

CDC* CDC::FromHandle(HDC dc) {
    if (!dc)
        return nullptr;
    {
        auto& map = Permanent();
        std::lock_guard<std::mutex> guard(map.lock);
        auto it = map.wrappers.find(dc);
        if (it != map.wrappers.end())
            return it->second;
    }
    auto& temps = Temporaries();
    auto it = temps.find(dc);
    if (it != temps.end())
        return it->second.get();
    auto* wrapper = new CDC;
    wrapper->m_hDC = dc;
    wrapper->m_hAttribDC = dc;
    temps.emplace(dc, std::unique_ptr<CDC, TemporaryDc>(wrapper));
    return wrapper;
}

// Affects the calling thread only. Pointers that FromHandle returned for temporaries there dangle
// afterwards; attached wrappers are untouched.
void CDC::DeleteTempMap() {
    Temporaries().clear();
}

BOOL CDC::DeleteDC() {
    if (!m_hDC)
        return FALSE;
    // Detach runs first, so the handle is off the map before it is deleted, and the destructor
    // later finds null and does not delete it again.
    return ::DeleteDC(Detach());
}

CGdiObject* CDC::WrapObject(HGDIOBJ object) {
    if (!object)
        return nullptr;
    if (CGdiObject* permanent = CGdiObject::LookupPermanent(object))
        return permanent;
    const DWORD type = ::GetObjectType(object);
    auto it = m_temporaries.find(object);
    if (it != m_temporaries.end()) {
        // A handle value can come back for an object of another kind once the first one was deleted.
        if (it->second.type == type)
            return it->second.wrapper.get();
        m_temporaries.erase(it);
    }
    CGdiObject* wrapper = CGdiObject::MakeTemporary(object);
    m_temporaries.emplace(object, Temporary{type, std::unique_ptr<CGdiObject, TemporaryDeleter>(wrapper)});
    return wrapper;
}

void CDC::FillSolidRect(LPCRECT rect, COLORREF color) {
    ::SetBkColor(m_hDC, color);
    ::ExtTextOutW(m_hDC, 0, 0, ETO_OPAQUE, rect, nullptr, 0, nullptr);
}

void CDC::FillSolidRect(int x, int y, int width, int height, COLORREF color) {
    const RECT r{x, y, x + width, y + height};
    FillSolidRect(&r, color);
}

void CDC::Draw3dRect(LPCRECT rect, COLORREF topLeft, COLORREF bottomRight) {
    Draw3dRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, topLeft, bottomRight);
}

void CDC::Draw3dRect(int x, int y, int width, int height, COLORREF topLeft, COLORREF bottomRight) {
    // Top and left edges stop one pixel short; right and bottom run the full length, drawn inwards.
    FillSolidRect(x, y, width - 1, 1, topLeft);
    FillSolidRect(x, y, 1, height - 1, topLeft);
    // The negative width makes the rect run backwards: with x 10 and width 20 it goes from 30 to
    // 29, which covers column 29, the last one inside.
    FillSolidRect(x + width, y, -1, height, bottomRight);
    FillSolidRect(x, y + height, width, -1, bottomRight);
}

int CDC::DrawTextEx(const CString& text, LPRECT rect, UINT format, LPDRAWTEXTPARAMS params) {
    // A copy with room for an ellipsis, so DT_MODIFYSTRING cannot write past the text.
    std::vector<wchar_t> buffer(text.GetString(), text.GetString() + text.GetLength());
    // The spare places are zero, so the text stays terminated, and even an empty string gives a
    // valid buffer. Changes made to the text stay in this copy.
    buffer.resize(buffer.size() + 5, L'\0');
    return ::DrawTextExW(m_hDC, buffer.data(), text.GetLength(), rect, format, params);
}

int CDC::GetTextFace(CString& face) const {
    // Zeroed first, so face ends up empty if the call writes nothing.
    wchar_t buffer[LF_FACESIZE] = {};
    const int n = ::GetTextFaceW(m_hDC, LF_FACESIZE, buffer);
    face = buffer;
    return n;
}
