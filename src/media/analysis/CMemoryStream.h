// A document record stream over one growable block of memory.
#pragma once

#include "src/media/analysis/CKavorStream.h"

#include <vector>

class CMemoryStream : public CKavorStream {
public:
    // Only capacity is set aside; the stream starts out empty.
    CMemoryStream() { fBlock.reserve(8192); }
    explicit CMemoryStream(std::vector<UInt8> bytes) : fBlock(std::move(bytes)) {}

    void Seek(SInt64 offset, ESeekMode mode) override;
    void ReadBlock(void* buffer, SInt64 count) override;
    void WriteBlock(const void* buffer, SInt64 count) override;

    const std::vector<UInt8>& Bytes() const { return fBlock; }

private:
    std::vector<UInt8> fBlock;
    // One position for reading and writing, from 0 to the block's size: after writing, seek back
    // before reading the bytes again.
    size_t fPosition = 0;
};
