/*
 * Works out from a drive's profiles and features what it can write, then picks for each medium
 * between the CMMCDrive methods and its own DVD ones. CheckRecorderCapabilities must run first and
 * again after changes, since GetMediaType considers only the kinds its flags allow, and most other
 * methods branch on that medium. Write speeds are read when needed, kept in fWriteSpeeds and
 * shared by GetMediaSpeedMap and SetSpeed.
 */
#include "src/recording/mmc/CMMC3Drive.h"

#include "src/recording/devices/DriveVolumes.h"
#include "src/recording/devices/UDevices.h"
#include "src/recording/mmc/UMMC.h"
#include "src/recording/mmc/UMMC3.h"

#include <cstring>

namespace {

constexpr OSErr kCheckCondition = 2;
constexpr short kReadTries = 3;
constexpr long kFeatureSize = 16;
constexpr UInt64 kUSBSpeeds = 0x0F;

enum : UInt16 {
    kCDRWProfile = 0x0A,
    kDVDROMProfile = 0x10,
    kDVDMinusRProfile = 0x11,
    kDVDMinusRWRestrictedProfile = 0x13,
    kDVDPlusRWProfile = 0x1A,
    kDDCDRProfile = 0x21,
    kDDCDRWProfile = 0x22,
};

bool Bit(UInt8 byte, int bit) { return (byte >> bit) & 1; }
char* Bytes(UInt8* p) { return reinterpret_cast<char*>(p); }

} // namespace

bool CMMC3Drive::ReadFeature(UInt16 feature, UInt8* descriptor, long length) {
    if (UMMC3::GetFeatureDescriptor(fDevice, Bytes(descriptor), length, feature) != 0)
        return false;
    // The descriptor begins with its feature code. A reply that starts with another code means the
    // drive lacks the feature asked for, so callers may use the buffer only after true.
    return ReadBE16(descriptor) == feature;
}

bool CMMC3Drive::InquiryTextIs(const char* text, long length) {
    UInt8 inquiry[36] = {};
    UDevices::Inquiry(fDevice, inquiry, sizeof inquiry, 0);
    // The vendor text (8 bytes) and product text (16 bytes) start at offset 8 of inquiry data, so
    // length may be at most 24. The buffer starts as zeros, so an inquiry that delivers nothing
    // matches no name.
    return std::memcmp(inquiry + 8, text, std::size_t(length)) == 0;
}

void CMMC3Drive::CheckRecorderCapabilities() {
    CMMCDrive::CheckRecorderCapabilities();
    // The base class's answer is the starting value for CD; ProbeFeatures can raise it but does
    // not lower it. DVD starts at false and needs a feature to say otherwise.
    fCDBurnProof = fHasBurnProof;
    fDVDBurnProof = false;
    fSetCDSpeedUsable = true;
    fSpeedIndex = 0;
    // The speeds of another medium are asked for afresh.
    fWriteSpeeds.Clear();

    fProfiles.Clear();
    UMMC3::GetProfileList(fDevice, fProfiles);
    fDVDMinusRWriter = UMMC3::HasProfile(fProfiles, kDVDMinusRProfile);
    fDVDROMReader = UMMC3::HasProfile(fProfiles, kDVDROMProfile);
    fRewritableWriter =
        UMMC3::HasProfile(fProfiles, kCDRWProfile) || UMMC3::HasProfile(fProfiles, kDDCDRWProfile);
    fDDCDWriter = UMMC3::HasProfile(fProfiles, kDDCDRProfile);
    fDVDPlusRWWriter = UMMC3::HasProfile(fProfiles, kDVDPlusRWProfile);
    fCanBlank = UMMC3::HasProfile(fProfiles, kDVDMinusRWRestrictedProfile) || fRewritableWriter;

    ProbeFeatures();
    // A drive whose features deny both ways of writing is still taken to write disc-at-once, and
    // track-at-once too if it has a rewritable profile.
    if (!fCanWriteDAO && !fCanWriteTAO) {
        fCanWriteDAO = true;
        fCanWriteTAO = fRewritableWriter;
    }
    fHasDiscTattoo = VerifyDiscTattooSupport();
    fHasOWSC = VerifyOptimumWriteSpeedControlSupport();
    // Must follow ProbeFeatures, which would otherwise overwrite the flag for this model.
    if (InquiryTextIs("TOSHIBA DVD-ROM SD-R6012", 24))
        fStreamingSpeeds = true;
}

// What the features say of streaming, session-at-once, track-at-once and
// DVD writing.
void CMMC3Drive::ProbeFeatures() {
    UInt8 f[kFeatureSize] = {};
    if (!ReadFeature(kRealTimeStreamingFeature, f, sizeof f)) {
        fStreamingSpeeds = false;
    } else if (f[3] > 0) {
        // Byte 3 is the length of the data after the 4-byte header, so byte 4 means something only
        // when it is above 0. A feature present without data counts as supporting streaming
        // speeds.
        fStreamingSpeeds = Bit(f[4], 1);
        fSetCDSpeedUsable = Bit(f[4], 3);
    } else {
        fStreamingSpeeds = true;
    }
    if (fDDCDWriter)
        fStreamingSpeeds = true;

    if (!ReadFeature(kCDMasteringFeature, f, sizeof f)) {
        // Not final: the DVD-R write feature further down can turn disc-at-once on again, so the
        // CD features have to be read before it.
        fCanWriteDAO = false;
    } else {
        fMMC.flagsA |= kSessionAtOnceAccepted;
        // Bit 5 tells whether session-at-once works, and the stored flag has the opposite sense: a
        // set bit clears kNoSessionAtOnce, a clear bit sets it.
        fMMC.flagsA = UInt8(Bit(f[4], 5) ? fMMC.flagsA & ~kNoSessionAtOnce : fMMC.flagsA | kNoSessionAtOnce);
        fDAOFeatures.testWrite = Bit(f[4], 2);
        // Both CD features can switch this on, and neither switches it off, so one of them is
        // enough.
        if (Bit(f[4], 6))
            fCDBurnProof = true;
    }
    if (!ReadFeature(kTrackAtOnceFeature, f, sizeof f)) {
        fCanWriteTAO = false;
    } else {
        fTAOFeatures.testWrite = Bit(f[4], 2);
        if (Bit(f[4], 6))
            fCDBurnProof = true;
    }
    if (fDVDMinusRWriter && ReadFeature(kDVDMinusRWriteFeature, f, sizeof f)) {
        fCanWriteDAO = true;
        fDVDBurnProof = Bit(f[4], 6);
        // Only raises the flags: a clear bit leaves what the CD features said of test writing.
        if (Bit(f[4], 2))
            fDAOFeatures.testWrite = fTAOFeatures.testWrite = true;
    }
    if (fDVDPlusRWWriter && ReadFeature(kDVDPlusRWFeature, f, sizeof f)) {
        // Bit 0 is the feature's write bit; without it the drive only reads DVD+RW and must not be
        // treated as a writer.
        if (!Bit(f[4], 0))
            fDVDPlusRWWriter = false;
        fDVDBurnProof = false;
        fStreamingSpeeds = true;
    }
}

Boolean CMMC3Drive::VerifyDiscTattooSupport() { return InquiryTextIs("YAMAHA  CRW-F1", 14); }

Boolean CMMC3Drive::VerifyOptimumWriteSpeedControlSupport() { return InquiryTextIs("YAMAHA  CRW-F1", 14); }

void CMMC3Drive::GetRecorderInfo(tRecorderInfo& info) {
    CMMCDrive::GetRecorderInfo(info);
    info.burnProof = fCDBurnProof || fDVDBurnProof;
    info.flag3 = fRewritableWriter || fDDCDWriter;
    info.flag4 = fDVDMinusRWriter || fDVDPlusRWWriter;
}

Boolean CMMC3Drive::HasBurnProof() {
    // The medium is asked about only when the CD and DVD answers differ; otherwise fHasBurnProof
    // stays as it was.
    if ((fDVDMinusRWriter || fDVDPlusRWWriter) && fCDBurnProof != fDVDBurnProof)
        fHasBurnProof = IsDVDMedia() ? fDVDBurnProof : fCDBurnProof;
    return fHasBurnProof;
}

Boolean CMMC3Drive::HasSimulationModeWithCurrentMedia() {
    // DVD+R and DVD+RW share this media type, and neither is offered a test write whatever the
    // drive can do with other discs.
    if (fDVDPlusRWWriter && GetMediaType() == kMediaDVDPlusR)
        return false;
    return HasSimulationMode();
}

short CMMC3Drive::GetMediaType() {
    auto current = [this](UInt16 feature) { return UMMC3::FeatureIsCurrent(fDevice, feature); };
    // The tests run from special to general. The DVD read feature can be current for a writable
    // disc too, so it is tried after the write features and then means a DVD that cannot be
    // written here.
    if (fDVDPlusRWWriter && (current(kDVDPlusRWFeature) || current(kDVDPlusRFeature)))
        return kMediaDVDPlusR;
    if (fDVDMinusRWriter) {
        if (current(kDVDMinusRWriteFeature))
            return kMediaDVDMinusR;
        if (current(kRandomWritableFeature))
            return kMediaDVDRAM;
        if (current(kDVDReadFeature))
            return kMediaOtherDVD;
    }
    if (fDDCDWriter && (current(kDDCDReadFeature) || current(kDDCDRWriteFeature) || current(kDDCDRWWriteFeature)))
        return kMediaDoubleDensityCD;
    if (fDVDROMReader && current(kDVDReadFeature))
        return kMediaOtherDVD;
    return kMediaCD;
}

// A drive whose tray stands open says so in its media event.
short CMMC3Drive::TestUnitReady() {
    short result = CMMCDrive::TestUnitReady();
    // Only the general unit error is looked into further; ready and the more exact states are
    // returned unchanged.
    if (result != kUnitError)
        return result;
    tMediaEventStatus status;
    if (UMMC3::GetMediaEventStatus(fDevice, status) == 0 && status.TrayOpen())
        return kUnitNoMedium;
    return result;
}

void CMMC3Drive::BuildDVDROMDiscInfo(tDiscInformationBlock& block) {
    block.Clear();
    // Describes a finished disc with one session and one track. The length leaves out its own two
    // bytes, so 32 stands for a 34-byte block. 0x0E is binary 1110: the low two bits (2) say the
    // disc is complete, the next two (3) that its last session is.
    WriteBE16(block.bytes, 32);
    block.bytes[2] = 0x0E;
    block.bytes[3] = block.bytes[4] = block.bytes[5] = block.bytes[6] = 1;
}

short CMMC3Drive::ReadDiscInformation(tDiscInformationBlock& block) {
    short result = UMMC::ReadDiscInformation(fDevice, block);
    if (result == 0)
        return 0;
    // Sense data belongs to the command that just failed, so it is fetched before the queries
    // below send new ones.
    if (result == kCheckCondition)
        GetSenseData();
    // A pressed DVD may refuse this command although nothing is wrong. If a readable DVD is
    // current and the unit ready, a made-up block is returned as success.
    if (fDVDROMReader && UMMC3::FeatureIsCurrent(fDevice, kDVDReadFeature) && TestUnitReady() == kUnitReady) {
        BuildDVDROMDiscInfo(block);
        return 0;
    }
    if (result == kCheckCondition)
        return ReportSenseData();
    ReportSCSIError(result);
    return result;
}

short CMMC3Drive::GetDiscStatus(bool& writable, bool& blank, bool& erasable) {
    if (!IsDVDMedia())
        return CMMCDrive::GetDiscStatus(writable, blank, erasable);
    writable = blank = erasable = false;
    // A drive that is not ready gives three false flags and a result of 0, not an error.
    if (TestUnitReady() != kUnitReady)
        return 0;
    UInt8 background = 0;
    short result = ReadDiscStatusFlags(writable, blank, erasable, &background);
    if (result != 0)
        return result;
    // A DVD+RW whose background format runs can be written from the start.
    if (fDVDPlusRWWriter && !blank && (background == 1 || background == 2)) {
        long free = 0;
        // GetFreeSpace gives 0 blocks for a disc with mounted volumes, so such a disc is not
        // turned into a blank one here.
        if (GetFreeSpace(&free) == 0 && free > 0)
            blank = writable = true;
    }
    return 0;
}

short CMMC3Drive::GetFreeSpace(long* freeSectors) {
    short medium = GetMediaType();
    if (!IsDVDMedia(UInt8(medium)))
        return CMMCDrive::GetFreeSpace(freeSectors);
    CheckForDamagedTrack();
    SetDefaultWritePage();
    *freeSectors = 0;
    // A rewritable disc the system has mounted is in use: it offers no room
    // to write until its volumes are gone.
    if ((medium == kMediaDVDPlusR || medium == kMediaDVDRAM) && DriveHasMountedVolumes(this))
        return 0;
    if (medium == kMediaDVDPlusR)
        return DVDPlusRWGetCapacity(freeSectors);
    if (medium == kMediaDVDRAM)
        return DVDRAMGetCapacity(freeSectors);
    // What remains is a DVD-R or another DVD, which has room only while its first track is blank.
    tTrackInformationBlock track;
    short result = ReadTrackInformation(1, track);
    if (result == 0 && track.IsBlank())
        *freeSectors = track.FreeBlocks();
    return result;
}

short CMMC3Drive::DVDPlusRWGetCapacity(long* blocks) {
    *blocks = 0;
    tDiscInformationBlock information;
    short result = UMMC::ReadDiscInformation(fDevice, information);
    if (result != 0)
        return result;
    UInt8 background = information.BackgroundFormatStatus();
    // A disc that is neither empty nor in background formatting (1 or 2) offers no space. This is
    // the same pair of values GetDiscStatus looks for before it asks for the free space.
    if (information.DiscStatus() != tDiscInformationBlock::kDiscEmpty && background != 1 && background != 2)
        return 0;
    // If the device cannot be acquired, the answer is 0 blocks without an error. Once acquired, it
    // is released below whether or not the descriptor could be read.
    if (UDevices::AcquireDevice(fDevice, true) != 0)
        return 0;
    tFormattableCapacityDescriptor capacity;
    result = UMMC3::GetDVDPlusRWMaxCapacityDescriptor(fDevice, capacity);
    if (result == 0)
        *blocks = long(capacity.NumBlocks());
    UDevices::ReleaseDevice(fDevice, true);
    return result;
}

short CMMC3Drive::DVDRAMGetCapacity(long* blocks) {
    *blocks = 0;
    tTrackInformationBlock track;
    short result = UMMC::ReadTrackInformation(fDevice, track, 1);
    // The full track size is given, whatever has been written, since DVD-RAM can be overwritten in
    // place.
    if (result == 0)
        *blocks = track.TrackSize();
    return result;
}

short CMMC3Drive::SelectBlockSize(short size) {
    // The choice is made here once and used by each later ReadBlocks, so it holds for the medium
    // present at this call. Select the block size again after a disc change.
    fReadDVDWithRead10 = size == 2048 && IsDVDMedia();
    return 0;
}

short CMMC3Drive::ReadBlocks(long first, long count, char* buffer, short blockSize) {
    if (fReadDVDWithRead10)
        return UDevices::ReadWriteBlocks(fDevice, buffer, first, count, blockSize, kDeviceRead, fTransferMode,
                                         kReadTries);
    return CMMCDrive::ReadBlocks(first, count, buffer, blockSize);
}

long long CMMC3Drive::GetMediaSpeedMap(unsigned char& mediaType) {
    mediaType = UInt8(GetMediaType());
    if (!IsDVDMedia(mediaType) || !fStreamingSpeeds)
        return CMMCDrive::GetMediaSpeedMap(mediaType);
    UInt64 map = 0;
    if (HandleSCSIError(UMMC3::GetWriteSpeeds(fDevice, fWriteSpeeds), true) == 0) {
        bool dvd = mediaType == kMediaDVDMinusR || mediaType == kMediaDVDPlusR;
        for (short i = 0; i < fWriteSpeeds.Count(); ++i) {
            short speed = UMMC3::WriteSpeedDescriptorToSpeed(fWriteSpeeds.Descriptor(i), dvd);
            // Speeds outside 1 to 64 have no bit in the map and are left out. Speeds 2, 4 and 8
            // set bits 1, 3 and 7, which gives 0x8A.
            if (speed >= 1 && speed <= 64)
                map |= UInt64(1) << (speed - 1);
        }
    }
    // A failed query and a list without usable speeds both fall back to the drive's general map.
    if (map == 0)
        return GetSpeedMap();
    // The mask keeps speeds 1 to 4: 0x8A becomes 0x0A, speeds 2 and 4. It comes after the fallback
    // test, so a list with only faster speeds gives an empty map.
    if (OnUSBBus())
        map &= kUSBSpeeds;
    return (long long)map;
}

short CMMC3Drive::SetSpeed(short speed, short mediaType, Boolean optimumWriteSpeedControl) {
    if ((mediaType != kMediaDVDMinusR && mediaType != kMediaDVDPlusR) || !fStreamingSpeeds)
        return CMMCDrive::SetSpeed(speed, mediaType, optimumWriteSpeedControl);
    // The list is read only if none is held. CheckRecorderCapabilities empties it, so that must
    // run after a change of medium or the old disc's speeds are used.
    if (fWriteSpeeds.Count() <= 0) {
        short result = UMMC3::GetWriteSpeeds(fDevice, fWriteSpeeds);
        if (result != 0)
            return HandleSCSIError(result, true);
    }
    fSpeedIndex = UMMC3::FindSpeedDescriptorIndex(fWriteSpeeds, speed, true);
    return HandleSCSIError(UMMC3::SetStreaming(fDevice, fWriteSpeeds.Descriptor(short(fSpeedIndex))), true);
}

// The page at rest for the DVD and double-density media the drive writes.
short CMMC3Drive::SetDefaultWritePage() {
    short medium = GetMediaType();
    bool dvdMinus = fDVDMinusRWriter && medium == kMediaDVDMinusR;
    bool ddcd = fDDCDWriter && medium == kMediaDoubleDensityCD;
    bool dvdPlus = fDVDPlusRWWriter && medium == kMediaDVDPlusR;
    // The medium counts only together with the matching writer flag; CDs and everything else get
    // the base class's page.
    if (!dvdMinus && !ddcd && !dvdPlus)
        return CMMCDrive::SetDefaultWritePage();
    tWriteParametersPage page;
    short result = UMMC::GetWriteParametersPage(fDevice, page);
    if (result == 0) {
        page.bytes[0] &= 0x3F;
        // DVD-R rests in session-at-once with track mode 5; DVD+R, DVD+RW and double-density CD
        // take track-at-once with mode 4. Test writing is switched off, so a simulation does not
        // leave its setting behind.
        page.SetWriteType(dvdMinus ? tWriteParametersPage::kSessionAtOnce : tWriteParametersPage::kTrackAtOnce);
        page.SetTestWrite(false);
        page.SetBufferUnderrunFree(false);
        page.SetMultiSession(0);
        page.SetFixedPacket(false);
        page.SetTrackMode(dvdMinus ? 5 : 4);
        page.SetDataBlockType(ddcd ? 10 : 8);
        if (ddcd) {
            page.SetCopy(false);
            page.SetSessionFormat(0x20);
        }
        result = UDevices::SetModePage(fDevice, Bytes(page.bytes), 0);
    }
    // Covers both commands, as result holds the failed read or the outcome of the mode select. The
    // sense data is fetched but not reported; the caller gets the plain code.
    if (result == kCheckCondition)
        GetSenseData();
    return result;
}
