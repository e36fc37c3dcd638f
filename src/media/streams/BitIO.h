// Big-endian bit fields in a block of memory the caller owns. Every MPEG
// structure parsed or built in memory goes through it.
//
// Positions are not limited to the block: reads beyond its end give zero bits
// and writes beyond it are dropped, so a parser fed a short or lying stream
// reads nonsense values instead of foreign memory.
#pragma once

#include <cstdint>

// Keeps a cursor, a byte index plus a bit offset within that byte, over a borrowed block that the
// destructor does not free. The fixed-width readers and writers declared here funnel into GetBits
// and PutBits, so parsing code moves one shared cursor as it goes. Callers peek with NextBits to
// choose a branch, then consume with SkipBits or a getter.
class BitIO {
public:
    BitIO(unsigned char* buffer, unsigned long size);
    virtual ~BitIO() = default;

    virtual void Specify(unsigned char* buffer, unsigned long size);
    virtual unsigned char* GetBuffer() const { return fBuffer; }
    virtual unsigned long GetBufferSize() const { return fBufferSize; }
    virtual unsigned long GetBytePosition() const { return fBytePosition; }
    virtual void SetBytePosition(unsigned long position);
    virtual unsigned long GetBitPosition() const { return fBitPosition; }
    // The mask keeps the offset within 0 to 7 and carries nothing into the byte position: 9
    // becomes 1 in the same byte.
    virtual void SetBitPosition(unsigned long position) { fBitPosition = position & 7; }
    virtual void Align(unsigned char clear);
    virtual void AlignToBytes(unsigned long unit, unsigned char clear);
    virtual void ClearBits(unsigned char n) { PutBits(n, 0); }
    virtual void ClearByte() { PutByte(0); }
    virtual void ClearBytes(unsigned long n);

    virtual unsigned long GetBit() { return GetBits(1); }
    virtual unsigned long GetBits(unsigned char n);
    virtual unsigned long NextBits(unsigned char n);
    virtual unsigned char GetByte() { return static_cast<unsigned char>(GetBits(8)); }
    virtual unsigned short GetUInt16() { return static_cast<unsigned short>(GetBits(16)); }
    virtual unsigned long GetUInt24() { return GetBits(24); }
    virtual unsigned long GetUInt32() { return GetBits(32); }
    virtual unsigned long long GetUInt64();
    virtual float GetFloat();
    virtual double GetDouble();
    virtual unsigned long GetBytes(void* destination, unsigned long n);
    virtual void SkipBits(unsigned char n);
    // The bit offset stays as it is, and the byte position may pass the end of the block.
    virtual void SkipByte() { fBytePosition += 1; }
    // A negative n steps back, because the unsigned sum wraps in the 32-bit field: 10 with n = -2
    // gives 8.
    virtual void SkipBytes(long n) { fBytePosition += static_cast<unsigned long>(n); }

    virtual void PutBit(unsigned long v) { PutBits(1, v); }
    virtual void PutBits(unsigned char n, unsigned long v);
    virtual void PutByte(unsigned char v) { PutBits(8, v); }
    virtual void PutUInt16(unsigned short v) { PutBits(16, v); }
    virtual void PutUInt24(unsigned long v) { PutBits(24, v); }
    virtual void PutUInt32(unsigned long v) { PutBits(32, v); }
    virtual void PutUInt64(unsigned long long v);
    virtual void PutFloat(float v);
    virtual void PutDouble(double v);
    virtual void PutBytes(const void* source, unsigned long n);

    virtual bool ScanByte(unsigned char b, long end);
    virtual bool ScanBytes(unsigned char b0, unsigned char b1, long end);
    virtual bool ScanBytes(unsigned char b0, unsigned char b1, unsigned char b2, long end);
    virtual bool Scan24(unsigned long value, long end);
    virtual bool ScanLong(unsigned long value, long end);
    virtual bool Scan24Reverse(unsigned long value, long stop);
    virtual bool ScanLongReverse(unsigned long value, long stop);

private:
    // Yields 0 for an index at or past the size, so a cursor that has run off the end, or wrapped
    // below 0, touches no memory.
    unsigned char ByteAt(unsigned long index) const { return index < fBufferSize ? fBuffer[index] : 0; }
    // Uses the same limit as ByteAt; a value for an index outside the block is dropped without a
    // signal to the caller.
    void SetByteAt(unsigned long index, unsigned char value) {
        if (index < fBufferSize) fBuffer[index] = value;
    }
    bool MatchesAt(unsigned long index, const unsigned char* pattern, int length) const;
    bool ScanForward(const unsigned char* pattern, int length, long end);
    bool ScanBackward(const unsigned char* pattern, int length, long stop);

    unsigned char* fBuffer;
    std::uint32_t fBufferSize;
    std::uint32_t fBytePosition;
    std::uint32_t fBitPosition;
};
