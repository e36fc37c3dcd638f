// A DVD VOB delivered in presentation order: for sequential use the reader
// follows the navigation packs VOBU by VOBU, passing over the other angles of
// interleaved blocks, and tells the movie asset where each new cell begins.
// A seek anywhere but the current position or 0 ends that mode for good.
#pragma once

#include "src/media/readers/CMediaReaderRegularFile.h"

#include <vector>

class CMediaReaderVOBFile : public CMediaReaderRegularFile {
public:
    static constexpr long kSectorSize = 2048;
    static constexpr long kBufferSize = 1024000;

    explicit CMediaReaderVOBFile(const TFSSpec& spec);

    SInt32 GetBlockSize() override { return kSectorSize; }
    void Open() override;
    void Close() override;
    void SetMark(Int64 mark) override;
    Int64 GetMark() override;
    long ReadSome(void* buffer, long count) override;
    // Fills the buffer with the next accepted VOBU; false at the end.
    virtual bool CheckVOBU();

    static bool IsVOBFile(const TFSSpec& spec);
    static bool SectorIsNV_PCK(const unsigned char* sector);

private:
    bool fFollowing = false;
    std::vector<unsigned char> fBuffer;
    SInt64 fCurrentVOBU = 0, fNextVOBU = 0;
    UInt32 fValidBytes = 0, fReadOffset = 0;
    bool fSkipping = false;
    SInt64 fTime = 0;
    UInt32 fLastVOB = 0, fLastCell = 0;
};
