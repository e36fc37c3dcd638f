/*
 * Picks the nearest source sample for each destination sample, so values are never mixed; they are
 * widened when the destination holds 16 bits. The exported scaling functions only fix the sample
 * type of two templates, of which the area one runs the row one for each destination line. Planes
 * are packed, each line directly after the one before. Filling the borders is a separate step that
 * works in place.
 */
#include "src/media/conversion/MediaScaling.h"

#include "base/MacErrors.h"
#include "src/foundation/core/LException.h"

#include <cstring>

namespace {

template <class Sample>
void ScaleBlock(const UInt8* source, Sample* destination, long sourceCount, long count) {
    if (sourceCount == count) {
        for (long x = 0; x < count; ++x)
            destination[x] = source[x];
        return;
    }
    const double step = double(sourceCount) / double(count);
    double position = 0;
    for (long x = 0; x < count; ++x, position += step) {
        // Stretching 4 samples to 8 gives a step of 0.5 and the indexes 0, 1, 1, 2, 2, 3, 3, 4;
        // the limit turns the last into 3.
        long from = long(0.5 + position);
        if (from >= sourceCount) from = sourceCount - 1;
        destination[x] = source[from];
    }
}

template <class Sample>
void ScaleArea(const UInt8* source, Sample* destination, long sourceWidth, long sourceHeight, long width,
               long height) {
    if (width <= 0 || height <= 0 || sourceWidth <= 0 || sourceHeight <= 0) return;
    const double step = double(sourceHeight) / double(height);
    const UInt8* row = source;
    for (long i = 0; i < height; ++i) {
        ScaleBlock(row, destination, sourceWidth, width);
        destination += width;
        if (sourceHeight == height) {
            row += sourceWidth;
        } else {
            // Multiplied out for each line, so rounding errors do not add up. The limit also keeps
            // the pointer inside the source after the last line.
            long next = long(0.5 + double(i + 1) * step);
            if (next >= sourceHeight) next = sourceHeight - 1;
            row = source + next * sourceWidth;
        }
    }
}

} // namespace

void ScaleBlock8(const UInt8* source, UInt8* destination, long sourceCount, long count) {
    ScaleBlock(source, destination, sourceCount, count);
}

void ScaleBlock16(const UInt8* source, UInt16* destination, long sourceCount, long count) {
    ScaleBlock(source, destination, sourceCount, count);
}

void ScaleArea8(const UInt8* source, UInt8* destination, long sourceWidth, long sourceHeight, long width,
                long height) {
    ScaleArea(source, destination, sourceWidth, sourceHeight, width, height);
}

void ScaleArea16(const UInt8* source, UInt16* destination, long sourceWidth, long sourceHeight, long width,
                 long height) {
    ScaleArea(source, destination, sourceWidth, sourceHeight, width, height);
}

void ClearBorderLines(void* plane, long width, long activeLines, long lines, UInt8 fill, long bytesPerSample) {
    if (bytesPerSample != 1 && bytesPerSample != 2) LException::Throw(paramErr);
    const long borderLines = (lines - activeLines) / 2;
    if (borderLines <= 0) return;
    const long samples = width * borderLines;
    const long afterActive = samples + width * activeLines;
    if (bytesPerSample == 1) {
        auto* p = static_cast<UInt8*>(plane);
        std::memset(p, fill, size_t(samples));
        std::memset(p + afterActive, fill, size_t(samples));
    } else {
        auto* p = static_cast<UInt16*>(plane);
        // memset would put fill into both bytes of a sample, making 16 into 0x1010.
        for (long i = 0; i < samples; ++i)
            p[i] = p[afterActive + i] = fill;
    }
}
