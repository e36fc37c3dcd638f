// The disc to be written: its disc type, its tracks in order, the settings the
// document edits, and the layout and size of the whole. Every disc type
// derives from it.
#pragma once

#include "base/MacTypes.h"
#include "src/disc/tWriteOptions.h"
#include "src/images/formats/DiskImageOptions.h"
#include "src/foundation/text/TCFString.h"

#include <atomic>

class CArray;
class CChunk;
class CCueInfo;
class CDiscReference;
class CProgressIndicator;
class CKavorSaver;
class CTrack;
class CTrackData;
class CVoidPtrArray;
class TFSSpec;

struct tDiscOptions {
    long numCopies;
    short secondOption;
};

class CDisc {
public:
    static constexpr short kMaxTracks = 99;
    static constexpr short kAudioDiscType = 6;
    static constexpr long kStandardPause = 150;
    static constexpr long kMinTrackSectors = 300;
    static constexpr long kModeChangeGap = 225;
    static constexpr long kSessionOverhead = 11400;
    static constexpr long kFurtherSessionRoom = 11702;
    static constexpr long kMaxUPCLength = 13;

    CDisc(short tocType, short discType, unsigned char canVerify);
    CDisc(const CDisc&) = delete;
    CDisc& operator=(const CDisc&) = delete;
    virtual ~CDisc();

    virtual short GetTocType() { return fTocType; }
    virtual short GetDiscType() { return fDiscType; }
    virtual long GetDiscSubtype();
    virtual void SetDiscSubtype(long) {}
    virtual short GetOutputDiscType() { return GetDiscType(); }
    virtual Boolean IsAudioDisc();
    virtual Boolean AddTrack(CTrack* track, short index);
    virtual CTrack* RemoveTrack(short index);
    virtual void DisposeTrack(short index);
    virtual void DisposeTracks();
    virtual OSErr ChooseData(const TFSSpec* spec, void* data);
    virtual Boolean RequiresFSSpec(const TFSSpec& spec);
    virtual CTrack* CreateNewDataTrack() = 0;
    virtual CTrackData* GetDataTrackData();
    virtual void SetDiscReference(CDiscReference* reference, bool append);
    virtual CDiscReference* GetDiscReference(bool& append);
    virtual Boolean AdjustTrackPauses(unsigned char ask);
    // Checks made before a write, on the main thread: the medium, what the
    // recorder cannot do, the contents' preparation. Failure 1 cancels.
    virtual void PrepareToWrite();
    // Raw data tracks on a recorder that cannot write them: failure 1.
    virtual void CheckWritability();
    // Sets the application code the recorder writes into the write
    // parameters, from the medium's own; failure 1 cancels.
    virtual void SetDiscApplicationCode();
    virtual void PrepareToWriteAgain();
    virtual void DoneWriting();
    virtual void PrepareToPreCache() {}
    virtual void DonePreCaching() {}
    virtual Boolean CanWriteSession() { return true; }
    virtual Boolean RequiresBlankMedia() { return fRequiresBlankMedia; }
    virtual Boolean CanVerify() { return fCanVerify; }
    virtual Boolean IsVerifying() { return fVerifying; }
    virtual void DoCancelVerification() { fCancelVerification = true; }
    // The dialog shown once the disc is written; 1 asks for verification.
    // It runs on the main thread while the caller waits; -50 when the user
    // interface gave no dialog.
    virtual long DoDiscWrittenDLOG(long afterWriteOption, const TCFString& message, bool offerVerify);
    // The user interface lies above the disc model: it hands its dialog down
    // at start-up.
    using DiscWrittenDialogProc = long (*)(long afterWriteOption, const TCFString& message, bool offerVerify);
    static void SetDiscWrittenDialog(DiscWrittenDialogProc dialog);
    // The result of the write or of its verification: 0, -1 after a
    // failure was reported, or a positive recorder result.
    virtual short WriteDisc(tWriteOptions& options);
    virtual void ImportMedia(CProgressIndicator*) {}
    virtual void EncodeAndBuild(CProgressIndicator*) {}
    virtual long CalcAudioSize(unsigned char withGaps);
    virtual long CalcDiscSize(bool withGaps, bool forNewSession);
    virtual short CheckDiscSize(unsigned char showAlert);
    virtual void CalcTrackStarts(long* starts, long* lengths);
    virtual TCFString GetName();
    virtual void GetDescription(TCFString& title, TCFString& second);
    virtual void GetDataDescription(TCFString& name, TCFString& info, TCFString* extra);
    virtual TCFString GetAudioTrackDescription();
    virtual void SetOffsets(unsigned short a, unsigned short b, unsigned short c);
    virtual OSType GetImageFileType();
    virtual TCFString GetImageFileName();
    virtual Boolean GetWriteCDText();
    virtual void SetWriteCDText(bool write) { fWriteCDText = write; }
    virtual void SetDiscName(const TCFString& name) { fDiscName = name; }
    virtual TCFString GetDiscName() { return fDiscName; }
    virtual short GetNumTracks();
    // The tracks in order, as lists show and reorder them; the disc keeps it.
    CVoidPtrArray* GetTrackArray() const { return fTracks; }
    virtual CTrack* NthTrack(short index);
    virtual short GetNumAudioTracks();
    virtual Boolean IsMode1SingleTrack();
    virtual Boolean IsReadyToWrite();
    virtual void StealAudioTracks(CDisc* other);
    virtual void LeaseAudioTracks(CDisc* other);
    virtual void RemoveAudioTracks();
    virtual void DisposeAudioTracks();
    virtual Boolean CanHaveAudioTracks() { return true; }
    virtual void Open(CKavorSaver& saver);
    virtual void OpenTrack(CKavorSaver& saver, short n);
    virtual void SaveDiscConfig(CKavorSaver& saver);
    virtual void Save(CKavorSaver& saver);
    virtual Boolean IsEmpty();
    virtual Boolean WasChanged(unsigned char whenEmpty);
    virtual void GetCDTextInfoAsPString(long track, long index, unsigned char* text);
    virtual void SetCDTextInfoAsPString(long track, long index, const unsigned char* text);
    virtual TCFString GetCDTextInfo(long track, long index);
    virtual void SetCDTextInfo(long track, long index, const TCFString& text);
    virtual void SaveCDTextData(CKavorSaver& saver);
    virtual void OpenCDTextData(CKavorSaver& saver, short first);
    // Track names and performers of a cue sheet; with first >= 1 the
    // sheet's tracks were added from track first on.
    virtual void OpenCDTextData(const CCueInfo& cue, short first);
    // The disc's CD-Text as packs into buffer (UCDText::kPackBufferSize
    // bytes); their byte count, 0 when the disc has none.
    virtual long GetCDTextPackData(void* buffer);
    virtual CArray* GetTocList() { return fTocList; }
    virtual void SetTocList(CArray* list) { fTocList = list; }
    virtual void DisposeTocList();
    // Keeps the table of contents of the audio CD the disc's tracks come
    // from, so that an opened document knows its CDs again.
    virtual void StoreTOC(unsigned long discID);
    virtual short GetRegionCode() { return 0; }
    virtual short Write(CProgressIndicator* pane, bool noDiscAtOnceNote);
    // Compares track 1 as the disc holds it with the sectors the pipeline
    // produces again: 0 or -1.
    virtual short Verify(tWriteOptions& options, long startAddress, long& answer);
    virtual DiskImageOptions GetDiskImageOptions() { return DiskImageOptions(); }

    short GetCDWriteSpeed();
    short GetDVDWriteSpeed();
    Boolean GetUseHQAudio();
    void SetForceCloseDisc(bool force) { fForceClose = force; }
    long GetNumCopies() const { return fNumCopies; }
    void SetNumCopies(long copies) { fNumCopies = copies; }
    void SetUPC(const unsigned char* upc);
    void GetUPC(unsigned char* upc);
    void GetDiscOptions(tDiscOptions* options);
    void SetDiscOptions(tDiscOptions* options);
    void SubtractTracks(CVoidPtrArray* keep, CVoidPtrArray* candidates);
    // The disc's own changed mark, without its tracks' (a lent track leaves
    // it as it was).
    void SetChanged(Boolean changed) { fChanged = changed; }
    Boolean IsChanged() const { return fChanged; }

protected:
    static TCFString DefaultDiscName();

private:
    long TrackSpacing(CTrack* track, long dataOverhead, long dataMinPause, long audioOverhead,
                      long audioMinPause);
    long ReferencedSize(long size, bool withGaps, bool forNewSession);
    void LayOutTrack(short i, long minPause);
    void JoinAudioTracks(short i, long before, long minPause);
    void ReadDiscName(CKavorSaver& saver);
    void SaveDiscName(CKavorSaver& saver);
    void SaveTocList(CKavorSaver& saver);
    void OpenTocList(CKavorSaver& saver);
    void SaveCDTextList(CKavorSaver& saver, long index);
    void OpenCDTextList(CKavorSaver& saver, short id, short first);
    void ShowDiscTooBig(long needed, long free);
    bool WriteCloses(short fit);
    void CheckMedium();
    void WarnOfLostFeatures();
    void WarnOfTrackAtOncePauses();
    void AllowPregapData();
    void ShowWriteProgress(CProgressIndicator* pane, Boolean discAtOnce, bool noDiscAtOnceNote);
    void RereadMedium();
    long AnswerAfterWrite(const tWriteOptions& options, bool offer);
    bool CompareTrack(CTrack* track, long startAddress, CProgressIndicator* progress, bool& stoppedEarly);
    bool AskToStop();
    bool VerifyChunk(CChunk* chunk, CChunk* own, long address, long count, short blockSize,
                     CProgressIndicator* progress);
    bool ReadBack(CChunk* own, long address, long count, short blockSize);

    CVoidPtrArray* fTracks;
    short fTocType;
    long fNumCopies = 1;
    short fSecondOption = 0;
    short fDiscType;
    Boolean fCanVerify;
    unsigned char fUPC[kMaxUPCLength + 1] = {0};
    TCFString fDiscName;
    unsigned char fFadeSetting = 1;
    unsigned char fMarkerSetting = 0;
    Boolean fChanged = false;
    Boolean fTracksLeased = false;
    CArray* fTocList = nullptr;
    // Set and read on different threads.
    std::atomic<bool> fVerifying{false};
    std::atomic<bool> fCancelVerification{false};
    Boolean fWriteCDText = true;
    Boolean fRequiresBlankMedia = false;
    Boolean fForceClose = false;
    CDiscReference* fDiscReference = nullptr;
    Boolean fAppend = false;
    TCFString fCDText[2];
};
