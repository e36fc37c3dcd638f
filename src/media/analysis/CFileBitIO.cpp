/*
 * Keeps a part of a media file in memory and serves bits, numbers and pattern searches from it.
 * The place is a window start, a byte index into the buffer and a bit offset from 0 to 7, counted
 * from a byte's highest bit. The reads move the index but do not load, so a caller has to call
 * Refill with the byte position before the look-ahead runs out; the scans refill for themselves.
 */
#include "src/media/analysis/CFileBitIO.h"

#include "base/MacErrors.h"
#include "src/foundation/core/LException.h"
#include "src/media/readers/CMediaReader.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

CFileBitIO::CFileBitIO(const TFSSpec& spec) {
    // The local pointer holds the reader until the last line, since a throw on the way would not
    // run this class's destructor.
    std::unique_ptr<CMediaReader> reader(CMediaReader::CreateMediaReader(spec, false));
    reader->Open();
    fFileLength = reader->GetLength().Value();
    fBuffer.reset(new (std::nothrow) unsigned char[kBufferSize]());
    if (!fBuffer) LException::Throw('nilP');
    const long count = long(std::min<SInt64>(fFileLength, kBufferSize));
    if (count > 0) reader->Read(fBuffer.get(), count, Int64(0));
    fValidBytes = UInt32(count);
    fMediaReader = reader.release();
}

CFileBitIO::~CFileBitIO() {
    if (fOwnsReader) {
        try {
            fMediaReader->Close();
        } catch (...) {
        }
        delete fMediaReader;
    }
}

// Loads the window that holds a position, clamped to the file, and sets the index to it. Windows
// start at multiples of 131072: position 200000 loads from 131072 and gives index 68928. A
// position in the look-ahead counts as outside, so the window moves on.
void CFileBitIO::Refill(SInt64 position) {
    position = std::clamp<SInt64>(position, 0, fFileLength);
    if (position >= fBufferStart && position < fBufferStart + kWindow) {
        fBufferIndex = SInt32(position - fBufferStart);
        return;
    }
    const SInt64 start = position / kWindow * kWindow;
    const long count = long(std::min<SInt64>(fFileLength - start, kBufferSize));
    fBufferStart = start;
    fValidBytes = 0;
    // Clearing first makes bytes past the end of the file read as zero, not as leftovers of the
    // earlier window.
    std::memset(fBuffer.get(), 0, kBufferSize);
    if (count > 0) fMediaReader->Read(fBuffer.get(), count, Int64(start));
    fValidBytes = UInt32(std::max(count, 0L));
    fBufferIndex = SInt32(position - fBufferStart);
}

void CFileBitIO::SetBytePosition(SInt64 position) {
    fBitPosition = 0;
    Refill(position);
}

SInt64 CFileBitIO::Align() {
    if (fBitPosition != 0) {
        fBitPosition = 0;
        ++fBufferIndex;
    }
    return GetBytePosition();
}

// Looks at up to 32 bits without moving. It takes five bytes because 32 bits from offset 7 reach
// into the fifth; at offset 3 over the byte 0xA5, five bits give 5. Zero returns early, as a shift
// by 64 is undefined.
UInt32 CFileBitIO::NextBits(unsigned char n) {
    if (n == 0) return 0;
    n = std::min<unsigned char>(n, 32);
    UInt64 bits = 0;
    for (int i = 0; i < 5; ++i) bits = (bits << 8) | At(SInt64(fBufferIndex) + i);
    bits <<= 24; // 64 bits with the five bytes at the top
    return UInt32((bits << fBitPosition) >> (64 - n));
}

UInt32 CFileBitIO::GetBits(unsigned char n) {
    const UInt32 value = NextBits(n);
    const UInt32 bits = fBitPosition + std::min<unsigned char>(n, 32);
    fBufferIndex += SInt32(bits / 8);
    fBitPosition = bits % 8;
    return value;
}

UInt64 CFileBitIO::GetUInt64() {
    // A statement of its own, because the order of two reads within one expression is not fixed.
    const UInt64 high = GetUInt32();
    return (high << 32) | GetUInt32();
}

float CFileBitIO::GetFloat() { return std::bit_cast<float>(GetUInt32()); }

double CFileBitIO::GetDouble() { return std::bit_cast<double>(GetUInt64()); }

unsigned long CFileBitIO::GetBytes(void* destination, unsigned long count) {
    auto* out = static_cast<unsigned char*>(destination);
    for (unsigned long i = 0; i < count; ++i) out[i] = GetByte();
    return count;
}

void CFileBitIO::PutBit(UInt32) { LException::Throw(paramErr); }
void CFileBitIO::PutBits(unsigned char, UInt32) { LException::Throw(paramErr); }
void CFileBitIO::PutByte(UInt8) { LException::Throw(paramErr); }
void CFileBitIO::PutUInt16(UInt16) { LException::Throw(paramErr); }
void CFileBitIO::PutUInt24(UInt32) { LException::Throw(paramErr); }
void CFileBitIO::PutUInt32(UInt32) { LException::Throw(paramErr); }
void CFileBitIO::PutUInt64(UInt64) { LException::Throw(paramErr); }
void CFileBitIO::PutFloat(float) { LException::Throw(paramErr); }
void CFileBitIO::PutDouble(double) { LException::Throw(paramErr); }
void CFileBitIO::PutBytes(const void*, unsigned long) { LException::Throw(paramErr); }

// Looks for a match that starts before end, from the current byte on. A match leaves the position
// on its first byte, so a caller must step past it to find the next one.
bool CFileBitIO::ScanForward(const unsigned char* pattern, int length, SInt64 end) {
    end = std::min(end, fFileLength - length);
    fBitPosition = 0;
    SInt64 position = GetBytePosition();
    while (position < end) {
        Refill(position);
        // Stopping short by the pattern's length keeps memcmp within the bytes read. The starts
        // left over are tried after the next refill, so a pattern across two windows is still
        // found.
        const SInt64 limit = std::min<SInt64>(fBufferStart + fValidBytes - length, end);
        SInt64 p = position;
        for (; p < limit; ++p) {
            const unsigned char* at = fBuffer.get() + (p - fBufferStart);
            if (at[0] == pattern[0] && std::memcmp(at, pattern, size_t(length)) == 0) {
                Refill(p);
                return true;
            }
        }
        if (p <= position) break; // an empty window: nothing more to read
        position = p;
    }
    Refill(std::max(position, end));
    return false;
}

// Tries each start from the current byte down to stop, stop included, and goes to stop when none
// matches.
bool CFileBitIO::ScanBackward(const unsigned char* pattern, int length, SInt64 stop) {
    stop = std::max<SInt64>(stop, 0);
    fBitPosition = 0;
    Refill(GetBytePosition());
    SInt64 position = GetBytePosition();
    while (position >= stop) {
        const SInt64 low = std::max(fBufferStart, stop);
        for (SInt64 p = position; p >= low; --p) {
            bool match = true;
            for (int i = 0; i < length && match; ++i) match = At(p - fBufferStart + i) == pattern[i];
            if (match) {
                Refill(p);
                return true;
            }
        }
        if (low <= stop || fBufferStart == 0) break;
        // Steps to the last byte of the window before, as from 131072 to 131071; a pattern that
        // starts there runs on into that window's look-ahead.
        position = fBufferStart - 1;
        Refill(position);
        position = GetBytePosition();
    }
    Refill(stop);
    return false;
}

bool CFileBitIO::ScanByte(unsigned char b, SInt64 end) {
    const unsigned char pattern[] = {b};
    return ScanForward(pattern, 1, end);
}

bool CFileBitIO::ScanBytes(unsigned char b0, unsigned char b1, SInt64 end) {
    const unsigned char pattern[] = {b0, b1};
    return ScanForward(pattern, 2, end);
}

bool CFileBitIO::ScanBytes(unsigned char b0, unsigned char b1, unsigned char b2, SInt64 end) {
    const unsigned char pattern[] = {b0, b1, b2};
    return ScanForward(pattern, 3, end);
}

bool CFileBitIO::Scan24(unsigned long value, SInt64 end) {
    const unsigned char pattern[] = {UInt8(value >> 16), UInt8(value >> 8), UInt8(value)};
    return ScanForward(pattern, 3, end);
}

bool CFileBitIO::ScanLong(unsigned long value, SInt64 end) {
    const unsigned char pattern[] = {UInt8(value >> 24), UInt8(value >> 16), UInt8(value >> 8), UInt8(value)};
    return ScanForward(pattern, 4, end);
}

bool CFileBitIO::Scan24Reverse(unsigned long value, SInt64 stop) {
    const unsigned char pattern[] = {UInt8(value >> 16), UInt8(value >> 8), UInt8(value)};
    return ScanBackward(pattern, 3, stop);
}

bool CFileBitIO::ScanLongReverse(unsigned long value, SInt64 stop) {
    const unsigned char pattern[] = {UInt8(value >> 24), UInt8(value >> 16), UInt8(value >> 8), UInt8(value)};
    return ScanBackward(pattern, 4, stop);
}
