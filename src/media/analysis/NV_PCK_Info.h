// One video object unit of a multiplexed stream, as the multiplexer found it:
// where it lies, its reference pictures and audio sync point, and its times.
// Sector numbers count from the stream's first sector; times are 90 kHz.
// The last three words are the DVD authoring's to fill.
#pragma once

#include "base/MacTypes.h"

struct NV_PCK_Info {
    static constexpr long kRecordSize = 72;

    SInt32 startSector;
    SInt32 sectorCount;
    SInt32 refEndSector1;
    SInt32 refEndSector2;
    SInt32 refEndSector3;
    SInt32 audioSyncSector;
    SInt64 scr;
    SInt32 scrExtension;
    SInt64 videoStartTime;
    SInt64 audioStartTime;
    SInt64 sequenceEndTime;
    SInt32 startPTM;
    SInt32 endPTM;
    SInt32 cellNumber;
};

// The record's eighteen 32-bit words, big-endian, 64-bit times high word first.
void NV_PCK_InfoToBytes(const NV_PCK_Info& info, unsigned char (&bytes)[NV_PCK_Info::kRecordSize]);
