/*
 * Supplies the sectors of a data track that is read from a disc in a drive. UseTrack takes the
 * range and sector size from the table of contents; ReadFirstSectors then sets the position and
 * the drive's quiescence, ReadSectors moves on through the range, and DoneWriting puts the
 * quiescence back. With a backing store, reads go to the base class instead. Raw Form 1 sectors
 * are checked on the way and, on a mismatch, rebuilt from a 2048-byte read.
 */
#include "src/disc/tracks/CDataTrackData.h"

#include "src/audio/CTOC.h"
#include "src/audio/drives/UCDDriverPool.h"
#include "src/disc/chunks/GenEDC.h"
#include "src/foundation/system/UCarbon.h"
#include "src/images/sectors/USector.h"
#include "src/recording/devices/UDevices.h"
#include "src/recording/mmc/UMMC.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr long kRawSize = 2352;
constexpr long k2KSize = 2048;
// Link blocks after a track's data, and the pregap of the track after it.
constexpr long kRunOut = 2;
constexpr long kNextPregap = 150;
constexpr long kModeOffset = 15;
constexpr long kSubmodeOffset = 18;
constexpr UInt8 kForm2Bit = 0x20;
constexpr long kEDCStart = USector::kSubheaderOffset;
// The Form 1 EDC covers the subheader and the data, not the sync and header before them.
constexpr long kEDCLength = USector::kForm1EDCOffset - USector::kSubheaderOffset;
// Device reads as the drive's own driver makes them.
constexpr tDeviceIODirection kReadDirection = 0;
constexpr tDeviceTransferMode kBlindTransfer = 0;
constexpr unsigned char kReadRetries = 4;

// Mode 1 and Form 2 sectors fail this test and so pass through ReadXASectors unchecked.
bool IsForm1(const char* sector) {
    return UInt8(sector[kModeOffset]) == 2 && !(UInt8(sector[kSubmodeOffset]) & kForm2Bit);
}

} // namespace

CDataTrackData::CDataTrackData() = default;

CDataTrackData::~CDataTrackData() = default;

void CDataTrackData::GetDescription(TCFString& name, TCFString&, TCFString*) {
    name = TCFString(kStrings, kTrackItem) + TCFString::CFPrintf(TCFString(" %d"), int(fTrackNumber));
}

void CDataTrackData::UseTrack(TDriver& drive, short track) {
    SetBackingStore(nullptr);
    fDrive = drive;
    fTrackNumber = track;
    // An empty range stands until the track proves usable, so after an early return reads deliver
    // nothing and report noErr.
    fStartSector = 0;
    fSectorCount = 0;
    fDeviceAccess = false;
    if (drive.IsEmpty()) return;
    if (!UCarbon::RunningOnX()) fDeviceAccess = drive.IsDeviceDriver(&fDevice);
    CTOC* toc = UCDDriverPool::TOCFromDriver(drive);
    if (!toc || toc->NumTracks() < 1 || track < 1 || track > toc->NumTracks() || !toc->IsDataTrack(track))
        return;
    fStartSector = toc->TrackStart(track);
    long count = toc->TrackSize(track);
    // On a CD, a track of 10000 sectors gives 10000 - 2 - 150 = 9848, or 9998 if it is the last of
    // session 1.
    if (!toc->IsDVD()) {
        count -= kRunOut;
        if (track != toc->LastTrackNumInSession(1)) count -= kNextPregap;
    }
    fSectorCount = std::max(0L, count);
    fSectorSize = toc->DiscType() != 0 ? kRawSize : k2KSize;
}

OSErr CDataTrackData::ReadFirstSectors(char* buffer, long count) {
    if (HasBackingStore()) return CTrackData::ReadFirstSectors(buffer, count);
    fNextSector = fStartSector;
    // The value returned here is what DoneWriting hands back, so DoneWriting must run before
    // another first read replaces it.
    fQuiescenceBefore = UCDDriverPool::Quiescence(fDrive, fDeviceAccess);
    fQuiescenceChanged = true;
    return ReadSectors(buffer, count);
}

OSErr CDataTrackData::ReadSectors(char* buffer, long count) {
    if (HasBackingStore()) return CTrackData::ReadSectors(buffer, count);
    // Cuts the request at the track's end: with start 100, 50 sectors and position 140, a request
    // for 16 reads 10. At the end itself nothing is read and the buffer stays as it was.
    count = std::min(count, fStartSector + fSectorCount - fNextSector);
    if (count < 1) return noErr;
    OSErr err = fSectorSize == k2KSize ? Read2KSectors(buffer, fNextSector, count)
                                       : ReadXASectors(buffer, fNextSector, count);
    // The position moves on even after a failed read, so the next call doesn't retry the same
    // sectors.
    fNextSector += count;
    return err;
}

void CDataTrackData::DoneWriting() {
    CTrackData::DoneWriting();
    // The flag limits the restore to once per first read, and to tracks read from the drive.
    if (HasBackingStore() || !fQuiescenceChanged) return;
    UCDDriverPool::Quiescence(fDrive, fQuiescenceBefore);
    fQuiescenceChanged = false;
}

OSErr CDataTrackData::Read2KSectors(char* buffer, long sector, long count) {
    if (fDeviceAccess)
        return UDevices::ReadWriteBlocks(fDevice, buffer, sector, count, k2KSize, kReadDirection,
                                         kBlindTransfer, kReadRetries);
    return OSErr(fDrive.RawRead(buffer, sector, count, k2KSize));
}

OSErr CDataTrackData::ReadXASectors(char* buffer, long sector, long count) {
    OSErr err = fDeviceAccess ? UMMC::ReadCD(fDevice, buffer, sector, count, kRawSize, 0, 0, 1)
                              : OSErr(fDrive.RawRead(buffer, sector, count, kRawSize));
    if (err) return err;
    // Stops at the first sector that can't be repaired, leaving the later ones unchecked.
    for (long i = 0; i < count && !err; ++i) {
        char* raw = buffer + i * kRawSize;
        if (IsForm1(raw)) err = CheckEDC(sector + i, raw);
    }
    return err;
}

OSErr CDataTrackData::CheckEDC(long sector, char* data) {
    unsigned char copy[kRawSize];
    std::memcpy(copy, data, kRawSize);
    // Computed on a copy, because the code as read must survive in data for the comparison.
    GenEDC(copy + kEDCStart, kEDCLength);
    if (std::memcmp(copy + USector::kForm1EDCOffset, data + USector::kForm1EDCOffset, 4) == 0) return noErr;
    char corrected[k2KSize];
    OSErr err = Read2KSectors(corrected, sector, 1);
    if (err) return err;
    // Only the 2048 data bytes are replaced; the header and subheader stay as first read.
    std::memcpy(data + USector::kForm1DataOffset, corrected, k2KSize);
    // The codes read from the disc belong to the damaged data.
    USector::WriteErrorCodes(data);
    return noErr;
}
