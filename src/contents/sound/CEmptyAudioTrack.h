// Five seconds of silence: the smallest audio track a disc may hold, for
// writing a minimal audio disc.
#pragma once

#include "src/disc/tracks/CDataAudio.h"

class CEmptyAudioTrack : public CDataAudio {
public:
    static constexpr long kSectors = 300;

    OSErr UseFSSpec(const TFSSpec*, void*) override { return noErr; }
    Boolean RequiresFSSpec(const TFSSpec&) override { return false; }
    void SetOffsets(short, short) override {}
    long GetNumSectors() override { return kSectors; }
    void DoneWriting() override {}
    OSErr ReadFirstSectors(char* buffer, long count) override { return ReadSectors(buffer, count); }
    OSErr ReadSectors(char* buffer, long count) override;

    void SeekTo(long) override {}
    short GetMarkers(short, unsigned long*) override { return 0; }
    void SetFadeIn(unsigned char) override {}
    void SetFadeOut(unsigned char) override {}
    void AdjustDABlocks(CDataAudio*) override {}
};
