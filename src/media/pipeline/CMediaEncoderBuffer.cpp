/*
 * Reading advances the offset and writing packs the unread bytes to the front, so a block can be
 * topped up before it is empty.
 */
#include "src/media/pipeline/CMediaEncoderBuffer.h"

#include "src/foundation/core/LException.h"

#include <algorithm>
#include <cstring>
#include <new>

CMediaEncoderBuffer::CMediaEncoderBuffer(MediaEncoderBufferType type, SInt32 capacity)
    : fType(type), fCapacity(capacity < 0 ? 0 : capacity) {
    // Widened before the addition, so that the largest capacity does not overflow.
    fData = new (std::nothrow) unsigned char[size_t(fCapacity) + 1]();
    if (!fData) LException::Throw('nilP');
}

CMediaEncoderBuffer::~CMediaEncoderBuffer() {
    delete[] fData;
}

SInt32 CMediaEncoderBuffer::Read(void* dst, SInt32 n) {
    SInt32 count = std::clamp(n, SInt32(0), fSize);
    if (dst && count > 0) std::memcpy(dst, fData + fOffset, size_t(count));
    fOffset += count;
    fSize -= count;
    return count;
}

SInt32 CMediaEncoderBuffer::Write(const void* src, SInt32 n) {
    // The ranges may overlap. With capacity 10, offset 4 and size 5, five bytes move and five more
    // fit.
    if (fOffset > 0 && fSize > 0) std::memmove(fData, fData + fOffset, size_t(fSize));
    fOffset = 0;
    SInt32 count = std::clamp(n, SInt32(0), fCapacity - fSize);
    if (count > 0) std::memcpy(fData + fSize, src, size_t(count));
    fSize += count;
    return count;
}
