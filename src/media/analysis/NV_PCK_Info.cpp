/*
 * Serializes one record by passing a write position through helpers that each return the next free
 * byte, so the order of the calls is the layout.
 */
#include "src/media/analysis/NV_PCK_Info.h"

#include <initializer_list>

namespace {

unsigned char* PutWord(unsigned char* at, UInt32 value) {
    at[0] = UInt8(value >> 24);
    at[1] = UInt8(value >> 16);
    at[2] = UInt8(value >> 8);
    at[3] = UInt8(value);
    return at + 4;
}

// Shifting the unsigned form fills with zeros, and the bits of a negative time are kept: -1
// becomes eight 0xFF bytes.
unsigned char* PutTime(unsigned char* at, SInt64 value) {
    return PutWord(PutWord(at, UInt32(UInt64(value) >> 32)), UInt32(value));
}

} // namespace

void NV_PCK_InfoToBytes(const NV_PCK_Info& info, unsigned char (&bytes)[NV_PCK_Info::kRecordSize]) {
    unsigned char* at = bytes;
    for (SInt32 word : {info.startSector, info.sectorCount, info.refEndSector1, info.refEndSector2,
                        info.refEndSector3, info.audioSyncSector})
        at = PutWord(at, UInt32(word));
    // Starts at byte 24, after six words; the last word ends at 72, exactly kRecordSize.
    at = PutTime(at, info.scr);
    at = PutWord(at, UInt32(info.scrExtension));
    at = PutTime(at, info.videoStartTime);
    at = PutTime(at, info.audioStartTime);
    at = PutTime(at, info.sequenceEndTime);
    for (SInt32 word : {info.startPTM, info.endPTM, info.cellNumber})
        at = PutWord(at, UInt32(word));
}
