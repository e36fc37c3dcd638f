// Pictures between the platform's picture worlds. So far only the bitmap data
// buffers that images are made over: zero-filled blocks that the image's data
// provider frees when the last image over them goes.
#pragma once

#include "carbon/hiview/CoreGraphics.h"

#include <cstddef>

class UGrafUtils {
public:
    // A zero-filled block of size bytes; throws 'nilP' when there is no memory.
    static void* AllocateBitmapDataBuffer(std::size_t size);
    // Frees a block of AllocateBitmapDataBuffer; nothing for null.
    static void ReleaseBitmapDataBuffer(void* buffer);
    // The release callback for data providers over such a block.
    static CGDataProviderReleaseDataCallback GetReleaseDataProc();
};
