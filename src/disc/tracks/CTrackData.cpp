#include "src/disc/tracks/CTrackData.h"

#include "src/disc/writing/CBuildThread.h"
#include "src/disc/chunks/CChunk.h"
#include "src/foundation/files/CBigFile.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/threads/LXSharedQueue.h"
#include "src/foundation/threads/StXCritical.h"
#include "src/foundation/threads/StXTaskLevel.h"

CTrackData::CTrackData() = default;

CTrackData::~CTrackData() {
    delete fBuildQueue;
    SetBackingStore(nullptr);
}

Boolean CTrackData::GetFSSpec(TFSSpec&) { return false; }

void CTrackData::GetDescription(TCFString& name, TCFString& info, TCFString* extra) {
    name = TCFString();
    info = TCFString();
    if (extra) *extra = TCFString();
}

Boolean CTrackData::DataHasChanged() { return GetTimeStamp() != fTimeStamp; }

void CTrackData::CacheDescription() { GetDescription(fCachedName, fCachedInfo, nullptr); }

void CTrackData::GetCachedDescription(TCFString& name, TCFString& info) {
    name = fCachedName;
    info = fCachedInfo;
}

void CTrackData::PrepareToCheckSpeed(CProgressIndicator* progress) { PrepareToWrite(progress); }

OSErr CTrackData::ReadFirstSectors(char* buffer, long count) {
    if (!fBackingStore) return noErr;
    fBackingStore->SetMark(Int64(0));
    return ReadSectors(buffer, count);
}

OSErr CTrackData::ReadSectors(char* buffer, long count) {
    if (!fBackingStore) return noErr;
    fBackingStore->ReadSome(buffer, count * GetSectorSize());
    return noErr;
}

// An error on a track's first chunk stops the reader at once; a later one
// travels inside the chunk to the consumer, which raises it in order.
void CTrackData::ReadChunk(CChunk* chunk) {
    long count = chunk->Count();
    OSErr err = noErr;
    if (chunk->FirstSector() == 0) {
        err = ReadFirstSectors(chunk->Sectors(), count);
        if (err) {
            chunk->PopQueue();
            LException::Throw(err);
        }
    } else {
        err = ReadSectors(chunk->Sectors(), count);
    }
    chunk->SetFilled(count);
    chunk->SetSectorSize(GetSectorSize());
    if (err) chunk->SetError(err);
    chunk->PopQueue();
}

void CTrackData::CalculateHardDiskCacheSize(long, long* cacheSectors, long* extra) {
    if (cacheSectors) *cacheSectors = 0;
    if (extra) *extra = 0;
}

Boolean CTrackData::Open(CKavorSaver&, short) { return true; }

void CTrackData::Save(CKavorSaver&, short) {}

void CTrackData::SetTrackPause(long pause) {
    if (pause < 0) return;
    if (pause != fTrackPause) fChanged = true;
    fTrackPause = pause;
}

void CTrackData::SplitPauses(long before, long after) {
    fPauseBeforeTrack = before;
    fPauseAfterTrack = after;
}

long CTrackData::GetPauseBeforeTrack() { return fPauseBeforeTrack < 0 ? 0 : fPauseBeforeTrack; }

long CTrackData::GetPauseAfterTrack() { return fPauseAfterTrack < 0 ? 0 : fPauseAfterTrack; }

// The old file held only this content's sectors: it goes from the disk too.
// Nothing about its removal may stop the new one from taking its place.
void CTrackData::SetBackingStore(CBigFile* file) {
    if (fBackingStore) {
        try {
            fBackingStore->Close();
            fBackingStore->ThrowOut();
        } catch (...) {
        }
        delete fBackingStore;
    }
    fBackingStore = file;
}

// A track's CD-Text title defaults to the content's own name.
TCFString CTrackData::GetCDTextInfo(long index) {
    if (index < 0 || index > 1) return TCFString();
    if (!fCDText[index].IsEmpty() || index != 0) return fCDText[index];
    TCFString name, info;
    GetDescription(name, info, nullptr);
    return name;
}

void CTrackData::SetCDTextInfo(long index, const TCFString& text) {
    if (index < 0 || index > 1) return;
    if (text.StringRef() == fCDText[index].StringRef()) return;
    if (text.CompareTo(fCDText[index], 0) == 0) return;
    fChanged = true;
    fCDText[index] = text;
}

// The previous build has passed on its last chunk by the time a new pass
// starts, but it may still be winding down inside the builder.
CBuildThread* CTrackData::CreateBuildThread(CBuilder* builder) {
    for (;;) {
        {
            StXCritical critical;
            if (!fBuilding) {
                fBuilding = true;
                break;
            }
        }
        fBuildEnded.Wait();
    }
    try {
        StXTaskLevel taskLevel;
        delete fBuildQueue;
        fBuildQueue = nullptr;
        fBuildQueue = new LXSharedQueue;
        fBuildQueue->SetOwnsLinks(false);
        return new CBuildThread(builder, fBuildQueue, this);
    } catch (...) {
        BuildEnded();
        throw;
    }
}

void CTrackData::BuildEnded() {
    {
        StXCritical critical;
        fBuilding = false;
    }
    fBuildEnded.Signal();
}
