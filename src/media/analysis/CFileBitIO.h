// A media file of any size read bit by bit through a 128 KiB window (plus
// 8 KiB of look-ahead), searched forwards and backwards for start codes. It
// reads through a media reader, so VOB sets and RIFF CDXA files read as their
// plain streams. The write operations exist only to complete the bit reader's
// operation set and always fail with -50.
#pragma once

#include "src/foundation/core/Int64.h"
#include "src/foundation/files/TFSSpec.h"

#include <memory>

class CMediaReader;

class CFileBitIO {
public:
    static constexpr long kWindow = 131072, kLookAhead = 8192, kBufferSize = kWindow + kLookAhead;

    explicit CFileBitIO(const TFSSpec& spec);
    CFileBitIO(const CFileBitIO&) = delete;
    CFileBitIO& operator=(const CFileBitIO&) = delete;
    virtual ~CFileBitIO();

    virtual void Refill(SInt64 position);
    virtual SInt64 GetLength() const { return fFileLength; }
    virtual SInt64 GetBytePosition() const { return fBufferStart + fBufferIndex; }
    virtual void SetBytePosition(SInt64 position);
    virtual UInt32 GetBitPosition() const { return fBitPosition; }
    virtual void SetBitPosition(unsigned long position) { fBitPosition = UInt32(position & 7); }
    virtual SInt64 Align();
    virtual UInt32 GetBit() { return GetBits(1); }
    virtual UInt32 GetBits(unsigned char n);
    virtual UInt32 NextBits(unsigned char n);
    virtual UInt8 GetByte() { return UInt8(GetBits(8)); }
    virtual UInt16 GetUInt16() { return UInt16(GetBits(16)); }
    virtual UInt32 GetUInt24() { return GetBits(24); }
    virtual UInt32 GetUInt32() { return GetBits(32); }
    virtual UInt64 GetUInt64();
    virtual float GetFloat();
    virtual double GetDouble();
    virtual unsigned long GetBytes(void* destination, unsigned long count);
    virtual void SkipBytes(long count) { fBufferIndex += SInt32(count); }
    [[noreturn]] virtual void PutBit(UInt32);
    [[noreturn]] virtual void PutBits(unsigned char, UInt32);
    [[noreturn]] virtual void PutByte(UInt8);
    [[noreturn]] virtual void PutUInt16(UInt16);
    [[noreturn]] virtual void PutUInt24(UInt32);
    [[noreturn]] virtual void PutUInt32(UInt32);
    [[noreturn]] virtual void PutUInt64(UInt64);
    [[noreturn]] virtual void PutFloat(float);
    [[noreturn]] virtual void PutDouble(double);
    [[noreturn]] virtual void PutBytes(const void*, unsigned long);
    virtual bool ScanByte(unsigned char b, SInt64 end);
    virtual bool ScanBytes(unsigned char b0, unsigned char b1, SInt64 end);
    virtual bool ScanBytes(unsigned char b0, unsigned char b1, unsigned char b2, SInt64 end);
    virtual bool Scan24(unsigned long value, SInt64 end);
    virtual bool ScanLong(unsigned long value, SInt64 end);
    virtual bool Scan24Reverse(unsigned long value, SInt64 stop);
    virtual bool ScanLongReverse(unsigned long value, SInt64 stop);
    virtual CMediaReader* GetMediaReader() const { return fMediaReader; }

private:
    // The byte at a window index; beyond the window, zero (the look-ahead
    // covers every caller, this only keeps a lying stream inside memory).
    UInt8 At(SInt64 index) const { return index >= 0 && index < kBufferSize ? fBuffer[index] : 0; }
    bool ScanForward(const unsigned char* pattern, int length, SInt64 end);
    bool ScanBackward(const unsigned char* pattern, int length, SInt64 stop);

    std::unique_ptr<unsigned char[]> fBuffer;
    UInt32 fValidBytes = 0;
    SInt32 fBufferIndex = 0;
    UInt32 fBitPosition = 0;
    SInt64 fBufferStart = 0;
    SInt64 fFileLength = 0;
    CMediaReader* fMediaReader = nullptr;
    bool fOwnsReader = true;
};
