/*
 * Reads and writes at one shared position inside a byte vector, growing it when a write runs past
 * the end.
 */
#include "src/media/analysis/CMemoryStream.h"

#include "base/MacErrors.h"
#include "src/foundation/core/LException.h"

#include <algorithm>
#include <cstring>

void CMemoryStream::Seek(SInt64 offset, ESeekMode mode) {
    const SInt64 from = mode == kFromStart ? 0 : mode == kFromCurrent ? SInt64(fPosition) : SInt64(fBlock.size());
    const SInt64 to = from + offset;
    // The end itself is allowed but no place beyond it, which keeps the subtraction in ReadBlock
    // from wrapping.
    if (to < 0 || to > SInt64(fBlock.size())) LException::Throw(paramErr);
    fPosition = size_t(to);
}

void CMemoryStream::ReadBlock(void* buffer, SInt64 count) {
    if (count < 0) LException::Throw(paramErr);
    // Checked before copying, so a short read moves nothing.
    if (SInt64(fBlock.size() - fPosition) < count) LException::Throw(eofErr);
    if (count) std::memcpy(buffer, fBlock.data() + fPosition, size_t(count));
    fPosition += size_t(count);
}

void CMemoryStream::WriteBlock(const void* buffer, SInt64 count) {
    if (count < 0) LException::Throw(paramErr);
    if (fPosition + size_t(count) > fBlock.size()) fBlock.resize(fPosition + size_t(count));
    if (count) std::memcpy(fBlock.data() + fPosition, buffer, size_t(count));
    fPosition += size_t(count);
}
