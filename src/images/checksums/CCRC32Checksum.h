// CRC-32 (the reflected polynomial 0xEDB88320, as zlib and ISO 3309 compute
// it): the step functions the image checksums use, and a block checksum.
#pragma once

#include "src/images/checksums/CChecksum.h"

class CCRC32Checksum : public CChecksum {
public:
    explicit CCRC32Checksum(unsigned short bytesPerBlock);

    void ChecksumBytes(char* data, unsigned long length) override;
    // The register inverted.
    unsigned long GetChecksum() override;
    // Kind 2, 32 bits, the inverted register big-endian.
    void GetHDIChecksum(HDIChecksumStruct& sum) override;

    // The register steps; no start value or final inversion.
    static void UpdateCRC32(unsigned long& crc, const void* data, long length);
    static void UpdateCRC32WithConstant(unsigned long& crc, unsigned char value, unsigned long count);
    static const UInt32* BuildCRC32Table();
};
