// Packed 4:2:2 pictures (UYVY with unsigned chroma, YUYV with signed chroma)
// made planar 4:2:0 with 8-bit or 16-bit samples: the luma plane, the chroma
// of the even lines, each plane optionally smoothed by blending every sample
// with the rounded mean of its four neighbours (strength s weighs the sample
// (2^s − 1) / 2^s). The strengths are program-wide settings made at start-up.
#pragma once

#include "base/MacTypes.h"

class UYUVConversion {
public:
    // Buffer kinds of the conversion pipeline.
    enum : long { kUYVY = 3, kYUYV = 4, kPlanar8 = 5, kPlanar16 = 6 };

    static int kYNoiseBits;
    static int kUVNoiseBits;
    // 1: borders copied unfiltered; 0: borders filtered with the sample
    // standing in for its missing neighbours.
    static int sYUVRoutineSelector;

    // Both values 0 to 5, else nothing changes.
    static void InitYUVFilter(int luma, int chroma);
    // -50 for another source kind or routine selector; another destination
    // kind does nothing. Rows are packed: rowBytes is not used.
    static void ConvertYUV(long sourceKind, long destinationKind, const UInt8* source, void* destination, long width,
                           long height, long rowBytes, bool filter);
    static void Copy8BitsTo16Bits(const UInt8* source, UInt16* destination, long count);
};
