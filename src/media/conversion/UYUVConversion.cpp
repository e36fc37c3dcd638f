/*
 * Splits packed pictures into three planes written one after the other: luma, Cb, Cr.
 * ConvertPicture describes each component as a Plane, a set of offsets and steps into the same
 * source, and ConvertPlane walks it, using a fast loop for interior samples and a checked path for
 * borders. Filtering reads only the source and writes only the destination, so smoothed values
 * never feed into their neighbours. The static strengths and the routine selector are read at each
 * conversion without any locking, so they should be set beforehand.
 */
#include "src/media/conversion/UYUVConversion.h"

#include "base/MacErrors.h"
#include "src/foundation/core/LException.h"

// By default a filtered luma sample keeps 15/16 of its weight and a chroma sample 7/8.
int UYUVConversion::kYNoiseBits = 4;
int UYUVConversion::kUVNoiseBits = 3;
int UYUVConversion::sYUVRoutineSelector = 1;

namespace {

// One component inside the packed source, all offsets in bytes. rowStep leads to the next row of
// the output plane, neighbourRow to the adjacent source line; the two differ for chroma, which
// uses every second line.
struct Plane {
    const UInt8* source;
    long columns, rows;
    long first, sampleStep, rowStep, neighbourRow;
    int strength;
    bool isSigned;
};

SInt32 SampleAt(const Plane& p, long row, long column) {
    const UInt8 byte = p.source[p.first + row * p.rowStep + column * p.sampleStep];
    return p.isSigned ? SInt32(SInt8(byte)) : SInt32(byte);
}

SInt32 Blend(SInt32 v, SInt32 left, SInt32 right, SInt32 above, SInt32 below, int s) {
    const SInt32 mean = (left + right + above + below + 2) >> 2;
    // With s = 3, v = 100 and a mean of 108 this is (800 + 8) >> 3 = 101. A strength of 0 would
    // yield the bare mean, so callers must leave unfiltered samples out.
    return ((v << s) + mean - v) >> s;
}

// The neighbour one step away, or the sample itself outside the plane.
SInt32 Neighbour(const Plane& p, long row, long column, long dRow, long dColumn, SInt32 self) {
    const long r = row + dRow, c = column + dColumn;
    // The limits are those of the plane, not of the source: the last chroma row counts as having
    // no neighbour below, even where the source has one more line.
    if (r < 0 || r >= p.rows || c < 0 || c >= p.columns) return self;
    // Vertical neighbours are one neighbour-row offset away in the source.
    const UInt8 byte = p.source[p.first + row * p.rowStep + c * p.sampleStep + dRow * p.neighbourRow];
    return p.isSigned ? SInt32(SInt8(byte)) : SInt32(byte);
}

template <typename T> void Store(T* out, long index, SInt32 value, bool isSigned) {
    // Signed chroma from -128 to 127 becomes 0 to 255, so both source kinds give the same unsigned
    // planes.
    if (isSigned) value += 128;
    out[index] = T(sizeof(T) == 1 ? UInt8(value) : UInt16(value & 0xFFFF));
}

template <bool kSigned> SInt32 ValueOf(UInt8 byte) {
    return kSigned ? SInt32(SInt8(byte)) : SInt32(byte);
}

// One sample with every neighbour checked against the plane's borders.
template <typename T> void ConvertSample(const Plane& p, T* out, long row, long column, bool edgeCopy) {
    const SInt32 v = SampleAt(p, row, column);
    const bool edge = row == 0 || row == p.rows - 1 || column == 0 || column == p.columns - 1;
    SInt32 result = v;
    // Strength 0 and, with edgeCopy, the plane's outermost samples pass through unchanged.
    if (p.strength >= 1 && !(edge && edgeCopy))
        result = Blend(v, Neighbour(p, row, column, 0, -1, v), Neighbour(p, row, column, 0, 1, v),
                       Neighbour(p, row, column, -1, 0, v), Neighbour(p, row, column, 1, 0, v), p.strength);
    Store(out, row * p.columns + column, result, p.isSigned);
}

// The samples between a row's first and last, whose four neighbours all lie
// inside the plane: the bulk of a picture, read without the border checks.
template <typename T, bool kSigned> void BlendInterior(const Plane& p, T* out, long row) {
    const UInt8* at = p.source + p.first + row * p.rowStep;
    const long step = p.sampleStep, below = p.neighbourRow;
    T* stored = out + row * p.columns;
    // Needs a row that is neither first nor last, since it reads the lines above and below
    // unchecked; ConvertPlane sees to that.
    for (long column = 1; column + 1 < p.columns; ++column) {
        const UInt8* s = at + column * step;
        const SInt32 v = ValueOf<kSigned>(s[0]);
        const SInt32 result = Blend(v, ValueOf<kSigned>(s[-step]), ValueOf<kSigned>(s[step]),
                                    ValueOf<kSigned>(s[-below]), ValueOf<kSigned>(s[below]), p.strength);
        Store(stored, column, result, kSigned);
    }
}

template <typename T> void ConvertPlane(const Plane& p, T* out, bool edgeCopy) {
    for (long row = 0; row < p.rows; ++row) {
        // Rows that are unfiltered, at the top or bottom, or too narrow to have an interior take
        // the checked path throughout.
        if (p.strength < 1 || row == 0 || row == p.rows - 1 || p.columns < 3) {
            for (long column = 0; column < p.columns; ++column)
                ConvertSample(p, out, row, column, edgeCopy);
            continue;
        }
        ConvertSample(p, out, row, 0, edgeCopy);
        if (p.isSigned)
            BlendInterior<T, true>(p, out, row);
        else
            BlendInterior<T, false>(p, out, row);
        ConvertSample(p, out, row, p.columns - 1, edgeCopy);
    }
}

template <typename T>
void ConvertPicture(const UInt8* source, T* destination, long w, long h, bool uyvy, bool filter, bool edgeCopy) {
    const int luma = filter ? UYUVConversion::kYNoiseBits : 0, chroma = filter ? UYUVConversion::kUVNoiseBits : 0;
    const Plane y = {source, w, h, uyvy ? 1 : 0, 2, 2 * w, 2 * w, luma, false};
    // For a width of 720 in UYVY, Cb starts at byte 0 and recurs every 4 bytes; its rows are 2880
    // bytes apart, but its vertical neighbours only 1440. The odd lines therefore add to the
    // smoothing although they get no chroma row of their own.
    const Plane cb = {source, w / 2, h / 2, uyvy ? 0 : 1, 4, 4 * w, 2 * w, chroma, !uyvy};
    const Plane cr = {source, w / 2, h / 2, uyvy ? 2 : 3, 4, 4 * w, 2 * w, chroma, !uyvy};
    ConvertPlane(y, destination, edgeCopy);
    ConvertPlane(cb, destination + w * h, edgeCopy);
    // For 720 by 480 the chroma planes start at samples 345600 and 432000. The quarter matches the
    // size of the Cb plane when width and height are even.
    ConvertPlane(cr, destination + w * h + (w * h) / 4, edgeCopy);
}

} // namespace

void UYUVConversion::InitYUVFilter(int luma, int chroma) {
    // One value out of range rejects both, so the pair never changes by half.
    if (luma < 0 || luma > 5 || chroma < 0 || chroma > 5) return;
    kYNoiseBits = luma;
    kUVNoiseBits = chroma;
}

void UYUVConversion::ConvertYUV(long sourceKind, long destinationKind, const UInt8* source, void* destination,
                                long width, long height, long, bool filter) {
    if (sourceKind != kUYVY && sourceKind != kYUYV) LException::Throw(paramErr);
    if (sYUVRoutineSelector != 0 && sYUVRoutineSelector != 1) LException::Throw(paramErr);
    const bool uyvy = sourceKind == kUYVY, edgeCopy = sYUVRoutineSelector == 1;
    if (destinationKind == kPlanar8)
        ConvertPicture(source, static_cast<UInt8*>(destination), width, height, uyvy, filter, edgeCopy);
    else if (destinationKind == kPlanar16)
        ConvertPicture(source, static_cast<UInt16*>(destination), width, height, uyvy, filter, edgeCopy);
}

void UYUVConversion::Copy8BitsTo16Bits(const UInt8* source, UInt16* destination, long count) {
    for (long i = 0; i < count; ++i) destination[i] = source[i];
}
