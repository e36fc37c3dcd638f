// Data decompressor components ('dcom'): the movie atom's compressed form.
// 'zlib' is the one there is.
#pragma once

#include "base/MacTypes.h"
#include "quicktime/Components.h"

inline constexpr OSType DataCodecDecompressorComponentType = 'dcom';
enum : OSErr { codecErr = -8960 };

// Decompresses srcSize bytes into dst, which holds dstBufferSize bytes: the
// output must fill it exactly. codecErr for damaged data or output of
// another length; badComponentInstance for an instance that is not a
// decompressor.
OSErr DataCodecDecompress(ComponentInstance dc, void* srcData, UInt32 srcSize, void* dstData, UInt32 dstBufferSize);
