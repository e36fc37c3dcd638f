// One segment of a segmented file: its file object (owned by the series) and
// its length as last read.
#pragma once

#include "src/foundation/core/Int64.h"

class CBigFile;

struct tChunk {
    CBigFile* file = nullptr;
    Int64 length = 0;
};
