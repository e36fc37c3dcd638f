/*
 * Opens a file's data fork for reading, measures it and compares the length with the minimum.
 */
#include "src/framework/navigation/CMinFileSizeFilter.h"

#include "src/foundation/files/TFSSpec.h"

#include <cstdint>

namespace {

// The data fork's length, -1 when it cannot be opened or measured.
SInt64 DataForkSize(const TFSSpec& spec) {
    FSRef ref;
    if (!spec.GetFSRef(ref)) return -1;
    HFSUniStr255 forkName;
    FSGetDataForkName(&forkName);
    FSIORefNum fork = 0;
    if (FSOpenFork(&ref, forkName.length, forkName.unicode, fsRdPerm, &fork) != noErr) return -1;
    SInt64 size = -1;
    if (FSGetForkSize(fork, &size) != noErr) size = -1;
    FSCloseFork(fork);
    return size;
}

} // namespace

bool CMinFileSizeFilter::FileAccepted(const TFSSpec& spec, const FInfo&) {
    SInt64 size = DataForkSize(spec);
    // The first test matters for a negative minimum: with -5, the failure value -1 would otherwise
    // pass.
    return size >= 0 && size >= SInt64(std::int32_t(fMinSize));
}
