// One intra-coded MPEG-1 or MPEG-2 video picture (an elementary stream: a
// sequence header, a group of pictures, the picture and the sequence end)
// from 32-bit pixels of an offscreen world, scaled to the picture's size, as
// still pictures of video discs need them. Over libavcodec's MPEG video
// encoders.
#pragma once

#include "base/MacTypes.h"

#include <vector>

struct MPEGStillParameters {
    int version = 1;         // 1 MPEG-1, 2 MPEG-2
    int width = 352;
    int height = 240;
    bool pal = false;        // 25 frames a second, else 29.97
    long bitRate = 1856000;  // written in the sequence header
    long bufferBytes = 47104; // the video buffer the header announces
    int quantiser = 3;       // 1 (best) to 31
};

// pixels: srcHeight rows of srcWidth native 0xAARRGGBB words, rowBytes apart.
// paramErr for bad sizes; codecErr when the encoder fails.
OSErr CompressMPEGStill(const UInt32* pixels, long rowBytes, int srcWidth, int srcHeight,
                        const MPEGStillParameters& parameters, std::vector<UInt8>& out);
