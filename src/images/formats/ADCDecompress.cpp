/*
 * Expands a compressed chunk token by token until the output is full. Each token either copies
 * literal bytes from the input or repeats bytes already written; lengths are checked against both
 * buffers before copying.
 */
#include "src/images/formats/ADCDecompress.h"

namespace {
constexpr long kBrokenStream = 1000;
}

long ADCDecompressData(const void* source, long sourceLength, void* destination, long destinationLength) {
    const unsigned char* in = static_cast<const unsigned char*>(source);
    unsigned char* out = static_cast<unsigned char*>(destination);
    long inAt = 0;
    long outAt = 0;
    while (outAt < destinationLength) {
        if (inAt >= sourceLength) return kBrokenStream;
        const unsigned char token = in[inAt];
        if (token & 0x80) {
            // Literal run of 1 to 128 bytes: token 0x82 copies the next 3.
            const long length = (token & 0x7F) + 1;
            if (inAt + 1 + length > sourceLength || outAt + length > destinationLength) return kBrokenStream;
            for (long i = 0; i < length; ++i)
                out[outAt++] = in[inAt + 1 + i];
            inAt += 1 + length;
            continue;
        }
        long length = 0;
        long distance = 0;
        if (token & 0x40) {
            if (inAt + 3 > sourceLength) return kBrokenStream;
            // Three-byte form: lengths 4 to 67, distances up to 65535.
            length = (token & 0x3F) + 4;
            distance = (long(in[inAt + 1]) << 8) | in[inAt + 2];
            inAt += 3;
        } else {
            if (inAt + 2 > sourceLength) return kBrokenStream;
            // Two-byte form: lengths 3 to 18, distances up to 1023. Bytes 0x05 0x02 give length 4
            // and distance 0x102.
            length = (token >> 2) + 3;
            distance = ((long(token) << 8) | in[inAt + 1]) & 0x3FF;
            inAt += 2;
        }
        // Distance 0 means the byte just written, so with length 4 it is repeated four times.
        const long from = outAt - distance - 1;
        if (from < 0 || outAt + length > destinationLength) return kBrokenStream;
        // One byte at a time: a match may overlap the bytes it produces.
        for (long i = 0; i < length; ++i)
            out[outAt++] = out[from + i];
    }
    return 0;
}
