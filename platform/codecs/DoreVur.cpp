/*
 * Binds the MPEG encoder library's three entry points and drives a run through them.
 * DoreVurWrapperInit stores the pointers, the CallVemo functions call through them, and RunVemo
 * puts the calls in order and merges their results. Binding must come before a run, or its calls
 * answer -1.
 */
#include "codecs/DoreVur.h"

#include "codecs/CodecBundles.h"

#include <atomic>
#include <cstdlib>

namespace {

constexpr const char* kLibraryName = "dorevur.bundle";

std::atomic<VemoEntryProc> sInitialize{nullptr};
std::atomic<VemoEntryProc> sDoWork{nullptr};
std::atomic<VemoEntryProc> sFinalize{nullptr};

VemoEntryProc Entry(void* library, const char* name) {
    return reinterpret_cast<VemoEntryProc>(CodecBundles::Symbol(library, name));
}

long Call(const std::atomic<VemoEntryProc>& entry, VemoParams* block) {
    VemoEntryProc proc = entry.load();
    return proc ? proc(block) : -1;
}

} // namespace

OSStatus DoreVurWrapperInit() {
    if (DoreVurIsBound()) return 0;
    void* library = CodecBundles::Load(kLibraryName);
    if (!library) return 0;
    VemoEntryProc initialize = Entry(library, "Vemo_Initialize");
    VemoEntryProc finalize = Entry(library, "Vemo_Finalize");
    VemoEntryProc doWork = Entry(library, "Vemo_DoWork");
    // All three or none: a partly matching library stays unbound.
    if (!initialize || !finalize || !doWork) return 0;
    sFinalize.store(finalize);
    sDoWork.store(doWork);
    // Stored last because DoreVurIsBound tests this pointer: a thread that sees it set finds the
    // other two set as well.
    sInitialize.store(initialize);
    return 0;
}

bool DoreVurIsBound() {
    return sInitialize.load() != nullptr;
}

long CallVemo_Initialize(VemoParams* block) {
    block->SetWord(VemoParams::kPrivate, 0);
    block->state = nullptr;
    block->alloc = VemoMemAlloc;
    block->free = VemoMemFree;
    return Call(sInitialize, block);
}

long CallVemo_DoWork(VemoParams* block) {
    return Call(sDoWork, block);
}

long CallVemo_Finalize(VemoParams* block) {
    return Call(sFinalize, block);
}

void* VemoMemAlloc(void*, long size, long) {
    // The context and flags are ignored; a size of zero or less gives null.
    return size > 0 ? std::malloc(size_t(size)) : nullptr;
}

void VemoMemFree(void*, void* block) {
    if (block) std::free(block);
}

long RunVemo(VemoParams* block) {
    long result = CallVemo_Initialize(block);
    if (result == 0) {
        result = CallVemo_DoWork(block);
        // Only audio encoding counts a positive answer as a failure.
        if (result > 0 && block->GetWord(VemoParams::kMode) != VemoParams::kAudioEncoding) result = 0;
    }
    long finalized = CallVemo_Finalize(block);
    // An earlier nonzero result wins over the finalisation's, of which only a negative one counts
    // as an error.
    return result != 0 ? result : (finalized > 0 ? 0 : finalized);
}
