// Test doubles of the disc tests: synthetic contents, a scripted recorder,
// preferences in memory and a disc type of nothing but tracks.
#pragma once

#include "src/foundation/system/CPreferences.h"
#include "src/disc/tracks/CCDDATrack.h"
#include "src/disc/tracks/CCDROMTrack.h"
#include "src/disc/tracks/CDataAudio.h"
#include "src/disc/CDisc.h"
#include "src/disc/CDiscReference.h"
#include "src/recording/CRecorder.h"

#include <string>
#include <vector>

// Stands in for a data content without a file behind it. It accepts whatever file it is offered
// and claims to need none, so a test sets its length, sector size and name directly. The fields
// are public so that a test can change an answer after the content has been handed to a track.
class TestContent : public CTrackData {
public:
    explicit TestContent(long sectors = 1000, short sectorSize = 2048, const char* name = "")
        : fSectors(sectors), fSectorSize(sectorSize), fName(name) {}
    OSErr UseFSSpec(const TFSSpec*, void*) override { return noErr; }
    Boolean RequiresFSSpec(const TFSSpec&) override { return false; }
    long GetNumSectors() override { return fSectors; }
    short GetSectorSize() override { return fSectorSize; }
    // A caller that wants no third text passes null for extra, so it is checked before use; name
    // and info are references and are set each time.
    void GetDescription(TCFString& name, TCFString& info, TCFString* extra) override {
        name = TCFString(fName.c_str());
        info = TCFString();
        if (extra) *extra = TCFString();
    }
    Boolean SuppliesPostgapData() override { return fSuppliesPostgap; }
    Boolean HasPregapData() override { return fPregap; }

    long fSectors;
    short fSectorSize;
    std::string fName;
    bool fSuppliesPostgap = false;
    bool fPregap = false;
};

// The audio counterpart, needed because a CDDA track refuses content that is not sound. Fade
// switches and joins are only noted in fields for a test to look at; no samples are produced or
// altered.
class TestAudioContent : public CDataAudio {
public:
    // The pause goes through the base class setter rather than a field here, so the usual pause
    // handling applies to it.
    explicit TestAudioContent(long sectors = 1000, long pause = 150) : fSectors(sectors) { SetTrackPause(pause); }
    OSErr UseFSSpec(const TFSSpec*, void*) override { return noErr; }
    Boolean RequiresFSSpec(const TFSSpec&) override { return false; }
    void SetOffsets(short, short) override {}
    long GetNumSectors() override { return fSectors; }
    void DoneWriting() override {}
    void SeekTo(long) override {}
    short GetMarkers(short, unsigned long*) override { return 0; }
    void SetFadeIn(unsigned char on) override { fFadeIn = on; }
    void SetFadeOut(unsigned char on) override { fFadeOut = on; }
    // Keeps the bare pointer to the following content and does not own it; null means that nothing
    // was joined.
    void AdjustDABlocks(CDataAudio* next) override { fJoinedTo = next; }

    long fSectors;
    bool fFadeIn = false;
    bool fFadeOut = false;
    CDataAudio* fJoinedTo = nullptr;
};

// Answers the capability questions from public fields and performs no input or output. A test sets
// the fields, makes the recorder current with StRecorder, runs the code, and then reads what the
// last call left behind. The write calls report success whatever they are given.
class FakeRecorder : public CRecorder {
public:
    Boolean CanWriteDiscAtOnce(CDisc*) override { return fDiscAtOnce; }
    long GetTrackOverhead() override { return fOverhead; }
    long GetMinimumTAOAudioPause() override { return fMinAudioPause; }
    Boolean WritesPostGap() override { return false; }
    Boolean WritesWrongAudioFormat() override { return fSwapAudio; }
    Boolean IsMMCATAPI() override { return fMMC; }
    long GetMinBlocksPerWriteCmd() override { return fMinBlocks; }
    Boolean IsDVDMedia() override { return fDVD; }
    Boolean HasHighQualityAudio(long*, long long*) override { return false; }
    // The free count is stored even when an error is set, so a test can combine a failing result
    // with a plausible number.
    short GetFreeSpace(long* free) override {
        *free = fFree;
        return fFreeSpaceError;
    }
    Boolean IsNewDisc() override { return true; }
    short ReportSenseData() override { return 0; }
    short WriteAudio(char* buffer, long count) override { return Record("audio", buffer, count); }
    short WriteXA(char* buffer, long count) override { return Record("xa", buffer, count); }
    // Only this call takes a block size. WriteAudio and WriteXA leave fLastSize at the value of an
    // earlier data write, so check it together with fLastWrite being "data".
    short Write(char* buffer, long count, short size) override {
        fLastSize = size;
        return Record("data", buffer, count);
    }
    short WriteDisc(CDisc*, unsigned char, unsigned char, CProgressIndicator*) override { return 0; }
    short MediumRemoval(short lock) override {
        fLocked = lock != 0;
        return 0;
    }
    Boolean CanAudioIndexing() override { return fIndexing; }
    Boolean CanWriteISRC() override { return fISRC; }
    Boolean CanEditCopyProhibit() override { return fCopyBit; }
    Boolean CanWriteUPC() override { return fUPC; }
    Boolean CanWriteDisc(CDisc*) override { return fCanWriteDisc; }
    Boolean DiscIsRewritable() override { return fRewritable; }
    // The kind is noted before the result is returned, so an attempt that fails through
    // fBlankResult still appears in the list, in call order.
    short Blank(unsigned char kind, unsigned long) override {
        fBlankKinds.push_back(kind);
        return fBlankResult;
    }
    short Eject() override {
        ++fEjects;
        return 0;
    }
    short SelectBlockSize(short size) override {
        fBlockSize = size;
        return 0;
    }
    // Common end of the three write calls. It keeps the last call only and stores the buffer's
    // address without copying, so fLastBuffer may be followed only while the caller's buffer is
    // alive, and it shows later changes to those bytes.
    short Record(const char* how, char* buffer, long count) {
        fLastWrite = how;
        fLastCount = count;
        fLastBuffer = buffer;
        return 0;
    }

    bool fDiscAtOnce = true;
    long fOverhead = 0;
    long fMinAudioPause = 150;
    bool fSwapAudio = false;
    bool fMMC = true;
    long fMinBlocks = 0;
    bool fDVD = false;
    long fFree = 0;
    short fFreeSpaceError = 0;
    std::string fLastWrite;
    long fLastCount = 0;
    short fLastSize = 0;
    char* fLastBuffer = nullptr;
    bool fLocked = false;
    short fBlockSize = 2048;
    bool fIndexing = true;
    bool fISRC = true;
    bool fCopyBit = true;
    bool fUPC = true;
    bool fCanWriteDisc = true;
    bool fRewritable = false;
    std::vector<int> fBlankKinds;
    short fBlankResult = 0;
    int fEjects = 0;
};

// Holds the preferences a test may vary as plain fields. Marker and fade settings are dropped when
// set, while the two fill indicator sizes are kept so that a test can see what was stored.
class TestPrefs : public CPreferences {
public:
    short GetMarkerSetting() override { return 0; }
    void SetMarkerSetting(short) override {}
    void SetFadeSetting(short) override {}
    Boolean GetWriteCDText() override { return true; }
    Boolean GetPreferDAO() override { return false; }
    Boolean GetUseHighQualityAudio() override { return false; }
    short GetCDWriteSpeed() override { return fCDSpeed; }
    short GetDVDWriteSpeed() override { return fDVDSpeed; }
    void SetFillIndicatorCDSectors(long sectors) override { fCDFill = sectors; }
    void SetFillIndicatorDVDSectors(long sectors) override { fDVDFill = sectors; }
    Boolean GetCloseDisc() override { return fCloseDisc; }
    Boolean GetEnableBurnProof() override { return fBurnProof; }
    long GetRamCacheSize() override { return fRamCache; }
    short fCDSpeed = 4;
    short fDVDSpeed = 1;
    bool fCloseDisc = true;
    bool fBurnProof = true;
    long fRamCache = 1024 * 1024;
    long fCDFill = 0;
    long fDVDFill = 0;
};

// A disc type with data tracks of the synthetic content.
class TestDisc : public CDisc {
public:
    // The default type 13 serves as a data disc in these tests; those about CD text pass 6
    // instead.
    explicit TestDisc(short discType = 13) : CDisc(1, discType, true) {}
    // The new track starts with content of 0 sectors, so it adds no length of its own until a test
    // gives it other content.
    CTrack* CreateNewDataTrack() override { return new CCDROMTrack(new TestContent(0)); }

    // The pause is given to the content here, while AddData sets it on the track. Both do so
    // before AddTrack, so the disc receives a finished track. The returned pointer is for further
    // adjustment by the test.
    CCDDATrack* AddAudio(long sectors, long pause = 150) {
        auto* track = new CCDDATrack(new TestAudioContent(sectors, pause));
        AddTrack(track, 32000);
        return track;
    }
    CTrack* AddData(long sectors, long pause = 150) {
        auto* track = new CCDROMTrack(new TestContent(sectors));
        track->SetTrackPause(pause);
        AddTrack(track, 32000);
        return track;
    }
    using CDisc::SetChanged;
};

// Hands out the disc it was given and neither copies nor deletes it here, so the disc has to
// outlive the reference.
class TestReference : public CDiscReference {
public:
    explicit TestReference(CDisc* disc) : fDisc(disc) {}
    CDisc* GetDisc() override { return fDisc; }
    CDisc* fDisc;
};

// Puts a recorder in place for one test and takes it away after.
class StRecorder {
public:
    // Does not take ownership. Declare the recorder before this object: locals are destroyed in
    // reverse order, so gRecorder is cleared before the recorder goes. The destructor sets null
    // instead of an earlier recorder, so these objects are not meant to be nested.
    explicit StRecorder(CRecorder* recorder) { gRecorder = recorder; }
    ~StRecorder() { gRecorder = nullptr; }
};
