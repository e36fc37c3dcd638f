// A source of fixed-size disc blocks (2048, 2056 or 2352 bytes): a disc
// image file of any sector format, or a compressed or encrypted image.
// Callers pick the block size they want; each reader delivers its own
// preferred size natively and converts to the other sizes it supports.
#pragma once

#include "base/MacTypes.h"

#include <memory>

class CBigFile;

class CReader {
public:
    static constexpr long kWorkBufferSize = 2448;

    // Picks the reader for an image file: compressed or encrypted images
    // first, then raw Mode 1 images, then by sector size (2048, 2056, 2352;
    // anything else throws -50). The caller owns the reader; the file must
    // outlive it.
    static CReader* CreateFileReader(CBigFile* file, short sectorSize);

    // Throws 'nilP' when the work buffer cannot be had.
    CReader();
    virtual ~CReader();
    CReader(const CReader&) = delete;
    CReader& operator=(const CReader&) = delete;

    // The 512-byte sector n out of 2048-byte block n / 4.
    virtual void Read512(long sector512, char* buffer);
    virtual void ReadBlock(long block, char* buffer);
    virtual void ReadBlocks(long block, long count, char* buffer);
    // An unsupported size throws -50.
    virtual void SetBlocksize(long size);
    // Added to every block number that ReadBlock and ReadBlocks receive.
    virtual void SetPregap(long pregap);
    virtual bool SupportsBlocksize(long size);
    virtual long GetPreferredBlocksize();
    virtual void SetIsScrambled(unsigned char scrambled);

    long GetBlocksize() const { return fBlockSize; }

protected:
    // count blocks of the current block size from block (pregap included);
    // several at once only when the block size is the preferred one.
    virtual void ReadPreferred(long block, long count, char* buffer) = 0;

    long fBlockSize = 2048;
    long fPreferredBlockSize = 2048;
    long fPregap = 0;
    char* fWorkBuffer = nullptr;
};

template <typename T> using AutoPtr = std::unique_ptr<T>;
