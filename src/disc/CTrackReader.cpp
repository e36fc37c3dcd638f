#include "src/disc/CTrackReader.h"

#include "src/disc/CChunk.h"
#include "src/disc/CDiscChunks.h"
#include "src/disc/CTrack.h"
#include "src/disc/CTrackData.h"
#include "src/disc/UCacheSupport.h"
#include "src/foundation/threads/StXTaskLevel.h"

CTrackReader* CTrackReader::CreateTrackReader(CTrack* track, CProgressIndicator* progress, bool fill,
                                              long* sectorCount) {
    StXTaskLevel taskLevel;
    track->GetTrackData()->BringOnline(progress);
    auto* reader = new CTrackReader(track);
    if (sectorCount) *sectorCount = reader->GetEnd();
    reader->Resume();
    if (fill) UCacheSupport::FillRAMCache(progress);
    return reader;
}

CTrackReader::CTrackReader(CTrack* track) : fTrack(track) {
    fPool = CDiscChunks::cChunks;
    fEnd = track->GetNumSectors();
    fWanted = static_cast<short>(track->GetNumSectorsInBuffer());
}

void CTrackReader::ReadChunk(CChunk* chunk) {
    chunk->SetSectorSize(fTrack->GetSectorSize());
    fTrack->GetTrackData()->ReadChunk(chunk);
}
