// Images made ready for fast drawing: drawn once into pixels of their own in
// the layout the screen's contexts draw from, so that each later draw only
// copies. The pixels live in a 16-byte-aligned block freed with the image.
#pragma once

#include "carbon/hiview/CoreGraphics.h"

#include <cstddef>

class TImageCache {
public:
    // A new image with the same picture, or null when the pixels or their
    // context cannot be made. The caller releases it.
    static CGImageRef PreRenderImage(CGImageRef image);
    // The data provider's release callback: info is the block to free.
    static void ReleaseImageBuffer(void* info, const void* data, size_t size);
};

namespace AUGUI {

// size zeroed bytes at a 16-byte boundary, or null. *block receives what to
// free afterwards (null on failure), which may lie before the result.
void* malloc_aligned(size_t size, void** block);

} // namespace AUGUI
