// The recorder of drives that report MMC-3 profiles and features: CD
// recorders with MMC-3, DVD-R/-RW, DVD+RW/+R and DVD-RAM writers and
// double-density CD writers. The medium type comes from the current
// features, the capabilities from the profile list and the features, and
// DVD write speeds from GET PERFORMANCE and SET STREAMING. DVD media are
// written in one track: a DVD-R at once into a reserved track with a time
// stamp, a DVD+RW or DVD+R sequentially while a DVD+RW formats in the
// background, a DVD-RAM by random writes (CMMC3DriveDVD.cpp); rewritable
// DVDs are blanked by formatting or by zeroing their start
// (CMMC3DriveBlank.cpp); one vendor's recorder prints disc tattoos and
// writes high-quality audio (CMMC3DriveVendor.cpp).
#pragma once

#include "src/recording/mmc/CMMCDrive.h"

#include <cstdint>

class CMMC3Drive : public CMMCDrive {
public:
    // Features of GET CONFIGURATION.
    enum : UInt16 {
        kDVDReadFeature = 0x1F,
        kRandomWritableFeature = 0x20,
        kDVDPlusRWFeature = 0x2A,
        kDVDPlusRFeature = 0x2B,
        kTrackAtOnceFeature = 0x2D,
        kCDMasteringFeature = 0x2E,
        kDVDMinusRWriteFeature = 0x2F,
        kDDCDReadFeature = 0x30,
        kDDCDRWriteFeature = 0x31,
        kDDCDRWWriteFeature = 0x32,
        kRealTimeStreamingFeature = 0x107,
    };

    void GetRecorderInfo(tRecorderInfo& info) override;
    void CheckRecorderCapabilities() override;
    Boolean HasSimulationModeWithCurrentMedia() override;
    Boolean HasBurnProof() override;
    short GetMMCComplianceLevel() override { return 3; }

    short GetMediaType() override;
    short TestUnitReady() override;
    short ReadDiscInformation(tDiscInformationBlock& block) override;
    short GetDiscStatus(bool& writable, bool& blank, bool& erasable) override;
    short GetFreeSpace(long* freeSectors) override;
    virtual short DVDPlusRWGetCapacity(long* blocks);
    virtual short DVDRAMGetCapacity(long* blocks);

    short SelectBlockSize(short size) override;
    short ReadBlocks(long first, long count, char* buffer, short blockSize) override;

    long long GetMediaSpeedMap(unsigned char& mediaType) override;
    short SetSpeed(short speed, short mediaType, Boolean optimumWriteSpeedControl) override;
    short SetDefaultWritePage() override;

    virtual Boolean VerifyDiscTattooSupport();
    virtual Boolean VerifyOptimumWriteSpeedControlSupport();

    // ---- the vendor's extras
    // True when the drive takes write type 8 on an empty CD; the last
    // possible lead-out start (0 on a rewritable disc) and, with optimum
    // write speed control, the speeds under that page come back.
    Boolean HasHighQualityAudio(long* lastLeadOut, long long* speedMap) override;
    short GetDiscTattooInfo(long& first, long& second) override;
    short TattooDisc(long start, long end, char* image, long length) override;

    // ---- unit control
    // A DVD+RW formatting in the background is stopped before it comes out,
    // whether the eject is waited for or not.
    short EjectSynchronous() override;
    short Eject() override;
    void SetupProgressTimer(short requestedSpeed, Boolean isDVD) override;

    // ---- DVD writing (CMMC3DriveDVD.cpp)
    short DVDWriteDisc(CDisc* disc, CProgressIndicator* progress) override;
    short DVDPlusRWWriteDisc(CDisc* disc, CProgressIndicator* progress) override;
    short DVDRAMWriteDisc(CDisc* disc, CProgressIndicator* progress) override;
    virtual short DVDPrepare(CDisc* disc, long blocks);
    virtual short DVDModeSelect(CDisc* disc);
    // SEND DVD STRUCTURE 0x0F with the date and time of now.
    virtual short DVDSetCurrentTimeStamp();
    // The track's blocks, then empty ones up to the next multiple of 16.
    virtual short DVDRecordTrack(CTrack* track, long blocks);
    virtual short DVDPlusRWPrepare(CDisc* disc, Boolean rewritable);
    virtual short DVDPlusRWModeSelect(CDisc* disc);
    virtual short DVDPlusRWRecordTrack(CTrack* track, long blocks);
    // FORMAT UNIT (full, in the background); with clearStart the first 272
    // blocks are zeroed, with waitForFormat the format is waited for.
    virtual short DVDPlusRWFormat(Boolean waitForFormat, Boolean clearStart);
    virtual short DVDPlusRWStopBackgroundFormat();
    virtual short DVDRAMPrepare(CDisc* disc);
    virtual short DVDRAMRecordTrack(CTrack* track, long blocks);

    // ---- blanking (CMMC3DriveBlank.cpp)
    short Blank(unsigned char type, unsigned long address) override;
    virtual short BlankDVDPlusRW(unsigned char type);
    virtual short BlankDVDRAM(unsigned char type);
    virtual short DVDRAMBlank(Boolean wholeDisc);

    // The 20 bytes of the DVD time stamp for a time in seconds since 1970.
    static void MakeTimeStamp(std::int64_t seconds, UInt8* stamp);
    // Seconds to add to the machine's clock for local time: the location
    // record's offset, which this platform does not keep, so 0.
    static long GMTOffset() { return 0; }

    Boolean WritesDVDMinusR() const { return fDVDMinusRWriter; }
    Boolean WritesDVDPlusRW() const { return fDVDPlusRWWriter; }
    Boolean UsesStreamingSpeeds() const { return fStreamingSpeeds; }

protected:
    // Zeroes 16 blocks at 0, 16, ..., 256 (the start a player reads first).
    short ZeroDiscStart();
    // After a cancelled write: the first 272 blocks written empty.
    short ClearWrittenStart(CTrack* track);
    // The status of a DVD+RW's background format; 0 when it cannot be read.
    UInt8 BackgroundFormatStatus();
    void StopFormatBeforeEject();
    void RestoreStreamingDefaults();
    // The reader of track 1 started at the task level, with the volumes
    // flushed and the disc cached; false when cancelled.
    bool StartTrackReader(CDisc* disc, long& sectors);

    // The feature's descriptor; false when the drive does not list it.
    bool ReadFeature(UInt16 feature, UInt8* descriptor, long length);
    void ProbeFeatures();
    bool InquiryTextIs(const char* text, long length);
    // The disc information of a DVD-ROM: a complete disc of one session.
    static void BuildDVDROMDiscInfo(tDiscInformationBlock& block);

    tProfileList fProfiles{};
    Boolean fDVDMinusRWriter = false;
    Boolean fDDCDWriter = false;
    Boolean fDVDPlusRWWriter = false;
    Boolean fRewritableWriter = false;
    Boolean fDVDROMReader = false;
    Boolean fStreamingSpeeds = false;
    Boolean fSetCDSpeedUsable = true;
    Boolean fReadDVDWithRead10 = false;
    Boolean fCDBurnProof = false;
    Boolean fDVDBurnProof = false;
    tWriteSpeedData fWriteSpeeds{};
    SInt32 fSpeedIndex = 0;
};
