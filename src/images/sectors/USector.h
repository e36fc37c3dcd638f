// Operations on raw 2352-byte sectors: 12 bytes of sync, a 4-byte header
// (minute, second, frame in BCD, then the mode), for Mode 2 a subheader
// written twice, the user data, then the error codes.
#pragma once

#include "base/MacTypes.h"

// The address and mode of a raw sector, binary (not BCD).
struct tHeader {
    unsigned char minute;
    unsigned char second;
    unsigned char frame;
    unsigned char mode;
};

class USector {
public:
    static constexpr long kRawSize = 2352;
    static constexpr long kSyncSize = 12;
    static constexpr long kSubheaderOffset = 16;
    static constexpr long kForm1DataOffset = 24;
    static constexpr long kForm1EDCOffset = 2072;
    static constexpr long kErrorAreaSize = 280;

    // Each sector all zero but for the sync and the subheader (twice).
    static void CreateEmptyForm2Sectors(char* sectors, long count, long subheader);
    // Sets the file number of both subheader copies of each sector.
    static void PatchFileNumber(char* sectors, long count, unsigned char file);
    // Writes bytes 12-15 of each sector from consecutive headers.
    static void PatchHeader(char* sectors, long count, tHeader& header);
    // The header in BCD (mode unchanged); the header moves on one frame.
    static UInt32 NextHeader(tHeader& header);

    static void WriteSync(char* sector);
    // Bytes 16-23 from a subheader value (file, channel, submode, coding).
    static void WriteSubheader(char* sector, long subheader);
    // Fills in the EDC and the P and Q parity of a Mode 2 Form 1 sector whose
    // sync, header, subheader and data are in place; a Form 2 sector (submode
    // bit 0x20) keeps a zero EDC, which marks it as not computed.
    static void WriteErrorCodes(char* sector);
};
