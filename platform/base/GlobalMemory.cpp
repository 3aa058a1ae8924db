/*
 * Builds global memory handles on top of malloc. A handle points just after a Header in one heap
 * allocation: a fixed block keeps its bytes there, while a movable block keeps a MovableRecord
 * there that points to a second allocation. Functions that take a handle step back to its header
 * through HeaderOf and then follow the fixed or the movable path.
 */
#include "platform/base/GlobalMemory.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Every handle points just past a header that says what kind of block it is, so a fixed block's handle can be its
// memory while a movable block's handle points to a record that owns the memory.
constexpr std::uint32_t kMagic = 0x474D454Du;  // "GMEM"
// 2 GiB. Adding the header size to an accepted size cannot wrap, even where SIZE_T has 32 bits.
constexpr SIZE_T kMaxBlock = SIZE_T(1) << 31;

// The alignment makes sizeof(Header) a multiple of it, so the payload after the header is as well
// aligned as malloc's own result.
struct alignas(std::max_align_t) Header {
    std::uint32_t magic;
    bool movable;
    SIZE_T size;  // fixed blocks only
};

struct MovableRecord {
    unsigned char* data;
    SIZE_T size;
    LONG locks;
};

Header* HeaderOf(HGLOBAL block) {
    if (!block)
        return nullptr;
    Header* h = reinterpret_cast<Header*>(block) - 1;
    return h->magic == kMagic ? h : nullptr;
}

HGLOBAL AllocateWithHeader(bool movable, SIZE_T payload) {
    void* raw = std::malloc(sizeof(Header) + payload);
    if (!raw)
        return nullptr;
    Header* h = new (raw) Header{kMagic, movable, payload};
    return reinterpret_cast<HGLOBAL>(h + 1);
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
    if (bytes > kMaxBlock)
        return nullptr;
    const bool zero = (flags & GMEM_ZEROINIT) != 0;
    if ((flags & GMEM_MOVEABLE) == 0) {
        HGLOBAL block = AllocateWithHeader(false, bytes);
        if (block && zero)
            std::memset(block, 0, bytes);
        return block;
    }
    // An empty block still gets one byte, so a null pointer here means only that memory ran out.
    unsigned char* data =
        static_cast<unsigned char*>(zero ? std::calloc(bytes ? bytes : 1, 1) : std::malloc(bytes ? bytes : 1));
    if (!data)
        return nullptr;
    HGLOBAL block = AllocateWithHeader(true, sizeof(MovableRecord));
    if (!block) {
        std::free(data);
        return nullptr;
    }
    new (block) MovableRecord{data, bytes, 0};
    return block;
}

HGLOBAL GlobalReAlloc(HGLOBAL block, SIZE_T bytes, UINT flags) {
    Header* h = HeaderOf(block);
    if (!h || bytes > kMaxBlock)
        return nullptr;
    const bool zero = (flags & GMEM_ZEROINIT) != 0;
    if (h->movable) {
        auto* record = static_cast<MovableRecord*>(block);
        auto* data = static_cast<unsigned char*>(std::realloc(record->data, bytes ? bytes : 1));
        // The record is still untouched and realloc leaves the old memory in place, so the block
        // stays valid after a failure.
        if (!data)
            return nullptr;
        // Growing from 10 to 16 bytes clears bytes 10 to 15; shrinking clears nothing.
        if (zero && bytes > record->size)
            std::memset(data + record->size, 0, bytes - record->size);
        record->data = data;
        record->size = bytes;
        return block;
    }
    // Read before realloc, which may release the memory h points to.
    const SIZE_T old = h->size;
    void* raw = std::realloc(h, sizeof(Header) + bytes);
    if (!raw)
        return nullptr;
    auto* moved = static_cast<Header*>(raw);
    moved->size = bytes;
    HGLOBAL result = reinterpret_cast<HGLOBAL>(moved + 1);
    if (zero && bytes > old)
        std::memset(static_cast<unsigned char*>(result) + old, 0, bytes - old);
    return result;
}

LPVOID GlobalLock(HGLOBAL block) {
    Header* h = HeaderOf(block);
    if (!h)
        return nullptr;
    if (!h->movable)
        return block;
    auto* record = static_cast<MovableRecord*>(block);
    ++record->locks;
    return record->data;
}

BOOL GlobalUnlock(HGLOBAL block) {
    Header* h = HeaderOf(block);
    if (!h || !h->movable)
        return FALSE;
    auto* record = static_cast<MovableRecord*>(block);
    if (record->locks > 0)
        --record->locks;
    return record->locks > 0 ? TRUE : FALSE;
}

SIZE_T GlobalSize(HGLOBAL block) {
    Header* h = HeaderOf(block);
    if (!h)
        return 0;
    // A movable block's header holds the size of its record, so the byte count must come from the
    // record.
    return h->movable ? static_cast<MovableRecord*>(block)->size : h->size;
}

HGLOBAL GlobalFree(HGLOBAL block) {
    Header* h = HeaderOf(block);
    if (!h)
        return block;
    // The record lives in the header's allocation, so its data has to go first.
    if (h->movable)
        std::free(static_cast<MovableRecord*>(block)->data);
    h->magic = 0;
    std::free(h);
    return nullptr;
}
