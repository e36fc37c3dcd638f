// An audio (CD-DA) track: 2352-byte sectors of sound, written as audio.
#pragma once

#include "src/disc/tracks/CTrack.h"

class CDataAudio;
struct TrackParams;

class CCDDATrack : public CTrack {
public:
    explicit CCDDATrack(CTrackData* content);

    void SetTrackData(CTrackData* content) override;
    OSErr WriteSectors(char* buffer, long count) override;
    short GetMarkers(short kind, unsigned long* markers) override;

    virtual void SetFadeIn(unsigned char on);
    virtual void SetFadeOut(unsigned char on);
    virtual void AdjustDABlocks(CCDDATrack* next);
    virtual void SetTrackParams(TrackParams*) {}
    virtual CTrackData* GetAudioTrackData() { return nullptr; }

    CDataAudio* GetAudioData();

    // Swaps the two bytes of every 16-bit sample, in blocks of 16 bytes; a
    // shorter tail is left as it is.
    static void SwapSampleBytes(char* buffer, long bytes);
};
