// The recorder of drives that report MMC-3 profiles and features: CD
// recorders with MMC-3, DVD-R/-RW, DVD+RW/+R and DVD-RAM writers and
// double-density CD writers. The medium type comes from the current
// features, the capabilities from the profile list and the features, and
// DVD write speeds from GET PERFORMANCE and SET STREAMING.
#pragma once

#include "src/recording/mmc/CMMCDrive.h"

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

    Boolean WritesDVDMinusR() const { return fDVDMinusRWriter; }
    Boolean WritesDVDPlusRW() const { return fDVDPlusRWWriter; }
    Boolean UsesStreamingSpeeds() const { return fStreamingSpeeds; }

protected:
    // The feature's descriptor; false when the drive does not list it.
    bool ReadFeature(UInt16 feature, UInt8* descriptor, long length);
    void ProbeFeatures();
    bool InquiryTextIs(const char* text, long length);
    // The disc information of a DVD-ROM: a complete disc of one session.
    static void BuildDVDROMDiscInfo(tDiscInformationBlock& block);

    tProfileList fProfiles;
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
    tWriteSpeedData fWriteSpeeds;
    SInt32 fSpeedIndex = 0;
};
