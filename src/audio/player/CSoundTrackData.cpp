#include "src/audio/player/CSoundTrackData.h"

#include "base/MacErrors.h"
#include "src/disc/tracks/CDataAudio.h"
#include "src/disc/tracks/CTrack.h"
#include "src/foundation/core/LException.h"

#include <algorithm>
#include <cstring>

CSoundTrackData::CSoundTrackData(CTrack* track)
    : fContent(track ? dynamic_cast<CDataAudio*>(track->GetTrackData()) : nullptr) {
    if (!fContent) LException::Throw(paramErr);
    SeekToSector(0);
}

// A content that holds its pregap counts its sectors from the pregap's start,
// so a track position moves on by the pause; any other content has nothing
// before its first sector, and the pause is played as silence.
void CSoundTrackData::SeekToSector(long sector) {
    if (fContent->HasPregapData()) sector += fContent->GetTrackPause();
    fSilenceToDeliver = sector < 0 ? -sector : 0;
    fContent->SeekTo(std::max(sector, 0L));
}

void CSoundTrackData::ReadSectors(char* buffer, unsigned long count) {
    if (fSilenceToDeliver > 0 && !fContent->HasPregapData()) {
        unsigned long silent = std::min(count, static_cast<unsigned long>(fSilenceToDeliver));
        std::memset(buffer, 0, silent * CDataAudio::kAudioSectorSize);
        fSilenceToDeliver -= long(silent);
        buffer += silent * CDataAudio::kAudioSectorSize;
        count -= silent;
    }
    if (count > 0) {
        OSErr err = fContent->ReadSectors(buffer, long(count));
        if (err != noErr) LException::Throw(err);
    }
}

long CSoundTrackData::GetNumSectors() {
    return fContent->GetNumSectors();
}
