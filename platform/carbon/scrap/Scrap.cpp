/*
 * Holds the scrap as a list of typed byte blocks in one shared state guarded by a mutex. Clearing
 * starts a new generation, and the reference-based calls check their reference against it before
 * touching a flavour. The change counter moves on both clears and puts, and the listener is then
 * called with the lock released. The classic calls work on whatever scrap is current, so their
 * callers hold no reference.
 */
#include "carbon/scrap/Scrap.h"

#include "base/MacErrors.h"
#include "base/MacMemory.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

struct Flavor {
    ScrapFlavorType type;
    ScrapFlavorFlags flags;
    std::vector<UInt8> data;
};

// A reference is the scrap's generation number; the first scrap is 1, so no
// reference is ever null.
struct ScrapState {
    std::mutex lock;
    uintptr_t generation = 1;
    // Unlike generation, this also rises when a flavour is added, so adding one leaves references
    // valid.
    UInt32 changes = 0;
    std::vector<Flavor> flavors;
};

std::atomic<ScrapChangedProc> sListener{nullptr};

// Loads the pointer once, so the null test and the call use the same value. Call it without the
// scrap's lock: a listener that reads the scrap takes that lock, which is not recursive.
void TellListener() {
    if (ScrapChangedProc listener = sListener.load()) listener();
}

ScrapState& State() {
    static ScrapState state;
    return state;
}

// The number is only dressed as a pointer: references are compared, not dereferenced.
ScrapRef CurrentRef(const ScrapState& state) { return reinterpret_cast<ScrapRef>(state.generation); }

// The pointer leads into the vector, so it is good only under the lock and until a flavour is
// added or the scrap is cleared.
Flavor* FindFlavor(ScrapState& state, ScrapFlavorType type) {
    auto found = std::find_if(state.flavors.begin(), state.flavors.end(),
                              [type](const Flavor& flavor) { return flavor.type == type; });
    return found == state.flavors.end() ? nullptr : &*found;
}

// Looks the flavour up under the lock the caller holds.
OSStatus Lookup(ScrapState& state, ScrapRef scrap, ScrapFlavorType type, Flavor** flavor) {
    // A stale reference returns before flavor is set, so callers must test the status before using
    // it.
    if (scrap != CurrentRef(state)) return badScrapRefErr;
    *flavor = FindFlavor(state, type);
    return *flavor ? noErr : scrapFlavorNotFoundErr;
}

} // namespace

OSStatus GetCurrentScrap(ScrapRef* scrap) {
    if (!scrap) return paramErr;
    ScrapState& state = State();
    std::lock_guard guard(state.lock);
    *scrap = CurrentRef(state);
    return noErr;
}

OSStatus ClearCurrentScrap() {
    ScrapState& state = State();
    {
        // The inner block ends the lock before TellListener runs.
        std::lock_guard guard(state.lock);
        state.flavors.clear();
        // A reference taken at generation 1 no longer matches once this makes it 2, so a late put
        // cannot land in the new scrap.
        ++state.generation;
        ++state.changes;
    }
    TellListener();
    return noErr;
}

OSStatus PutScrapFlavor(ScrapRef scrap, ScrapFlavorType flavorType, ScrapFlavorFlags flags, Size flavorSize,
                        const void* flavorData) {
    if (flavorType == 0) return illegalScrapFlavorTypeErr;
    // Refuses unknown bits: 3, both known flags together, passes, while 4 does not.
    if (flags & ~(kScrapFlavorMaskSenderOnly | kScrapFlavorMaskTranslated)) return illegalScrapFlavorFlagsErr;
    if (flavorSize < 0 || (flavorSize > 0 && !flavorData)) return illegalScrapFlavorSizeErr;
    ScrapState& state = State();
    {
        std::lock_guard guard(state.lock);
        if (scrap != CurrentRef(state)) return badScrapRefErr;
        // The checks all come before the change, so a refused put leaves the flavours and the
        // counter alone and calls no listener.
        if (FindFlavor(state, flavorType)) return duplicateScrapFlavorErr;
        const auto* bytes = static_cast<const UInt8*>(flavorData);
        // The bytes are copied, so the caller may reuse its buffer afterwards. A null pointer with
        // size 0 makes an empty flavour.
        state.flavors.push_back({flavorType, flags, std::vector<UInt8>(bytes, bytes + flavorSize)});
        ++state.changes;
    }
    TellListener();
    return noErr;
}

OSStatus GetScrapFlavorFlags(ScrapRef scrap, ScrapFlavorType flavorType, ScrapFlavorFlags* flags) {
    if (!flags) return paramErr;
    ScrapState& state = State();
    std::lock_guard guard(state.lock);
    Flavor* flavor = nullptr;
    OSStatus status = Lookup(state, scrap, flavorType, &flavor);
    if (status == noErr) *flags = flavor->flags;
    return status;
}

OSStatus GetScrapFlavorSize(ScrapRef scrap, ScrapFlavorType flavorType, Size* byteCount) {
    if (!byteCount) return paramErr;
    ScrapState& state = State();
    std::lock_guard guard(state.lock);
    Flavor* flavor = nullptr;
    OSStatus status = Lookup(state, scrap, flavorType, &flavor);
    *byteCount = status == noErr ? Size(flavor->data.size()) : 0;
    return status;
}

OSStatus GetScrapFlavorData(ScrapRef scrap, ScrapFlavorType flavorType, Size* byteCount, void* destination) {
    if (!byteCount || *byteCount < 0 || (*byteCount > 0 && !destination)) return paramErr;
    ScrapState& state = State();
    std::lock_guard guard(state.lock);
    Flavor* flavor = nullptr;
    OSStatus status = Lookup(state, scrap, flavorType, &flavor);
    if (status != noErr) {
        *byteCount = 0;
        return status;
    }
    // Short room is no error: a 10-byte flavour with room for 4 copies 4 and reports 4.
    // GetScrapFlavorSize gives the full size beforehand.
    Size copied = std::min(*byteCount, Size(flavor->data.size()));
    // Skipped for zero bytes, as destination may then be null.
    if (copied > 0) std::memcpy(destination, flavor->data.data(), size_t(copied));
    *byteCount = copied;
    return noErr;
}

OSStatus GetScrapFlavorCount(ScrapRef scrap, UInt32* infoCount) {
    if (!infoCount) return paramErr;
    ScrapState& state = State();
    std::lock_guard guard(state.lock);
    if (scrap != CurrentRef(state)) return badScrapRefErr;
    *infoCount = UInt32(state.flavors.size());
    return noErr;
}

OSStatus GetScrapFlavorInfoList(ScrapRef scrap, UInt32* infoCount, ScrapFlavorInfo info[]) {
    if (!infoCount || (*infoCount > 0 && !info)) return paramErr;
    ScrapState& state = State();
    std::lock_guard guard(state.lock);
    if (scrap != CurrentRef(state)) return badScrapRefErr;
    // With 3 flavours and room for 2, the first 2 are filled and 2 is reported;
    // GetScrapFlavorCount tells the full number.
    UInt32 filled = std::min(*infoCount, UInt32(state.flavors.size()));
    for (UInt32 i = 0; i < filled; ++i) info[i] = {state.flavors[i].type, state.flavors[i].flags};
    *infoCount = filled;
    return noErr;
}

SInt32 ZeroScrap() { return ClearCurrentScrap(); }

SInt32 PutScrap(SInt32 length, ScrapFlavorType theType, const void* source) {
    ScrapRef scrap = nullptr;
    // The lock is released between this call and the put, so a clear by another thread in between
    // makes the put answer badScrapRefErr.
    GetCurrentScrap(&scrap);
    return PutScrapFlavor(scrap, theType, kScrapFlavorMaskNone, length, source);
}

SInt32 GetScrap(Handle destination, ScrapFlavorType theType, SInt32* offset) {
    ScrapState& state = State();
    std::lock_guard guard(state.lock);
    Flavor* flavor = FindFlavor(state, theType);
    if (!flavor) return noTypeErr;
    if (offset) *offset = 0;
    auto length = Size(flavor->data.size());
    // A null handle asks for the length alone.
    if (destination) {
        SetHandleSize(destination, length);
        if (OSErr error = MemError(); error != noErr) return error;
        // The handle is dereferenced after the resize, because resizing can move its block.
        if (length > 0) std::memcpy(*destination, flavor->data.data(), size_t(length));
    }
    return SInt32(length);
}

OSStatus LoadScrap() { return noErr; }

OSStatus UnloadScrap() { return noErr; }

UInt32 ScrapChangeCount() {
    ScrapState& state = State();
    std::lock_guard guard(state.lock);
    return state.changes;
}

// Replaces the previous listener, as there is room for one; a call already under way on another
// thread may still reach the old one.
void SetScrapChangeListener(ScrapChangedProc listener) { sListener.store(listener); }
