// Copies the MPEG stream of one track of a Video CD or Super Video CD in the
// current recorder into a file: of every raw 2352-byte Mode 2 sector that
// carries video, audio or data, the 2324 bytes of its Form 2 payload, in
// disc order, nothing else. The last 152 sectors of a track (its rear margin
// and the gap after it) are not copied.
#pragma once

#include "src/foundation/core/Int64.h"
#include "src/foundation/files/TFSSpec.h"

class CProgressIndicator;
class CReader;

// The raw sector as it comes from the disc.
struct tXASector {
    UInt8 sync[12];
    UInt8 header[4];
    UInt8 subheader1[4]; // file number, channel, submode, coding
    UInt8 subheader2[4];
    UInt8 payload[2324];
    UInt8 edc[4];
};
static_assert(sizeof(tXASector) == 2352);

// True when the sector carries nothing to keep: both subheaders with
// channel 0, coding 0 and no video, audio or data bit in the submode.
bool SectorIsEmpty(const tXASector* sector);

class UMPEGWriter {
public:
    // Packs the payloads of the count sectors that are not empty at the
    // start of the buffer, in order; answers the bytes kept.
    static long PackPayloads(UInt8* sectors, long count);
};

class UMPEGExtractor {
public:
    static constexpr long kTrailingSectors = 152;
    static constexpr long kChunkSectors = 75;
    static constexpr long kReadSectors = 25;
    static constexpr long kPayloadSize = 2324, kRawSize = 2352;
    static constexpr short kStrings = 8114, kProgressItem = 1, kNoRoomItem = 2, kSaveItem = 3, kTitleItem = 4;

    // Copies sectorCount raw sectors from firstSector on into target (made
    // anew, type 'MPEG', creator 'MooV'); a failure leaves no file behind.
    static void ExtractTrack(long track, long firstSector, long sectorCount, const TFSSpec& target,
                             CProgressIndicator* progress);
    // The same from any reader of raw sectors.
    static void ExtractFromReader(CReader& reader, long track, long firstSector, long sectorCount,
                                  const TFSSpec& target, CProgressIndicator* progress);
    // Returns when the target's volume has room for needed bytes (a file
    // replaced counts as free); otherwise tells the user and stops silently.
    static void CheckVolumeFreeSpace(Int64 needed, const TFSSpec* target, short volume);
    // The track of the disc in the current recorder into target: its start
    // and size from the disc's table of contents.
    static void ExtractRecorderTrack(short track, const TFSSpec& target, CProgressIndicator* progress);
};
