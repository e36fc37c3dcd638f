/*
 * Unpacks zlib data into a buffer whose size must equal the unpacked length.
 */
#include "quicktime/DataCodec.h"

#include "base/MacErrors.h"
#include "quicktime/MovieExportInstance.h"

#include <zlib.h>

OSErr DataCodecDecompress(ComponentInstance dc, void* srcData, UInt32 srcSize, void* dstData, UInt32 dstBufferSize) {
    if (!dc || dc->description.componentType != DataCodecDecompressorComponentType ||
        dc->description.componentSubType != 'zlib')
        return badComponentInstance;
    if (!srcData || !dstData) return paramErr;
    // Passes the capacity in and receives the length written; short output still returns Z_OK,
    // hence the comparison.
    uLongf produced = dstBufferSize;
    if (uncompress(static_cast<Bytef*>(dstData), &produced, static_cast<const Bytef*>(srcData), srcSize) != Z_OK ||
        produced != dstBufferSize)
        return codecErr;
    return noErr;
}
