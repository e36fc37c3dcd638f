// The recorder: every destination a disc can be written to. The base class
// drives the two write sequences (disc at once, track at once), controls the
// unit, waits for a disc and turns device errors into sense fields and
// alerts; the drive classes and the drive-less recorders replace the steps
// they know better. Status codes are 16-bit: 0 success, 2 CHECK CONDITION,
// 8 BUSY, -50 not supported, -5001 a long operation timed out; write results
// 2, 3 and 4 for preparation, track and closing failures.
#pragma once

#include "base/MacTypes.h"
#include "src/foundation/text/TCFString.h"
#include "src/recording/devices/DeviceTypes.h"
#include "src/recording/tRecorderInfo.h"
#include "src/recording/tWriterDescription.h"

#include <atomic>

class CDisc;
class CTrack;
class CCDDATrack;
class CChunk;
class CProgressIndicator;
class CRecorderTOC;
class CTOC;
class CDTextGroup;
struct tTrackList;
struct tSessionList;
struct tReadTrackInfoData;

// Media types of GetMediaType.
enum : short {
    kMediaCD = 0,
    kMediaDVDMinusR = 1,
    kMediaDoubleDensityCD = 2,
    kMediaDVDPlusR = 3,
    kMediaDVDRAM = 4,
    kMediaOtherDVD = 5,
};

// Unit status of TestUnitReady.
enum : short {
    kUnitReady = 0,
    kUnitNoMedium = 1,
    kUnitError = 2,
    kUnitMediumChanged = 3,
    kUnitBusy = 4,
};

// Write results of WriteDisc and the sequences.
enum : short {
    kWritePrepareFailed = 2,
    kWriteTrackFailed = 3,
    kWriteCloseFailed = 4,
};

class CRecorder {
public:
    // Stands for "no particular disc" where a disc is expected; counts as a
    // disc written track by track.
    static CDisc* const kAnyDisc;

    static constexpr long kSectorBufferSize = 156672; // 64 raw sectors with subcode
    static constexpr short kWaitDialogID = 1100;
    static constexpr short kTapeWaitDialogID = 1101;

    // The user prefers disc-at-once where the recorder can do both.
    static Boolean cPreferDAO;
    // Use the drive's optimum write speed control where it has one.
    static Boolean cUseOWSC;

    CRecorder();
    CRecorder(const CRecorder&) = delete;
    CRecorder& operator=(const CRecorder&) = delete;
    virtual ~CRecorder();

    // ---- life and identity
    virtual short Init(DeviceRef device, const tWriterDescription& description);
    virtual void GetRecorderInfo(tRecorderInfo& info);
    virtual void CheckRecorderCapabilities();
    // The INQUIRY revision as a length-prefixed string of 4 characters.
    virtual short GetFirmware(unsigned char* revision);
    virtual TCFString GetName();
    virtual void GetDescription(TCFString& name, TCFString& bus);
    virtual DeviceRef GetDeviceRef() { return fDevice; }
    virtual short CheckFirmware();

    // ---- capabilities
    virtual long GetMinBlocksPerWriteCmd() { return fMinBlocksPerWriteCmd; }
    virtual Boolean IsMMCATAPI() { return false; }
    virtual Boolean HasSimulationModeWithCurrentMedia() { return HasSimulationMode(); }
    virtual Boolean CanWriteDiscAtOnce(CDisc* disc);
    virtual Boolean CanWriteDisc(CDisc*) { return true; }
    virtual Boolean IsDynatek() { return false; }
    virtual Boolean HasBurnProof() { return fHasBurnProof; }
    virtual void EnableBurnProof(bool enable) { fBurnProofEnabled = enable; }
    virtual Boolean HasHighQualityAudio(long* freeSectors, long long* freeBytes);
    virtual Boolean HasDiscTattoo() { return fHasDiscTattoo; }
    // Whether the drive can erase rewritable media at all, whatever is in it.
    virtual Boolean CanBlank() { return false; }
    virtual Boolean HasOptimumWriteSpeedControl() { return fHasOWSC; }
    virtual short GetDiscCompatibility(unsigned char) { return -1; }
    // Sectors the drive spends before a track written on its own: the
    // default gap.
    virtual long GetTrackOverhead() { return fDefaultGap; }

    // Capability queries on the current feature set (GetFeatures).
    virtual Boolean HasSimulationMode();
    virtual Boolean WritesWrongAudioFormat();
    virtual Boolean CanAudioIndexing();
    virtual Boolean CanWriteUPC();
    virtual Boolean CanWriteISRC();
    virtual Boolean CanEditCopyProhibit();
    virtual Boolean WritesPostGap();
    Boolean CanMultiSession() const { return fCanMultiSession; }
    Boolean CanRead() const { return fCanRead; }
    Boolean HasTray() const { return fDescription.HasTray(); }
    Boolean HasBarcodeReader() const { return fDescription.HasBarcodeReader(); }
    virtual long GetMinimumTAOAudioPause();
    Boolean IsOWSCEnabled();
    const tWriterDescription& GetWriterDescription() const { return fDescription; }
    Boolean IsDriveless() const { return fDriveless; }

    // ---- speeds
    virtual long long GetMediaSpeedMap(unsigned char& flag);
    virtual long long GetSpeedMap();
    virtual Boolean CanSetSpeed(short) { return false; }
    Boolean HasSpeed(short speed);

    // ---- disc tattoo
    virtual short GetDiscTattooInfo(long&, long&) { return -50; }
    virtual short TattooDisc(long, long, char*, long) { return -50; }

    // ---- unit control (CRecorderUnit.cpp)
    virtual void ResetMemory() {}
    virtual short StartUnit();
    virtual short CloseTray() { return StartUnit(); }
    virtual short Eject();
    virtual short EjectSynchronous();
    // 1 keeps the medium in the drive, 0 lets it go.
    virtual short MediumRemoval(short prevent);
    virtual short TestUnitReady();
    virtual short RezeroUnit();
    virtual short DoSelfTest() { return 0; }
    virtual short SelectBlockSize(short size);

    // ---- waiting (main thread)
    // -1 when the user ended the wait, else a fresh TestUnitReady.
    virtual short WaitUntilReady();
    // 0 when a disc is ready, -1 when the user ended the wait.
    virtual short WaitForDisc();

    // ---- reading
    virtual short ReadBlocks(long, long, char*, short) { return -50; }
    virtual short PrepareToVerify() { return 0; }

    // ---- disc state
    virtual short GetDiscStatus(bool& writable, bool& blank, bool& erasable);
    virtual short GetFreeSpace(long* freeSectors);
    virtual short ReadTOC(tTrackList* tracks);
    virtual short ReadSessions(tSessionList* sessions);
    virtual short ReadTrackInfo(tReadTrackInfoData* data, short track, short length);
    virtual short GetDiscApplicationCode(unsigned char*) { return 0; }
    virtual Boolean IsNewDisc();
    virtual short GetNextWritableAddress(long* address, short writeMode);
    virtual short GetStartOfLastSession(long* address);
    virtual short ReadBarcode();
    virtual void GetBarcode(unsigned char* barcode);
    virtual short GetTOC(CRecorderTOC*& toc);
    virtual short GetTOC(CTOC&) { return -1; }
    virtual short ReadCDText(CDTextGroup&) { return -50; }
    virtual Boolean DiscIsRewritable() { return false; }
    virtual short GetMediaType() { return kMediaCD; }
    virtual Boolean IsDVDMedia() { return IsDVDMedia(GetMediaType()); }
    virtual Boolean IsDVDMedia(unsigned char mediaType);
    virtual tMediaInfo GetMediaInfo();

    // ---- errors (CRecorderErrors.cpp)
    virtual short HandleSCSIError(short status, unsigned char report);
    virtual void GetSenseData();
    virtual short ReportSenseData();
    virtual short Recover();
    virtual void ReportSCSIError(short code);
    virtual short SendRecoverCommand();
    // A failed WRITE: the sense read and reported, key 5 with ASC 0x24 shown
    // as 0x21 (block address out of range); other codes reported and returned.
    virtual short HandleWriteError(short status);

    // ---- writing (CRecorderWrite.cpp, CRecorderBlockWrite.cpp)
    virtual short WriteDisc(CDisc* disc, unsigned char closeDisc, unsigned char discAtOnce,
                            CProgressIndicator* progress);
    virtual short Write(char* buffer, long count, short blockSize);
    virtual short WriteXA(char* buffer, long count) { return Write(buffer, count, 2352); }
    virtual short WriteAudio(char* buffer, long count) { return Write(buffer, count, 2352); }
    virtual short DAOWriteDisc(CDisc* disc, unsigned char closeDisc, CProgressIndicator* progress);
    virtual void CancelBurn();
    virtual Boolean BurnCancelled() { return fCancelled; }
    virtual short Blank(unsigned char, unsigned long) { return -50; }
    virtual short RecordEmptySectors(CTrack* track, long sectors);
    virtual void ResetSimulationMode() {}
    // 0 once the drive's cache is on the disc; CHECK CONDITION, unreported,
    // for a flush the drive calls out of sequence; else the failure, shown.
    virtual short FlushCache();
    virtual short SkipSectors(long sectors);
    virtual void SetWritingStatus(CTrack* track, CProgressIndicator* progress);

    // ---- track-at-once
    virtual short TAOWriteDisc(CDisc* disc, unsigned char closeDisc, CProgressIndicator* progress);
    virtual short BeginWriting();
    virtual short FinishWriting(short tocType, unsigned char closeDisc);
    virtual short SetAudioIndices(CCDDATrack*) { return 0; }
    virtual short SetupTrack(CTrack* track);
    virtual short TrackModeSelect(CTrack*) { return 0; }
    virtual short Fixate(char, unsigned char) { return 0; }
    virtual short RecordTrack(CTrack* track, long sectors);
    virtual short WriteTrack(CTrack* track);
    // Closes the session: up to two tries of SendCloseSessionCommand within
    // 300 ticks, a CLOSE TRACK 0xFF after the first CHECK CONDITION.
    virtual short CloseSession();
    virtual short SendCloseSessionCommand();

    // ---- disc-at-once
    virtual short DAOStopWriteSimulation() { return 0; }
    virtual short DAOWriteLeadIn(CDisc* disc);
    virtual short DAOWriteLeadOut(CDisc* disc);
    virtual short DAORecordTrack(CTrack* track, long sectors);
    virtual short DAOPrepare(CDisc* disc, unsigned char closeDisc);
    virtual short DAOInit(CDisc*, unsigned char) { return 0; }
    virtual short DAOCleanup(CDisc*) { return 0; }

    // ---- DVD
    virtual short DVDWriteDisc(CDisc* disc, CProgressIndicator* progress);
    virtual short DVDPlusRWWriteDisc(CDisc*, CProgressIndicator*) { return -50; }
    virtual short DVDRAMWriteDisc(CDisc*, CProgressIndicator*) { return -50; }

    // ---- buffer pacing (drives that tell how much of their buffer is free)
    // Counts the blocks against the estimate of the drive's free buffer and
    // asks the drive only when the estimate runs out.
    short WaitForFreeBuffer(long blocks, short blockSize);
    virtual short ReadBufferCapacity(long* bufferLength, long* blankLength);
    void InvalidateBufferEstimate();

    // ---- statics
    static Boolean GetSimulationMode() { return cSimulationMode; }
    // Returns the previous mode.
    static Boolean SetSimulationMode(unsigned char simulate);
    // The MMC disc type byte: 0x00, 0x10 (CD-I) or 0x20 (CD-ROM XA).
    static UInt8 GetDiscType(CDisc* disc);
    static void GetCurrentRecorderInfo(tRecorderInfo& info);
    // The gaps the current recorder forces before and after a track; after
    // may be null.
    static void GetRecorderAudioTrackSpacing(CDisc* disc, long* before, long* after);
    static void GetRecorderDataTrackSpacing(CDisc* disc, long* before, long* after);
    // The block where a new session would start; throws 1 on a drive error.
    static long GetSessionStart();
    // False only when actual sorts before required (length-prefixed).
    static Boolean FirmwareIsOK(const unsigned char* actual, const unsigned char* required);

protected:
    // The feature flags of one write mode.
    struct tFeatures {
        Boolean testWrite = false;
        Boolean wrongAudioFormat = false;
        Boolean audioIndexing = false;
        Boolean upc = false;
        Boolean isrc = false;
        Boolean copyProhibit = false;
        Boolean writesPostGap = false;
    };

    const tFeatures& GetFeatures() const;

    // One START STOP UNIT (byte 1: immediate; byte 4: start 1, eject 2,
    // load 3), the sense read when the drive refuses it.
    short SendStartStopUnit(UInt8 immediate, UInt8 action);

    // The tries of one block write with a ready command block: up to four,
    // restarted while the drive is not ready (at most kMaxNotReadyRestarts
    // times, then -5001); -50 after the fourth unreported refusal. On success
    // the next write address grows by count when advance is set.
    short SendWrite(unsigned char* cdb, unsigned char cdbLength, tDeviceTransferOptions& options, long count,
                    bool advance);
    // The same for count blocks of blockSize bytes from buffer, sent with the
    // recorder's transfer and sync modes.
    short SendWrite(unsigned char* cdb, unsigned char cdbLength, char* buffer, long count, short blockSize,
                    bool advance);
    // A failure that the drive asks to count as written (base: never).
    virtual Boolean WriteFailureCountsAsWritten() { return false; }
    static constexpr int kWriteTries = 4;
    static constexpr int kMaxNotReadyRestarts = 10;

    // Whether a FlushCache result ends the write: every failure but the
    // unreported one of a flush out of sequence.
    static Boolean FlushFailed(short status);

    // Takes the next full chunk of the pool, waiting without limit.
    CChunk* NextFullChunk();
    // Clears the chunk and sends it on to the empty queue.
    static void PassOn(CChunk* chunk);
    void SetProgressText(short item);
    void PostUnreadableNotes();
    void CountUnreadable(CTrack* track);

    DeviceRef fDevice = 0;
    SInt32 fTransferMode = 0;
    tDeviceSyncMode fSyncMode = 0;
    SInt16 fDefaultGap = 2;
    Boolean fCanWriteDAO = false;
    Boolean fCanWriteTAO = true;
    Boolean fCanRead = true;
    Boolean fCanMultiSession = true;
    tFeatures fTAOFeatures;
    tFeatures fDAOFeatures;
    char* fSectorBuffer = nullptr;
    Str255 fBarcode = {};
    CProgressIndicator* fProgress = nullptr;
    Boolean fDataWritten = false;
    SInt16 fUnreadableChunks = 0;
    SInt16 fWaitDialogID = kWaitDialogID;
    SInt8 fTocType = 0;
    SInt16 fSenseTableID = 128;
    SInt32 fNextWriteAddress = 0;
    SInt16 fSenseKey = 0;
    SInt16 fSenseASC = 0;
    SInt16 fSenseASCQ = 0;
    Boolean fDriveless = false;
    tWriterDescription fDescription;
    Boolean fHasBurnProof = false;
    Boolean fBurnProofEnabled = false;
    Boolean fHasDiscTattoo = false;
    Boolean fHasOWSC = false;
    SInt32 fLeadInBlocks = 0;
    SInt32 fLeadOutBlocks = 0;
    Boolean fLeadInDone = false;
    Boolean fDiscAtOnce = false;
    Boolean fFirstTrack = false;
    Boolean fLastTrack = false;
    SInt16 fTrackNumber = 0;
    UInt8 fDiscType = 0;
    Boolean fCloseDisc = false;
    SInt32 fWriteSpeed = 0;
    SInt32 fMinBlocksPerWriteCmd = 0;
    CRecorderTOC* fTOC = nullptr;
    TCFString fWritingStatusFormat;
    std::atomic<bool> fCancelled{false};

    // Buffer pacing: on for drives whose free buffer is worth asking for.
    Boolean fBufferPacing = false;
    Boolean fBufferEstimateValid = false;
    SInt32 fBufferEstimate = 0x7FFFFFFF;

    // Tracks of the write in progress that had unreadable chunks.
    Boolean fUnreadableData = false;
    Boolean fUnreadableAudio = false;

    // Set while a recovery runs, so that the sense it reads starts no other.
    Boolean fRecovering = false;

    static Boolean cSimulationMode;
    // Tick count of the next poll of a wait dialog.
    static UInt32 cNextCheck;

private:
    class StWaitDialog;
    static Boolean WritesDiscAtOnce(CDisc* disc);
};

// The current recorder, null when none is chosen.
extern CRecorder* gRecorder;
