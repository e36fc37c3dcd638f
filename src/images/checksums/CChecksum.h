// A running checksum over whole blocks, with a count of the blocks fed and a
// printable form. This base sums nothing; CCRC32Checksum keeps a CRC-32.
#pragma once

#include "base/MacTypes.h"
#include "src/images/checksums/HDIChecksum.h"

class CChecksum {
public:
    explicit CChecksum(unsigned short bytesPerBlock);
    virtual ~CChecksum();

    virtual void ChecksumBlocks(char* data, unsigned long blocks);
    virtual void ChecksumBytes(char* data, unsigned long length);
    virtual unsigned long GetBlockCount();
    virtual unsigned long GetChecksum();
    // "<blocks>-<checksum in 8 upper-case hex digits>", made a length-prefixed
    // string in text (at least 32 bytes); returns text.
    virtual unsigned char* GetChecksumString(unsigned char* text);
    // The base has no kind: all 136 bytes zero.
    virtual void GetHDIChecksum(HDIChecksumStruct& sum);

protected:
    unsigned long fChecksum = 0;
    unsigned long fBlockCount = 0;
    unsigned short fBytesPerBlock;
};
