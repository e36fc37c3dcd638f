/*
 * Copies a Mac volume from its device into a sectorizer, block by block. The constructor opens the
 * device and reads the layout; PrepareToBuild reads the header and trailer again, edits the header
 * in memory and fixes the block counts; Build then writes map, boot code, padding and volume.
 * CreateHybridPartitionMap and CreateResolver use the padding that preparation sets, so they come
 * after it. Mount and Unmount keep fUnmounted in step with the drive, and the check for a writable
 * device relies on that flag.
 */
#include "src/builders/hfs/CMacVolume.h"

#include "base/Endian.h"
#include "base/MacMemory.h"
#include "files/volumes/FSVolumeDevice.h"
#include "src/builders/hfs/CHFSResolver.h"
#include "src/builders/hfs/UBootDriver.h"
#include "src/builders/hfs/UHFS.h"
#include "src/builders/hfs/UMountUtils.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/messages/UMessenger.h"
#include "src/images/sectors/CSectorizer.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr long kBlock = 512;
// Master directory block fields (HFS) and volume header fields (HFS Plus),
// from byte 1024 of the volume.
constexpr int kMDBAttributes = 10, kMDBBlocks = 18, kMDBBlockSize = 20, kMDBFirstBlock = 28;
constexpr int kVHBlockSize = 40, kVHTotalBlocks = 44;
constexpr UInt16 kUnmountedAttribute = 0x100;
// The boot blocks' start-up program: a marker, then its name.
constexpr int kAutoStartMarker = 106, kAutoStartName = 110, kAutoStartField = 12;
const UInt8 kAutoStartMarkerBytes[4] = {0x00, 0x6A, 0x70, 0x68};
// Blocks read from the device at a time while copying.
constexpr long kCopyBlocks = 256;

const unsigned char kPartitionTag[] = "\022Kavor ^0 Partition";

// Keeps a partition's disk in place and the partition mounted as it is (or
// unmounted, as the copier left it) while its device is read; the status
// found is restored at the end.
class StDiskRetainer {
public:
    // Keeps the pointer, not a copy, so the name must outlive this object. An empty name makes
    // both ends do nothing.
    explicit StDiskRetainer(const char* partition) : fPartition(partition) {
        if (!*fPartition) return;
        fStatus = UMountUtils::GetDiskStatus(fPartition);
        // The old status is read before the lock replaces it. If locking fails, fRetained stays
        // false and the destructor leaves the status alone.
        fRetained = UMountUtils::SetDiskStatus(fPartition, UMountUtils::kBothLocked) == noErr;
    }
    ~StDiskRetainer() {
        if (fRetained) UMountUtils::SetDiskStatus(fPartition, fStatus);
    }
    StDiskRetainer(const StDiskRetainer&) = delete;
    StDiskRetainer& operator=(const StDiskRetainer&) = delete;

private:
    const char* fPartition;
    short fStatus = 0;
    bool fRetained = false;
};

} // namespace

CMacVolume::CMacVolume(short volume) : fVolume(volume) {
    std::memset(fPartitionMap, 0, sizeof fPartitionMap);
    std::memset(fHeader, 0, sizeof fHeader);
    std::memset(fTrailer, 0, sizeof fTrailer);
    fVolumeName = UHFS::GetVolName(volume);
    FailOSErr(FSOpenVolumeDevice(volume, &fDevice));
    fDrive.GetDriveFromVolume(volume);
    if (UMountUtils::GetPartitionIDForVolume(volume, fDeviceName) != noErr) fDeviceName[0] = 0;
    UInt16 attributes = 0;
    if (UHFS::LocalGetVolumeInfo(volume, nullptr, nullptr, nullptr, nullptr, &attributes) == noErr)
        fReadOnly = (attributes & (UHFS::kHardwareLocked | UHFS::kSoftwareLocked)) != 0;
    // The destructor doesn't run for an object whose constructor throws, so the device has to be
    // closed here.
    try {
        ReadVolumeHeader();
    } catch (...) {
        FSCloseVolumeDevice(fDevice);
        throw;
    }
}

CMacVolume::~CMacVolume() {
    FSCloseVolumeDevice(fDevice);
    UBootDriver::DisposeBootCode(fBootCode);
}

void CMacVolume::ReadBlocks(long block, long count, void* buffer) {
    // The block number is widened before it is multiplied, so the byte offset of a large volume
    // isn't cut to the width of long.
    FailOSErr(FSReadVolumeDevice(fDevice, UInt64(block) * kBlock, ByteCount(count * kBlock), buffer));
}

// The layout comes from the volume's own header: block size, blocks and,
// for HFS, where allocation block 0 lies and the device blocks past the
// volume's end.
void CMacVolume::ReadVolumeHeader() {
    // Reading afresh also discards edits that an earlier PrepareToBuild made to fHeader.
    std::memset(fHeader, 0, sizeof fHeader);
    ReadBlocks(0, kHeaderSize / kBlock, fHeader);
    const long deviceBlocks = long(FSGetVolumeDeviceSize(fDevice) / kBlock);
    const UInt8* mdb = fHeader + 1024;
    fSlackBlocks = 0;
    switch (ReadBE16(mdb)) {
    case 0x4244: // 'BD'
        fHFSPlus = false;
        fBlockSize = long(ReadBE32(mdb + kMDBBlockSize));
        fAllocationBlocks = ReadBE16(mdb + kMDBBlocks);
        fFirstAllocationBlock = ReadBE16(mdb + kMDBFirstBlock);
        // The sums below count in 512-byte blocks, so an allocation block must be a whole, nonzero
        // number of them.
        if (fBlockSize < kBlock || fBlockSize % kBlock) Fail(paramErr);
        // The 2 stands for the blocks after the last allocation block. With the first at 18 and
        // 1000 blocks of 4096 bytes, the volume has 18 + 8000 + 2 = 8020 blocks; on a device of
        // 8024 the slack is 4.
        fVolumeBlocks = fFirstAllocationBlock + fAllocationBlocks * (fBlockSize / kBlock) + 2;
        if (fVolumeBlocks > deviceBlocks) Fail(paramErr);
        fSlackBlocks = deviceBlocks - fVolumeBlocks;
        break;
    case 0x482B: // 'H+'
        fHFSPlus = true;
        fBlockSize = long(ReadBE32(mdb + kVHBlockSize));
        fAllocationBlocks = long(ReadBE32(mdb + kVHTotalBlocks));
        fFirstAllocationBlock = 0;
        // Here the volume is taken to fill its device, so there is no slack, and with a first
        // allocation block of 0 no padding is needed.
        fVolumeBlocks = deviceBlocks;
        break;
    default:
        Fail(paramErr);
    }
}

// The device's last two blocks; an unreadable last block is copied as
// zeros.
void CMacVolume::ReadVolumeTrailer() {
    std::memset(fTrailer, 0, sizeof fTrailer);
    // Volume blocks and slack together make up the device's size, so this is its last block for
    // both formats.
    const long last = fVolumeBlocks + fSlackBlocks - 1;
    ReadBlocks(last - 1, 1, fTrailer);
    if (FSReadVolumeDevice(fDevice, UInt64(last) * kBlock, kBlock, fTrailer + kBlock) != noErr)
        std::memset(fTrailer + kBlock, 0, kBlock);
}

long CMacVolume::GetNum512Blocks() {
    if (fHFSPlus) return fVolumeBlocks;
    return fFirstAllocationBlock + fAllocationBlocks * (fBlockSize / kBlock) + fSlackBlocks + 2;
}

long CMacVolume::GetNumOriginal512Blocks() {
    return fVolumeBlocks + fSlackBlocks;
}

long CMacVolume::GetNumSectors() {
    // Rounds up to whole 2048-byte sectors: 8024 blocks with 2 of padding give (8026 + 3) / 4 =
    // 2007. The padding is worked out here instead of taken from fPadBlocks, so the size can be
    // asked for before preparation.
    long sectors = (GetNum512Blocks() + CalcPadBlocks(fFirstAllocationBlock) + 3) / 4;
    sectors += long(fBootCode.totalSectors);
    // The map area of 18,432 bytes adds 9 sectors, which drop out once a hybrid has taken the map
    // elsewhere.
    if (fCreatePartitionMap) sectors += UPartitionMap::kMapAreaSize / 2048;
    return sectors;
}

void CMacVolume::SetIsBootable(unsigned char bootable) {
    // Releases the code loaded earlier before fBootCode is filled again; with bootable at 0,
    // nothing is loaded in its place.
    UBootDriver::DisposeBootCode(fBootCode);
    if (bootable) UBootDriver::GetBootCode(fVolume, fBootCode);
}

OSErr CMacVolume::SetAutoStartFile(const TCFString& name) {
    // A name that is too long leaves the earlier one in force.
    if (name.Length() > kMaxAutoStartLength) return paramErr;
    fAutoStartFile = name;
    return noErr;
}

const unsigned char* CMacVolume::GetPartitionMapTag() {
    return kPartitionTag;
}

// The desktop is given time only when a volume came or went.
OSErr CMacVolume::Mount(unsigned char finderTime) {
    if (!fUnmounted) return noErr;
    const OSErr err = OSErr(fDrive.Mount());
    if (err != noErr) return err;
    // The volume may come back under another reference number; a 0 from the drive leaves the old
    // one.
    if (short volume = fDrive.GetVolumeInDrive()) fVolume = volume;
    fUnmounted = false;
    if (finderTime) UHFS::FinderTime();
    return noErr;
}

OSErr CMacVolume::Unmount(unsigned char finderTime) {
    // Flushing comes before the early return, so it happens even when nothing is to be unmounted.
    UHFS::FlushAllVolumes();
    if (fUnmounted || !fCanUnmount) return noErr;
    const OSErr err = OSErr(fDrive.Unmount(fVolume));
    if (err != noErr) return err;
    fUnmounted = true;
    if (finderTime) UHFS::FinderTime();
    return noErr;
}

void CMacVolume::GetFSRef(FSRef& ref) {
    std::memset(&ref, 0, sizeof ref);
    if (fVolume == 0) return;
    FSGetVolumeInfo(fVolume, 0, nullptr, kFSVolInfoNone, nullptr, nullptr, &ref);
}

CHFSResolver* CMacVolume::CreateResolver(long firstSector) {
    // Finds the sector of allocation block 0. The padding makes the division exact: first block 18
    // with 2 of padding gives 20 / 4 = 5, to which the boot code and the sectors in front are
    // added. fPadBlocks must be set by then.
    const long block0 = (fPadBlocks + fFirstAllocationBlock) / 4 + long(fBootCode.totalSectors) + firstSector;
    return new CHFSResolver(fVolume, firstSector, GetNumSectors(), block0, fVolumeName);
}

void CMacVolume::CheckDeviceNotWritable() {
    // A volume that this object unmounted passes without a look at the device.
    if (fUnmounted || !FSVolumeDeviceMountedWritable(fDevice)) return;
    UMessenger::ParamText(TCFString(), fVolumeName, TCFString(), TCFString());
    UMessenger::PostMessage(kRefusalMessages, kMountedWritableItem);
    Fail(paramErr);
}

void CMacVolume::PrepareToBuild() {
    StDiskRetainer keep(fDeviceName);
    CheckDeviceNotWritable();
    ReadVolumeHeader();
    ReadVolumeTrailer();
    fBlocksToCopy = GetNum512Blocks();
    fPadBlocks = CalcPadBlocks(fFirstAllocationBlock);
    // A copy without boot code loses the signature in the first two bytes of its boot blocks. This
    // and the edits below touch the copy in memory, not the device.
    if (!IsBootable()) fHeader[0] = fHeader[1] = 0;
    const long nameLength = fAutoStartFile.Length();
    if (nameLength >= 1 && nameLength <= kMaxAutoStartLength) {
        std::memcpy(fHeader + kAutoStartMarker, kAutoStartMarkerBytes, sizeof kAutoStartMarkerBytes);
        // The 12 bytes hold a length byte and up to 11 characters; clearing them first removes the
        // rest of a longer name.
        std::memset(fHeader + kAutoStartName, 0, kAutoStartField);
        fAutoStartFile.PString(fHeader + kAutoStartName, kMaxAutoStartLength);
    }
    if (!fHFSPlus) {
        UInt8* mdb = fHeader + 1024;
        WriteBE16(mdb + kMDBAttributes, UInt16(ReadBE16(mdb + kMDBAttributes) | kUnmountedAttribute));
        WriteBE16(mdb + kMDBBlocks, UInt16(fAllocationBlocks));
    }
    fProgress = nullptr;
}

void CMacVolume::CreateHybridPartitionMap(char* area, long start) {
    // The map counts in 512-byte blocks, so start is turned from 2048-byte sectors into blocks:
    // 100 sectors are 400 blocks.
    UPartitionMap::CreatePartitionMap(area, GetPartitionMapTag(), start * 4, fPadBlocks, fBlocksToCopy, &fBootCode);
    fCreatePartitionMap = false;
}

void CMacVolume::BuildPartitionMap(CSectorizer* sectorizer) {
    UPartitionMap::CreatePartitionMap(reinterpret_cast<char*>(fPartitionMap), GetPartitionMapTag(), 0,
                                      fPadBlocks, fBlocksToCopy, &fBootCode);
    sectorizer->SetInputBlocksize(kBlock);
    sectorizer->CopyPtr(reinterpret_cast<const char*>(fPartitionMap), UPartitionMap::kMapAreaSize, false);
}

void CMacVolume::BuildBootCode(CSectorizer* sectorizer) {
    if (!IsBootable()) return;
    sectorizer->SetInputBlocksize(2048);
    for (Handle code : {fBootCode.patches, fBootCode.driver43, fBootCode.driver43CD})
        if (code) sectorizer->CopyPtr(*code, GetHandleSize(code), false);
    // secondDriver goes out just ahead of atapiDriver, and without atapiDriver neither is written.
    if (fBootCode.atapiDriver) {
        for (Handle code : {fBootCode.secondDriver, fBootCode.atapiDriver})
            if (code) sectorizer->CopyPtr(*code, GetHandleSize(code), false);
    }
}

void CMacVolume::CopyDeviceBlocks(CSectorizer* sectorizer, long block, long count) {
    // Holds at most 256 blocks, or 128 KB: a count of 600 is read as 256, 256 and 88. The count
    // must not be negative.
    std::vector<char> buffer(size_t(std::min(count, kCopyBlocks) * kBlock));
    while (count > 0) {
        const long n = std::min(count, kCopyBlocks);
        ReadBlocks(block, n, buffer.data());
        sectorizer->CopyPtr(buffer.data(), n * kBlock, false);
        block += n;
        count -= n;
    }
}

// [partition map] [boot code] [pad] the volume from block 0 to its end:
// the header as prepared, the blocks between from the device, the trailer.
OSErr CMacVolume::Build(CSectorizer* sectorizer) {
    // Three header blocks and two trailer blocks are the least a copy can have. Before
    // PrepareToBuild the count is 0, so an unprepared build ends here.
    if (fBlocksToCopy < 5) return paramErr;
    StDiskRetainer keep(fDeviceName);
    // Checked again because the volume may have been mounted since preparation.
    CheckDeviceNotWritable();
    sectorizer->SetProgressIndicator(fProgress);
    fProgress = nullptr;
    if (fCreatePartitionMap) BuildPartitionMap(sectorizer);
    BuildBootCode(sectorizer);
    sectorizer->SetInputBlocksize(kBlock);
    sectorizer->WriteNullBlocks(fPadBlocks, 0);
    sectorizer->CopyPtr(reinterpret_cast<const char*>(fHeader), kHeaderSize, false);
    // Blocks 0 to 2 come from fHeader and the last two from fTrailer. Of 8024 blocks, 8019 are
    // read here, starting at block 3.
    CopyDeviceBlocks(sectorizer, 3, fBlocksToCopy - 5);
    sectorizer->CopyPtr(reinterpret_cast<const char*>(fTrailer), kTrailerSize, false);
    sectorizer->FlushBuffer();
    return noErr;
}
