// An audio segment of an imported DV file. In the importer's list of split
// points `bytes` is an offset into the file; in the segments handed out it is
// a length. The segments follow each other from byte 0.
#pragma once

#include "src/foundation/core/Int64.h"

struct SVideoSegment {
    Int64 bytes;
    SInt32 quantisation;
    // The sampling rate in Hz: a camcorder may record 16-bit sound at
    // 32 kHz as well as 48 kHz, so the quantisation alone does not say it.
    SInt32 samplingRate = 0;
};
