#include "base/MacMemory.h"
#include "base/MacErrors.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// The master pointer comes first, so a Handle (char**) is the address of the
// whole record.
struct MasterBlock {
    char* data;
    Size size;
    Size capacity;
    SInt8 state;
};

constexpr UInt32 kPtrMagic = 0x4B50544Eu; // guards GetPtrSize against foreign pointers

struct PtrHeader {
    Size size;
    UInt32 magic;
    UInt32 pad;
};

thread_local OSErr tMemError = noErr;
std::atomic<GrowZoneProcPtr> sGrowZone{nullptr};
thread_local Handle tGrowingHandle = nullptr;
std::atomic<Size> sFailThreshold{0};

MasterBlock* Block(Handle h) { return reinterpret_cast<MasterBlock*>(h); }

bool ForcedFailure(Size size) {
    Size threshold = sFailThreshold.load();
    return threshold > 0 && size >= threshold;
}

// Runs the allocator, asking the grow zone for room while it frees some.
template <typename Alloc>
void* AllocateWithGrowZone(Size size, Alloc alloc) {
    for (;;) {
        void* p = ForcedFailure(size) ? nullptr : alloc();
        if (p)
            return p;
        GrowZoneProcPtr gz = sGrowZone.load();
        if (!gz || gz(size) <= 0)
            return nullptr;
    }
}

bool Locked(MasterBlock* b) { return (b->state & (1 << kHandleLockedBit)) != 0; }

} // namespace

OSErr MemError() { return tMemError; }

void SetGrowZone(GrowZoneProcPtr growZone) { sGrowZone.store(growZone); }
Handle GZSaveHnd() { return tGrowingHandle; }
void SetAllocationFailureThreshold(Size minSize) { sFailThreshold.store(minSize); }

namespace {

// clear: the block comes zeroed from the allocator, whose big blocks are
// fresh pages that nobody has to write zeros into.
Handle NewBlockHandle(Size size, bool clear) {
    if (size < 0) {
        tMemError = memWZErr;
        return nullptr;
    }
    auto* b = static_cast<MasterBlock*>(std::calloc(1, sizeof(MasterBlock)));
    if (!b) {
        tMemError = memFullErr;
        return nullptr;
    }
    Size cap = size > 0 ? size : 1;
    // The grow zone may throw (the application raises out-of-memory from it):
    // the record must not leak then.
    try {
        b->data = static_cast<char*>(AllocateWithGrowZone(
            size, [cap, clear] { return clear ? std::calloc(1, size_t(cap)) : std::malloc(size_t(cap)); }));
    } catch (...) {
        std::free(b);
        throw;
    }
    if (!b->data) {
        std::free(b);
        tMemError = memFullErr;
        return nullptr;
    }
    b->size = size;
    b->capacity = cap;
    tMemError = noErr;
    return reinterpret_cast<Handle>(b);
}

} // namespace

Handle NewHandle(Size size) {
    return NewBlockHandle(size, false);
}

Handle NewHandleClear(Size size) {
    return NewBlockHandle(size, true);
}

void DisposeHandle(Handle h) {
    if (!h) {
        tMemError = nilHandleErr;
        return;
    }
    MasterBlock* b = Block(h);
    std::free(b->data);
    std::free(b);
    tMemError = noErr;
}

Size GetHandleSize(Handle h) {
    if (!h) {
        tMemError = nilHandleErr;
        return 0;
    }
    tMemError = noErr;
    return Block(h)->size;
}

void SetHandleSize(Handle h, Size newSize) {
    if (!h) {
        tMemError = nilHandleErr;
        return;
    }
    if (newSize < 0) {
        tMemError = memWZErr;
        return;
    }
    MasterBlock* b = Block(h);
    if (newSize <= b->capacity) {
        b->size = newSize;
        tMemError = noErr;
        return;
    }
    if (Locked(b)) {
        tMemError = memLockedErr;
        return;
    }
    struct GrowingScope {
        explicit GrowingScope(Handle grown) { tGrowingHandle = grown; }
        ~GrowingScope() { tGrowingHandle = nullptr; }
    } growing(h);
    void* p = AllocateWithGrowZone(newSize, [b, newSize] { return std::realloc(b->data, newSize); });
    if (!p) {
        tMemError = memFullErr;
        return;
    }
    b->data = static_cast<char*>(p);
    b->size = newSize;
    b->capacity = newSize;
    tMemError = noErr;
}

void EmptyHandle(Handle h) { SetHandleSize(h, 0); }

void ReallocateHandle(Handle h, Size size) { SetHandleSize(h, size); }

void HLock(Handle h) {
    if (h)
        Block(h)->state |= SInt8(1 << kHandleLockedBit);
    tMemError = h ? noErr : nilHandleErr;
}

void HUnlock(Handle h) {
    if (h)
        Block(h)->state &= SInt8(~(1 << kHandleLockedBit));
    tMemError = h ? noErr : nilHandleErr;
}

void HLockHi(Handle h) { HLock(h); }
void MoveHHi(Handle h) { tMemError = h ? noErr : nilHandleErr; }

void HPurge(Handle h) {
    if (h)
        Block(h)->state |= SInt8(1 << kHandlePurgeableBit);
    tMemError = h ? noErr : nilHandleErr;
}

void HNoPurge(Handle h) {
    if (h)
        Block(h)->state &= SInt8(~(1 << kHandlePurgeableBit));
    tMemError = h ? noErr : nilHandleErr;
}

void HSetRBit(Handle h) {
    if (h)
        Block(h)->state |= SInt8(1 << kHandleIsResourceBit);
}

void HClrRBit(Handle h) {
    if (h)
        Block(h)->state &= SInt8(~(1 << kHandleIsResourceBit));
}

SInt8 HGetState(Handle h) {
    if (!h) {
        tMemError = nilHandleErr;
        return 0;
    }
    tMemError = noErr;
    return Block(h)->state;
}

void HSetState(Handle h, SInt8 flags) {
    if (!h) {
        tMemError = nilHandleErr;
        return;
    }
    Block(h)->state = flags;
    tMemError = noErr;
}

OSErr HandToHand(Handle* theHandle) {
    if (!theHandle || !*theHandle)
        return tMemError = nilHandleErr;
    Handle src = *theHandle;
    Size size = Block(src)->size;
    Handle copy = NewHandle(size);
    if (!copy)
        return tMemError;
    if (size > 0)
        std::memcpy(*copy, *src, size);
    *theHandle = copy;
    return tMemError = noErr;
}

OSErr PtrToHand(const void* srcPtr, Handle* dstHndl, long size) {
    Handle h = NewHandle(size);
    if (!h)
        return tMemError;
    if (size > 0)
        std::memcpy(*h, srcPtr, size);
    *dstHndl = h;
    return tMemError = noErr;
}

OSErr PtrToXHand(const void* srcPtr, Handle dstHndl, long size) {
    SetHandleSize(dstHndl, size);
    if (tMemError != noErr)
        return tMemError;
    if (size > 0)
        std::memmove(*dstHndl, srcPtr, size);
    return noErr;
}

OSErr PtrAndHand(const void* ptr1, Handle hand2, long size) {
    if (!hand2)
        return tMemError = nilHandleErr;
    Size old = Block(hand2)->size;
    SetHandleSize(hand2, old + size);
    if (tMemError != noErr)
        return tMemError;
    if (size > 0)
        std::memmove(*hand2 + old, ptr1, size);
    return noErr;
}

OSErr HandAndHand(Handle hand1, Handle hand2) {
    if (!hand1 || !hand2)
        return tMemError = nilHandleErr;
    Size add = Block(hand1)->size;
    Size old = Block(hand2)->size;
    SetHandleSize(hand2, old + add);
    if (tMemError != noErr)
        return tMemError;
    if (add > 0)
        std::memmove(*hand2 + old, *hand1, add);
    return noErr;
}

// Finds ptr1 at or after offset and replaces it with ptr2; a null ptr1
// replaces len1 bytes at offset. Answers the offset after the replacement, or
// a negative value when nothing was found.
long Munger(Handle h, long offset, const void* ptr1, long len1, const void* ptr2, long len2) {
    if (!h) {
        tMemError = nilHandleErr;
        return -1;
    }
    Size size = Block(h)->size;
    if (offset < 0 || offset > size)
        return -1;
    long at = offset;
    if (ptr1) {
        at = -1;
        for (long i = offset; i + len1 <= size; ++i) {
            if (std::memcmp(*h + i, ptr1, len1) == 0) {
                at = i;
                break;
            }
        }
        if (at < 0)
            return -1;
    } else if (at + len1 > size) {
        len1 = size - at;
    }
    if (!ptr2)
        return at;
    long delta = len2 - len1;
    if (delta > 0) {
        SetHandleSize(h, size + delta);
        if (tMemError != noErr)
            return -1;
    }
    std::memmove(*h + at + len2, *h + at + len1, size - at - len1);
    if (len2 > 0)
        std::memmove(*h + at, ptr2, len2);
    if (delta < 0)
        SetHandleSize(h, size + delta);
    return at + len2;
}

Ptr NewPtr(Size size) {
    if (size < 0) {
        tMemError = memWZErr;
        return nullptr;
    }
    void* raw = AllocateWithGrowZone(size, [size] { return std::malloc(sizeof(PtrHeader) + size); });
    if (!raw) {
        tMemError = memFullErr;
        return nullptr;
    }
    auto* header = static_cast<PtrHeader*>(raw);
    header->size = size;
    header->magic = kPtrMagic;
    tMemError = noErr;
    return reinterpret_cast<Ptr>(header + 1);
}

Ptr NewPtrClear(Size size) {
    Ptr p = NewPtr(size);
    if (p && size > 0)
        std::memset(p, 0, size);
    return p;
}

void DisposePtr(Ptr p) {
    if (!p)
        return;
    auto* header = reinterpret_cast<PtrHeader*>(p) - 1;
    header->magic = 0;
    std::free(header);
    tMemError = noErr;
}

Size GetPtrSize(Ptr p) {
    if (!p)
        return 0;
    auto* header = reinterpret_cast<PtrHeader*>(p) - 1;
    return header->magic == kPtrMagic ? header->size : 0;
}

// A pointer block never moves: it can only shrink.
void SetPtrSize(Ptr p, Size newSize) {
    if (!p || newSize < 0) {
        tMemError = paramErr;
        return;
    }
    auto* header = reinterpret_cast<PtrHeader*>(p) - 1;
    if (newSize > header->size) {
        tMemError = memFullErr;
        return;
    }
    header->size = newSize;
    tMemError = noErr;
}

void BlockMove(const void* src, void* dst, Size count) {
    if (count > 0)
        std::memmove(dst, src, count);
}

void BlockMoveData(const void* src, void* dst, Size count) { BlockMove(src, dst, count); }

void BlockZero(void* dst, Size count) {
    if (count > 0)
        std::memset(dst, 0, count);
}
