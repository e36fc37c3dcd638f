/*
 * Brings a track's content online, starts a reader on it and hands each chunk to that content to
 * be filled.
 */
#include "src/disc/tracks/CTrackReader.h"

#include "src/disc/chunks/CChunk.h"
#include "src/disc/chunks/CDiscChunks.h"
#include "src/disc/tracks/CTrack.h"
#include "src/disc/tracks/CTrackData.h"
#include "src/disc/chunks/UCacheSupport.h"
#include "src/foundation/threads/StXTaskLevel.h"

CTrackReader* CTrackReader::CreateTrackReader(CTrack* track, CProgressIndicator* progress, bool fill,
                                              long* sectorCount) {
    StXTaskLevel taskLevel;
    // Must come before the reader is made, because its constructor takes the sector count from the
    // track.
    track->GetTrackData()->BringOnline(progress);
    auto* reader = new CTrackReader(track);
    if (sectorCount) *sectorCount = reader->GetEnd();
    reader->Resume();
    // Filling comes after Resume, since the running reader supplies the chunks.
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
