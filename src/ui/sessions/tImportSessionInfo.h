// What the ISO dialog asks of the import-session dialog, and what it gets
// back: the session chosen on the disc in the current recorder and how its
// tree is to be taken in.
#pragma once

#include "base/MacTypes.h"

struct tImportSessionInfo {
    enum Mode : SInt16 { kNoChoice = 0, kImportAsTree = 1, kImportIntoFolder = 2 };

    // The first block of the chosen session.
    UInt32 start;
    // From 1; 0 while nothing was chosen.
    SInt16 session;
    SInt16 mode;
    // The chosen session's volume name.
    Str31 name;
    // Read the volume names of Joliet descriptors where a session has one.
    UInt8 joliet;
};

// The bytes a caller clears before filling in a request.
constexpr size_t kImportSessionInfoClearedBytes = 42;
static_assert(sizeof(tImportSessionInfo) >= kImportSessionInfoClearedBytes);
