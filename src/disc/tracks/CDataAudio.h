// The base of every audio content: 2352-byte sectors, and the operations the
// audio tracks use to seek, mark, fade and join their sound.
#pragma once

#include "src/disc/tracks/CTrackData.h"

class CDataAudio : public CTrackData {
public:
    static constexpr short kAudioSectorSize = 2352;

    OSErr UseFSSpec(const TFSSpec* spec, void* data) override = 0;
    Boolean RequiresFSSpec(const TFSSpec& spec) override = 0;
    void SetOffsets(short a, short b) override = 0;
    long GetNumSectors() override = 0;
    short GetSectorSize() override { return kAudioSectorSize; }
    void DoneWriting() override = 0;

    virtual void SeekTo(long sector) = 0;
    virtual short GetMarkers(short kind, unsigned long* markers) = 0;
    virtual void SetFadeIn(unsigned char on) = 0;
    virtual void SetFadeOut(unsigned char on) = 0;
    virtual void AdjustDABlocks(CDataAudio* next) = 0;
};
