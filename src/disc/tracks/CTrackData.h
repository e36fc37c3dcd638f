// The content of a track: where a track's sectors come from. Every content
// kind derives from this and fills in what it knows; the defaults here are
// those of a content with nothing to say.
#pragma once

#include "base/MacTypes.h"
#include "src/foundation/threads/LXSemaphore.h"
#include "src/foundation/text/TCFString.h"

class CBigFile;
class CBuilder;
class CBuildThread;
class CChunk;
class CKavorSaver;
class CProgressIndicator;
class LXSharedQueue;
class TFSSpec;

class CTrackData {
public:
    static constexpr long kStandardPause = 150;

    CTrackData();
    CTrackData(const CTrackData&) = delete;
    CTrackData& operator=(const CTrackData&) = delete;
    virtual ~CTrackData();

    virtual void SelectData() {}
    virtual OSErr UseFSSpec(const TFSSpec* spec, void* data) = 0;
    virtual Boolean RequiresFSSpec(const TFSSpec& spec) = 0;
    virtual Boolean GetFSSpec(TFSSpec& spec);
    virtual void SetOffsets(short, short) {}
    virtual long GetNumSectors() { return 0; }
    virtual short GetSectorSize() { return 0; }
    virtual void GetDescription(TCFString& name, TCFString& info, TCFString* extra);
    virtual long GetTimeStamp() { return 0; }
    virtual Boolean DataHasChanged();
    virtual void CacheDescription();
    virtual void GetCachedDescription(TCFString& name, TCFString& info);
    virtual void SetTrackTitle(const TCFString*) {}
    virtual void PrepareToWrite(CProgressIndicator*) {}
    virtual OSErr PrepareToWriteAgain(CProgressIndicator*) { return noErr; }
    virtual void PrepareToCheckSpeed(CProgressIndicator* progress);
    virtual void DoneWriting() {}
    virtual OSErr ReadFirstSectors(char* buffer, long count);
    virtual OSErr ReadSectors(char* buffer, long count);
    virtual void ReadChunk(CChunk* chunk);
    virtual Boolean RequiresHardDiskCache() { return fNeedsHardDiskCache; }
    virtual void CalculateHardDiskCacheSize(long sectors, long* cacheSectors, long* extra);
    virtual void CacheToHardDisk(long, CProgressIndicator*) {}
    virtual Boolean IsOnline() { return true; }
    virtual void BringOnline(CProgressIndicator*) {}
    virtual unsigned long GetDiscID() { return 0; }
    virtual Boolean Open(CKavorSaver& saver, short track);
    virtual void Save(CKavorSaver& saver, short track);
    virtual Boolean WasChanged() { return fChanged; }
    virtual void RestoreChangedFlag(unsigned char changed) { fChanged = changed != 0; }
    virtual void SaveImageFileConfiguration(const TFSSpec&) {}
    virtual Boolean HasPregapData() { return false; }
    virtual void SetAllowPregapData(unsigned char) {}
    virtual Boolean SuppliesPostgapData() { return false; }
    virtual long GetTrackPause() { return fTrackPause; }
    virtual void SetTrackPause(long pause);
    virtual void SplitPauses(long before, long after);
    virtual long GetPauseBeforeTrack();
    virtual long GetPauseAfterTrack();
    virtual Handle GetTrackIconSuite() { return nullptr; }
    virtual void* GetTrackIconRef() { return nullptr; }
    virtual void SetBackingStore(CBigFile* file);
    virtual Boolean HasBackingStore() { return fBackingStore != nullptr; }
    virtual TCFString GetCDTextInfo(long index);
    virtual void SetCDTextInfo(long index, const TCFString& text);

    // A new build queue in place of the earlier one, and a suspended thread
    // that runs the builder into it. The caller queues the first chunk and
    // resumes the thread. An earlier build of this content is waited for
    // first: two builds must never share the builder.
    CBuildThread* CreateBuildThread(CBuilder* builder);
    // Told by the build thread as it goes away.
    void BuildEnded();

protected:
    // The cache file of a track cached to disk, or null.
    CBigFile* BackingStore() const { return fBackingStore; }

    long fTimeStamp = 0;
    Boolean fNeedsHardDiskCache = false;
    LXSharedQueue* fBuildQueue = nullptr;

private:
    Boolean fChanged = false;
    long fTrackPause = kStandardPause;
    long fPauseBeforeTrack = 0;
    long fPauseAfterTrack = 0;
    TCFString fCachedName;
    TCFString fCachedInfo;
    CBigFile* fBackingStore = nullptr;
    TCFString fCDText[2];
    bool fBuilding = false; // under the critical lock
    LXSemaphore fBuildEnded;
};
