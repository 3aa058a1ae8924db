/*
 * Implements IStream over a movable global block and the functions that create such streams. The
 * creating functions make or adopt a block and hand it to a MemoryStream, which locks it for the
 * length of a copy and grows it through Reserve. The stream tracks its own length and position,
 * apart from the block's capacity. Reference counts decide when a stream dies, and an owning
 * stream frees its block then.
 */
#include "platform/base/Stream.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {

// A seekable stream over a movable global block; its size is the stream's length, which may be less than the
// capacity the block was grown to.
class MemoryStream final : public IStream {
public:
    // With ownsBlock false, whoever owns the block must keep it alive as long as the stream.
    MemoryStream(HGLOBAL block, bool ownsBlock, ULONGLONG size) : block_(block), owns_(ownsBlock), size_(size) {}

    HRESULT QueryInterface(REFIID riid, void** object) override {
        if (!object)
            return E_POINTER;
        // The interfaces form a single inheritance chain, so one pointer serves all three ids.
        if (riid == IID_IUnknown || riid == IID_ISequentialStream || riid == IID_IStream) {
            *object = static_cast<IStream*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        // The count is kept in a local because refs_ is gone after the delete.
        ULONG left = --refs_;
        if (left == 0)
            delete this;
        return left;
    }

    HRESULT Read(void* buffer, ULONG count, ULONG* read) override {
        if (!buffer && count)
            return STG_E_INVALIDPOINTER;
        // A Seek may leave the position past the end; the test keeps the unsigned subtraction from
        // wrapping.
        ULONGLONG available = position_ < size_ ? size_ - position_ : 0;
        ULONG n = static_cast<ULONG>(std::min<ULONGLONG>(count, available));
        if (n) {
            auto* data = static_cast<const BYTE*>(GlobalLock(block_));
            std::memcpy(buffer, data + position_, n);
            GlobalUnlock(block_);
            position_ += n;
        }
        if (read)
            *read = n;
        // A short read is still a success code, so callers must look at the count. With size 10
        // and position 8, asking for 5 bytes gives 2 and S_FALSE.
        return n == count ? S_OK : S_FALSE;
    }
    HRESULT Write(const void* buffer, ULONG count, ULONG* written) override {
        if (written)
            *written = 0;
        if (!buffer && count)
            return STG_E_INVALIDPOINTER;
        if (count == 0)
            return S_OK;
        ULONGLONG end = position_ + count;
        // Reserving comes before the lock because growing may move the data, and before any change
        // to position_ or size_, so a full medium leaves both as they were.
        if (!Reserve(end))
            return STG_E_MEDIUMFULL;
        auto* data = static_cast<BYTE*>(GlobalLock(block_));
        std::memcpy(data + position_, buffer, count);
        GlobalUnlock(block_);
        position_ = end;
        // Overwriting bytes in the middle does not shorten the stream.
        size_ = std::max(size_, end);
        if (written)
            *written = count;
        return S_OK;
    }
    HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) override {
        LONGLONG base = 0;
        switch (origin) {
            case STREAM_SEEK_SET:
                base = 0;
                break;
            case STREAM_SEEK_CUR:
                base = static_cast<LONGLONG>(position_);
                break;
            case STREAM_SEEK_END:
                base = static_cast<LONGLONG>(size_);
                break;
            default:
                return STG_E_INVALIDFUNCTION;
        }
        // With size 10, moving by -4 from the end gives position 6. A target past the end is
        // accepted; a negative one is refused and the position stays.
        LONGLONG target = base + move.QuadPart;
        if (target < 0)
            return STG_E_INVALIDFUNCTION;
        position_ = static_cast<ULONGLONG>(target);
        if (newPosition)
            newPosition->QuadPart = position_;
        return S_OK;
    }
    // Shrinking only lowers size_; the block keeps its capacity and the position does not move.
    HRESULT SetSize(ULARGE_INTEGER newSize) override {
        if (!Reserve(newSize.QuadPart))
            return STG_E_MEDIUMFULL;
        size_ = newSize.QuadPart;
        return S_OK;
    }
    HRESULT CopyTo(IStream* target, ULARGE_INTEGER count, ULARGE_INTEGER* read, ULARGE_INTEGER* written) override {
        if (!target)
            return STG_E_INVALIDPOINTER;
        ULONGLONG available = position_ < size_ ? size_ - position_ : 0;
        ULONGLONG n = std::min<ULONGLONG>(count.QuadPart, available);
        ULONGLONG done = 0;
        auto* data = static_cast<const BYTE*>(GlobalLock(block_));
        HRESULT hr = S_OK;
        while (done < n) {
            // Write takes a ULONG count, so the 64-bit length goes out in pieces of at most 1 MiB:
            // 2.5 MiB becomes three writes.
            ULONG chunk = static_cast<ULONG>(std::min<ULONGLONG>(n - done, 1u << 20));
            ULONG w = 0;
            hr = target->Write(data + position_ + done, chunk, &w);
            done += w;
            if (FAILED(hr) || w < chunk)
                break;
        }
        GlobalUnlock(block_);
        position_ += n;
        if (read)
            read->QuadPart = n;
        if (written)
            written->QuadPart = done;
        return FAILED(hr) ? hr : S_OK;
    }
    HRESULT Commit(DWORD) override { return S_OK; }
    HRESULT Revert() override { return S_OK; }
    HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    HRESULT Stat(STATSTG* stat, DWORD) override {
        if (!stat)
            return STG_E_INVALIDPOINTER;
        // Also leaves pwcsName null, so the caller has no name to free.
        std::memset(stat, 0, sizeof(*stat));
        stat->type = STGTY_STREAM;
        stat->cbSize.QuadPart = size_;
        return S_OK;
    }
    HRESULT Clone(IStream** clone) override {
        if (!clone)
            return STG_E_INVALIDPOINTER;
        // A clone shares the block; keep this stream (and so the block) alive as long as the clone lives.
        auto* copy = new MemoryStream(block_, false, size_);
        // Only the starting position is shared; each stream then moves its own.
        copy->position_ = position_;
        copy->keepAlive_ = this;
        AddRef();
        *clone = copy;
        return S_OK;
    }

    HGLOBAL Block() const { return block_; }

private:
    // Private, so a stream ends through Release and cannot live on the stack. A clone does not own
    // the block; it only drops its reference to the stream it was cloned from.
    ~MemoryStream() override {
        if (owns_)
            GlobalFree(block_);
        if (keepAlive_)
            keepAlive_->Release();
    }

    bool Reserve(ULONGLONG bytes) {
        SIZE_T capacity = GlobalSize(block_);
        if (bytes <= capacity)
            return true;
        if (bytes > (ULONGLONG(1) << 31))
            return false;
        // Growing by at least half plus 256 bytes keeps many small writes from reallocating each
        // time. From capacity 0, a 10-byte write gives 256; from 256, reaching 300 gives 640.
        SIZE_T grown = std::max<SIZE_T>(static_cast<SIZE_T>(bytes), capacity + capacity / 2 + 256);
        // A movable block keeps its handle, so any other result means the block could not grow.
        return GlobalReAlloc(block_, grown, GMEM_MOVEABLE) == block_;
    }

    // Starts at the creator's reference, so new streams are handed out without AddRef. Only this
    // count is atomic; position and size have no guard of their own.
    std::atomic<ULONG> refs_{1};
    HGLOBAL block_;
    bool owns_;
    ULONGLONG size_;
    ULONGLONG position_ = 0;
    IStream* keepAlive_ = nullptr;
};

}  // namespace

HRESULT CreateStreamOnHGlobal(HGLOBAL block, BOOL deleteOnRelease, IStream** stream) {
    if (!stream)
        return E_INVALIDARG;
    *stream = nullptr;
    ULONGLONG size = 0;
    if (block) {
        // The whole block counts as content, including spare room left from earlier growth.
        size = GlobalSize(block);
        // A fixed block cannot keep its handle when the stream grows it, so the stream works on a movable copy.
        if (GlobalLock(block) == block) {
            HGLOBAL movable = GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>(size));
            if (!movable)
                return E_OUTOFMEMORY;
            std::memcpy(GlobalLock(movable), block, static_cast<SIZE_T>(size));
            GlobalUnlock(movable);
            // Freed only after the copy is made, so when memory runs out the caller still has its
            // block.
            if (deleteOnRelease)
                GlobalFree(block);
            block = movable;
            // The copy is known only to the stream, so the stream must own it whatever the caller
            // asked for.
            deleteOnRelease = TRUE;
        } else {
            // Gives back the lock that the test above took; a fixed block takes none.
            GlobalUnlock(block);
        }
    } else {
        block = GlobalAlloc(GMEM_MOVEABLE, 0);
        if (!block)
            return E_OUTOFMEMORY;
        deleteOnRelease = TRUE;
    }
    *stream = new MemoryStream(block, deleteOnRelease != FALSE, size);
    return S_OK;
}

// The block stays under the stream's ownership, and its GlobalSize may exceed the stream's length,
// which Stat reports.
HRESULT GetHGlobalFromStream(IStream* stream, HGLOBAL* block) {
    if (!block)
        return E_INVALIDARG;
    *block = nullptr;
    // Gives null for a null stream and for any other IStream implementation.
    auto* memory = dynamic_cast<MemoryStream*>(stream);
    if (!memory)
        return E_INVALIDARG;
    *block = memory->Block();
    return S_OK;
}

IStream* SHCreateMemStream(const BYTE* init, UINT size) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!block)
        return nullptr;
    if (init && size) {
        std::memcpy(GlobalLock(block), init, size);
        GlobalUnlock(block);
    }
    // Without init bytes the stream starts empty, but the block already has room for size bytes,
    // so writes up to there need no growing.
    return new MemoryStream(block, true, init ? size : 0);
}
