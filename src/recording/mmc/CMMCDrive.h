// The recorder of every CD recorder that speaks the SCSI Multi-Media
// Commands: its identification and capabilities from the inquiry data and
// the capabilities page, its write speeds, the state of the disc in the drive
// (disc and track information, free space, table of contents and sessions),
// unit control, sense handling and buffer-underrun protection. Commands come
// from UMMC and go through UDevices.
#pragma once

#include "src/recording/CRecorder.h"
#include "src/recording/cdtext/PWSubcodeGenerator.h"
#include "src/recording/mmc/MMCRecords.h"
#include "src/recording/devices/tDriveID.h"
#include "src/recording/mmc/tMMCDriveDescription.h"

#include <vector>

class CMMCDrive : public CRecorder {
public:
    // Flag byte A of the drive description.
    enum : UInt8 {
        kNoImmediateSync = 0x01,
        kNoSessionAtOnce = 0x08,
        kSessionAtOnceAccepted = 0x80,
    };
    // Flag byte B.
    enum : UInt8 {
        kForceBurnProof = 0x01,
        kCheckSessionFormat = 0x02,
        kHasJustLink = 0x04,
        kBusyWriteCountsAsWritten = 0x08,
        kPollByClosingSession = 0x20,
        kNoCloseInSimulation = 0x40,
        kWriteContinueAudio = 0x10,
        kStartAfterFirstWrite = 0x80,
    };
    // Flag byte C.
    enum : UInt8 {
        kRawWithCDText = 0x40,
        kNoSessionAtOnceWithCDText = 0x80,
    };

    CMMCDrive();
    ~CMMCDrive() override;

    // ---- life and identity
    short Init(DeviceRef device, const tWriterDescription& description) override;
    virtual short InitMMCDrive(DeviceRef device, const tDriveID& id, const tMMCDriveDescription& description);
    void GetRecorderInfo(tRecorderInfo& info) override;
    void CheckRecorderCapabilities() override;
    Boolean IsMMCATAPI() override { return fATAPIStyle; }
    virtual short GetMMCComplianceLevel() { return 1; }
    const tMMCDriveDescription& GetMMCDescription() const { return fMMC; }

    // ---- speeds
    long long GetMediaSpeedMap(unsigned char& mediaType) override;
    long long GetSpeedMap() override;
    virtual short SetSpeed(short speed, short mediaType, Boolean optimumWriteSpeedControl);
    // 0 when the page cannot be read.
    virtual short CurrentWriteSpeed(short mediaType);
    static short MMCToRealSpeed(long kBPerSecond) { return short((kBPerSecond + 88) / 176); }
    static short DVDToRealSpeed(long kBPerSecond) { return short((kBPerSecond + 705) / 1410); }
    // The speeds a capabilities page adds to a speed map: 1x and every even
    // speed below the fastest when the map is empty, and the fastest itself.
    static UInt64 AddPageSpeeds(UInt64 map, const tCDCapabilitiesAndStatusPage& page);

    Boolean CanWriteDisc(CDisc* disc) override;

    // ---- unit control
    void ResetMemory() override;
    short StartUnit() override;
    short CloseTray() override;
    short TestUnitReady() override;
    short DoSelfTest() override;
    short SelectBlockSize(short) override { return 0; }
    short ReadBlocks(long first, long count, char* buffer, short blockSize) override;
    void ResetSimulationMode() override { SetDefaultWritePage(); }
    virtual short SetDefaultWritePage();
    virtual short ReserveTrack(long blocks);

    // ---- disc state
    virtual short ReadDiscInformation(tDiscInformationBlock& block);
    virtual short ReadTrackInformation(UInt8 track, tTrackInformationBlock& block);
    // received, when given, tells how many bytes of the reply arrived.
    virtual short MMCReadTOC(UInt8 format, UInt8 trackOrSession, UInt16 length, char* buffer,
                             long* received = nullptr);
    virtual Boolean HasPMA();
    short GetDiscStatus(bool& writable, bool& blank, bool& erasable) override;
    Boolean DiscIsRewritable() override;
    Boolean CanBlank() override { return fCanBlank; }
    short GetFreeSpace(long* freeSectors) override;
    short GetNextWritableAddress(long* address, short writeMode) override;
    short GetStartOfLastSession(long* address) override;
    short ReadTOC(tTrackList* tracks) override;
    short ReadSessions(tSessionList* sessions) override;
    short GetTOC(CRecorderTOC*& toc) override { return CRecorder::GetTOC(toc); }
    short GetTOC(CTOC& toc) override;
    short ReadBarcode() override;
    static Boolean TOCHasDataTracks(const tTrackList& tracks);

    // ---- errors
    void GetSenseData() override;
    short SendRecoverCommand() override;
    virtual Boolean CheckForDamagedTrack();
    virtual UInt8 GetDamagedTrackNumber();
    // On the last sense data.
    virtual Boolean DeviceIsBusy();
    virtual Boolean OperationIsComplete(short code);

    // ---- track-at-once writing
    short SetupTrack(CTrack* track) override;
    // Sends the write parameters page for a track (null: a copy-prohibited
    // audio track of 2352-byte sectors) and keeps it for the closing.
    short TrackModeSelect(CTrack* track) override;
    virtual void SetupProgressTimer(short requestedSpeed, Boolean isDVD);
    short Write(char* buffer, long count, short blockSize) override;
    short WriteXA(char* buffer, long count) override;
    virtual short Write2056(char* buffer, long count);
    short FlushCache() override;
    virtual short SendFlushCacheCommand();
    short Fixate(char tocType, unsigned char closeDisc) override;
    short CloseSession() override;
    short SendCloseSessionCommand() override;
    short Blank(unsigned char type, unsigned long address) override;
    virtual short SendBlankCommand(unsigned char type, unsigned long address);
    // Waits, a poll a second, for a command sent with the immediate bit;
    // -5001 once ticks have passed, 1 when cancellable and cancelled.
    virtual short PollForCompletion(short code, long ticks, Boolean sessionOperation, Boolean cancellable);
    const tWriteParametersPage& GetSavedWritePage() const { return fWritePage; }

    // ---- CD-Text (-1 when the disc has none)
    short ReadCDText(CDTextGroup& group) override;

    // ---- disc at once (CMMCDriveDAO.cpp): session at once with a cue
    // sheet, or raw with every block's sub-channel made here.
    short WriteAudio(char* buffer, long count) override;
    short DAOPrepare(CDisc* disc, unsigned char closeDisc) override;
    short DAOWriteLeadIn(CDisc* disc) override;
    // 0, or kWriteCloseFailed when the raw lead-out failed; else the flush.
    short DAOWriteLeadOut(CDisc* disc) override;
    short DAOStopWriteSimulation() override;
    virtual short DAOModeSelect(CDisc* disc);
    virtual short DAOGetLeadInInfo();
    virtual short DAOWriteCDText(CDisc* disc);
    // The cue sheet into buffer; its length.
    virtual long DAOPrepareTOC(CDisc* disc, UInt8* buffer);
    virtual short DAOSendTOC(CDisc* disc);
    virtual short WriteContinue(char* buffer, long count, short blockSize);
    virtual short RawDAOGetSessionInfo(SInt32& lastLeadOutStart, Boolean& rewritable);
    virtual short RawDAOWrite(char* buffer, long count);
    virtual short RawDAOWriteEmptySectors(long count);
    virtual short RawDAOWriteLeadIn() { return RawDAOWriteEmptySectors(fLeadInBlocks); }
    virtual short RawDAOWriteLeadOut() { return RawDAOWriteEmptySectors(fLeadOutBlocks); }
    Boolean IsRawDAO() const { return fRawDAO; }
    short GetRawBlockSize() const { return fRawBlockSize; }
    SInt32 GetLeadInBlocks() const { return fLeadInBlocks; }
    void SuppressCDTextLeadIn(bool suppress) { fSuppressCDTextLeadIn = suppress ? 1 : 0; }

    // ---- buffer-underrun protection
    virtual short VerifyJustLinkSupport();
    virtual short SetupJustLink();

protected:
    // The disc-status flags from the drive's disc information, and its
    // background format status; a disc never formatted counts as empty.
    short ReadDiscStatusFlags(bool& writable, bool& blank, bool& erasable, UInt8* background);
    Boolean WriteFailureCountsAsWritten() override;
    // The page for a track: the table of write parameters over what the
    // drive reported.
    void FillWritePage(tWriteParametersPage& page, CTrack* track, short sectorSize, bool audio, bool copyProhibited,
                       short mediaType);
    // Sends the page; a data block type 11 the drive does not keep is sent
    // again as 13, and 2056-byte sectors go as 2332 from then on.
    short SelectWritePage(tWriteParametersPage& page);
    // Sleeps a second between polls of command until its reply is final.
    template <class Command> short PollUntilFinal(UInt32 started, long ticks, Boolean cancellable, Command command);
    short GetCapabilitiesAndStatusPage(tCDCapabilitiesAndStatusPage& page);
    // The drive has answered that the disc is blank (the description asks
    // for this test before the table of contents is read).
    bool ReportsBlankDisc();
    // READ TOC's header first, then the whole reply (at most maxLength
    // bytes) into reply; the code of the last command, -108 without memory.
    // An invalid-field answer leaves reply empty and succeeds; a reply that
    // ends before its length word says, or whose two answers disagree, is
    // UDevices::kBadReplyErr.
    short ReadWholeTOC(UInt8 format, UInt8 trackOrSession, bool roundUpForUSB, std::vector<UInt8>& reply,
                       long maxLength);
    bool OnUSBBus() const;

    Boolean fATAPIStyle = false;
    tMMCDriveDescription fMMC;
    tDriveID fDriveID;
    UInt64 fSpeedMap = 0;
    Boolean fCanBlank = false;
    short fMaxReadSpeed = 0;
    UInt16 fBufferSizeKB = 0;
    // The page of the last TrackModeSelect, sent again to close the session.
    tWriteParametersPage fWritePage = {};
    // The drive refused data block type 11: 2056-byte sectors go as 2332.
    Boolean fSend2056As2332 = false;

    // Disc at once.
    void FillDAOPage(tWriteParametersPage& page, CDisc* disc, bool raw);
    short PrepareRawDAO(CDisc* disc);
    UInt32 fSuppressCDTextLeadIn = 0;
    Boolean fRawDAO = false;
    short fRawBlockSize = 2368;
    PQSubcodeGenerator fPQ;
    PWSubcodeGenerator fPW{fPQ};
};
