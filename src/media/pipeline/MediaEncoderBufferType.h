// What a pipeline buffer holds; every buffer and every queue pair carries one.
#pragma once

#include "base/MacTypes.h"

using MediaEncoderBufferType = SInt32;

enum : MediaEncoderBufferType {
    kMediaBufferEndOfData = 1,
    kMediaBufferYUV422 = 2,
    kMediaBufferUYVY = 3,
    kMediaBufferYUYV = 4,
    kMediaBufferYUV420 = 5,
    kMediaBufferYUV420Wide = 6,
    kMediaBufferPCM = 7,
    kMediaBufferMPEGVideo = 8,
    kMediaBufferAudio = 9,
    kMediaBufferMultiplexed = 10,
    kMediaBufferAC3 = 11,
    // 32-bit pixels of a movie's picture, rows packed.
    kMediaBufferRGB32 = 12,
};
