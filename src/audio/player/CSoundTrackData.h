// The sound of one track of the disc being made, including the pause before
// it: positions below 0 lie in that pause, which is silence unless the
// track's content holds the pregap's sound itself.
#pragma once

#include "src/audio/player/CSoundData.h"

class CDataAudio;
class CTrack;

class CSoundTrackData : public CSoundData {
public:
    // Throws -50 when the track has no audio content.
    explicit CSoundTrackData(CTrack* track);

    void SeekToSector(long sector) override;
    void ReadSectors(char* buffer, unsigned long count) override;
    long GetNumSectors() override;

private:
    CDataAudio* fContent;
    long fSilenceToDeliver = 0;
};
