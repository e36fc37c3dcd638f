#include "src/disc/writing/CWriteTrackThread.h"

#include "src/disc/chunks/CChunk.h"
#include "src/disc/chunks/CDiscChunks.h"
#include "src/disc/tracks/CTrack.h"
#include "src/foundation/files/CBigFile.h"
#include "src/foundation/messages/CProgressIndicator.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/threads/LXSharedQueue.h"

CWriteTrackThread::CWriteTrackThread(CTrack* track, CBigFile* file, CProgressIndicator* progress)
    : CThread(LXThread::Group::kFreeLevel, nullptr, true, false), fTrack(track), fFile(file), fProgress(progress),
      fTotal(track->GetNumSectors()), fSectorSize(track->GetSectorSize()) {}

void CWriteTrackThread::RunExceptionSafe() {
    LXSharedQueue* full = CDiscChunks::cChunks->GetFullQueue();
    for (long written = 0; written < fTotal;) {
        auto* chunk = static_cast<CChunk*>(full->Next(LXTimeStamp::sForever));
        if (short error = chunk->Error()) {
            chunk->Clear();
            chunk->PopQueue();
            LException::Throw(error);
        }
        long filled = chunk->Filled();
        fFile->WriteSome(chunk->Sectors(), filled * fSectorSize);
        chunk->Clear();
        chunk->PopQueue();
        written += filled;
        if (fProgress) fProgress->UpdateProgress(filled);
    }
}
