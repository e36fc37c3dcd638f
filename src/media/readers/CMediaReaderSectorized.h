// A continuous byte view of the 2324-byte payloads of raw 2352-byte Mode 2
// Form 2 sectors, served from a buffer of 75 sectors (one second of CD data).
#pragma once

#include "src/media/readers/CMediaReader.h"

#include <vector>

class CMediaReaderSectorized : public CMediaReader {
public:
    static constexpr long kRawSize = 2352, kPayloadSize = 2324, kPayloadOffset = 24, kBufferSectors = 75;

    explicit CMediaReaderSectorized(const TFSSpec& spec);

    TCFString GetName() override { return fSpec.GetName(); }
    Int64 GetLength() override { return Int64(SInt64(fSectorCount) * fPayloadSize); }
    SInt32 GetBlockSize() override { return fPayloadSize; }
    void SetMark(Int64 mark) override { fMark = mark.Value(); }
    Int64 GetMark() override { return Int64(fMark); }
    long Read(void* buffer, long count, Int64 offset) override;
    long ReadSome(void* buffer, long count) override { return Read(buffer, count, Int64(fMark)); }
    virtual void CheckSectorBuffer(UInt32 sector);
    virtual void RefillSectors(UInt32 sector) = 0;

protected:
    TFSSpec fSpec;
    UInt32 fSectorCount = 0;
    SInt64 fDataStart = 0;
    UInt32 fRawSize = kRawSize, fPayloadSize = kPayloadSize, fPayloadOffset = kPayloadOffset;
    SInt64 fMark = 0;
    std::vector<unsigned char> fSectors;
    UInt32 fBufferCapacity = kBufferSectors;
    UInt32 fBufferCount = 0;
    SInt32 fFirstSector = -1;
};
