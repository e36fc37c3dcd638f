#include "src/contents/raw/CDataRawDisk.h"

#include "base/Endian.h"
#include "base/MacErrors.h"
#include "base/MacMemory.h"
#include "src/audio/CTOC.h"
#include "src/audio/drives/UCDDriverPool.h"
#include "src/contents/raw/CRawSCSIBlocksDLOG.h"
#include "src/disc/CKavorSaver.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/StResource.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/foundation/messages/UMessenger.h"
#include "src/foundation/system/UEvents.h"
#include "src/foundation/text/UFormatting.h"
#include "src/recording/CRecorder.h"
#include "src/recording/UHardDisk.h"
#include "src/recording/devices/UDevices.h"

#include <algorithm>
#include <cstring>
#include <memory>

CDataRawDisk::DeviceChooser CDataRawDisk::sChooseDevice = nullptr;

namespace {

// The document record's fields.
enum : long {
    kCountAt = 0,
    kFirstAt = 4,
    kDriverMapAt = 8,
    kTransferAt = 9,
    kReferenceAt = 38,
    kPeripheralAt = 42,
    kRemovableAt = 44,
    kReadyAt = 45,
    kIdentificationAt = 46,
    kDisplayNameAt = 78,
    kVendorAt = 110,
    kProductAt = 126,
    kRevisionAt = 158,
    kBlockSizeAt = 164,
    kBlockCountAt = 166,
};

enum : short {
    kNotADeviceItem = 44,
    kDataTracksItem = 51,
    kSpecialDiscItem = 52,
    kSessionsItem = 53,
    kBlockSizeItem = 2,
    kNoAnswerItem = 15,
    kRecorderItem = 16,
    kNotReadyItem = 17,
    kNotADVDItem = 54,
    kDescriptionItem = 3,
};

constexpr short kOptionKey = 58;
constexpr long kBlocksPerSecond = 75;
constexpr unsigned char kRetries = 4;

bool SupportedBlockSize(UInt16 size) { return size == 512 || size == 2048; }

TCFString Counted(const unsigned char* text) { return TCFString(text); }

TCFString BusName(DeviceRef device) {
    Str255 bus;
    UDevices::MakeIDString(device, bus, 1);
    return TCFString(bus);
}

void PutCounted(UInt8* field, long size, const unsigned char* text) {
    const UInt8 length = std::min<UInt8>(text[0], UInt8(size - 1));
    field[0] = length;
    std::memcpy(field + 1, text + 1, length);
}

void GetCounted(const UInt8* field, long size, unsigned char* text, long capacity) {
    const UInt8 length = std::min<long>({field[0], size - 1, capacity - 1});
    text[0] = length;
    std::memcpy(text + 1, field + 1, length);
}

// The device held alone for the reads of a scope, when it can be had;
// reads of a device held by someone else fail by themselves.
class StExclusiveDevice {
public:
    explicit StExclusiveDevice(DeviceRef device)
        : fDevice(UDevices::AcquireDevice(device, true) == 0 ? device : 0) {}
    ~StExclusiveDevice() {
        if (fDevice) UDevices::ReleaseDevice(fDevice, true);
    }
    StExclusiveDevice(const StExclusiveDevice&) = delete;
    StExclusiveDevice& operator=(const StExclusiveDevice&) = delete;

private:
    DeviceRef fDevice;
};

bool SameDevice(const tDeviceInfo& a, const tDeviceInfo& b) {
    return UDevices::SameDevice(a.reference, b.reference) && a.blockSize == b.blockSize &&
           a.blockCount == b.blockCount;
}

} // namespace

bool BlockIsEmpty(const char* block) {
    return std::all_of(block, block + CDataRawDisk::kSectorSize, [](char c) { return c == 0; });
}

unsigned long MBToBlocks(unsigned long mb, unsigned long blockSize) {
    if (blockSize == 0) LException::Throw(paramErr);
    const UInt64 blocks = UInt64(mb) * 1048576u / blockSize;
    // A count cut to 32 bits would copy a different, smaller range.
    if (blocks > 0xFFFFFFFFu) LException::Throw(paramErr);
    return static_cast<unsigned long>(blocks);
}

unsigned long BlocksToMB(unsigned long blocks, unsigned long blockSize) {
    return static_cast<unsigned long>(UInt64(blocks) * blockSize / 1048576u);
}

CDataRawDisk::CDataRawDisk() {
    fDevice.reference = UDevices::DefaultDeviceRef();
    fDevice.peripheralType = -1;
    StResource options('RAW ', 0, false);
    if (options.Get() && GetHandleSize(options) >= 4) {
        const auto* words = reinterpret_cast<const UInt8*>(*options.Get());
        fTransferOption = ReadBE16(words) != 0;
        fDriverMapOption = ReadBE16(words + 2) != 0;
    }
}

CDataRawDisk::~CDataRawDisk() { ReleaseDevice(); }

void CDataRawDisk::ReleaseDevice() {
    if (fAcquired) UDevices::ReleaseDevice(fAcquired, true);
    fAcquired = 0;
}

void CDataRawDisk::DoneWriting() { ReleaseDevice(); }

void CDataRawDisk::SelectData() { ChooseDeviceAndRange(); }

bool CDataRawDisk::ChooseDeviceAndRange() {
    tDeviceInfo copy = fDevice;
    unsigned long count = fNumBlocks;
    unsigned long first = fStartBlock;
    DoSelectDLOG(copy);
    ShowDeviceNames(copy, true);
    RefuseBlockSize(copy);
    if (!SameDevice(copy, fDevice)) {
        first = 0;
        count = copy.blockCount;
    }
    CheckForCD(copy, count);
    CheckForMarker(copy, count);
    if (count == 0) return false;
    if (!DoBlocksDLOG(&copy, &count, &first)) return false;
    fDevice = copy;
    fNumBlocks = count;
    fStartBlock = first;
    RestoreChangedFlag(true);
    return true;
}

void CDataRawDisk::DoSelectDLOG(tDeviceInfo& info) {
    if (!sChooseDevice) LException::Throw(paramErr);
    sChooseDevice(info.reference, fDevice.peripheralType != -1);
    UDevices::GetDeviceInfo(info);
}

bool CDataRawDisk::DoBlocksDLOG(tDeviceInfo* info, unsigned long* count, unsigned long* start) {
    auto dialog = std::make_unique<CRawSCSIBlocksDLOG>();
    dialog->IRawSCSIBlocksDLOG();
    return dialog->DoRawSCSIBlocksDLOG(info, count, start);
}

void CDataRawDisk::ShowDeviceNames(const tDeviceInfo& info, bool withBus) {
    UMessenger::ParamText(TCFString(), Counted(info.displayName),
                          withBus ? BusName(info.reference) : TCFString(), TCFString());
}

void CDataRawDisk::RefuseBlockSize(const tDeviceInfo& info) {
    if (SupportedBlockSize(info.blockSize)) return;
    UMessenger::PostMessage(kRefusals, kBlockSizeItem);
    LException::Throw(kSilentErr);
}

OSErr CDataRawDisk::UseFSSpec(const TFSSpec* item, void*) {
    if (!item) {
        SelectData();
        return noErr;
    }
    TDriver driver;
    driver.GetVolumeDriver(item->GetVolume());
    if (driver.IsEmpty())
        LException::Throw(nsvErr, TCFString("“^0” lies on no disk or disc that can be copied block for block: a copy "
                                            "takes a whole device, not files or folders.",
                                            kCFStringEncodingUTF8)
                                      .PlugParams(item->GetName()));
    DeviceRef device = 0;
    if (!driver.IsDeviceDriver(&device)) {
        UMessenger::ParamText(TCFString(), TFSSpec(item->GetVolume(), fsRtDirID).GetName(), TCFString(),
                              TCFString());
        UMessenger::PostMessage(kDiscMessages, kNotADeviceItem);
        LException::Throw(kSilentErr);
    }
    SetDeviceRef(device);
    return noErr;
}

void CDataRawDisk::SetDeviceRef(DeviceRef device) {
    RestoreChangedFlag(true);
    DeviceRef validated = device;
    UDevices::ValidateDeviceRef(validated);
    if (!UDevices::SameDevice(validated, device)) LException::Throw(paramErr);
    tDeviceInfo info;
    info.reference = validated;
    UDevices::GetDeviceInfo(info);
    if (info.peripheralType == -1 || !info.ready) LException::Throw(paramErr);
    ShowDeviceNames(info, true);
    RefuseBlockSize(info);
    unsigned long count = info.blockCount;
    fDevice = info;
    fStartBlock = 0;
    CheckForCD(fDevice, count);
    CheckForMarker(fDevice, count);
    fNumBlocks = count;
}

// The reference's bytes, most significant first: 1 the bus, 2 the id, 3
// the unit.
void CDataRawDisk::SetDevice(unsigned char bus, unsigned char id, unsigned char unit) {
    RestoreChangedFlag(true);
    DeviceRef reference = fDevice.reference;
    fDevice = tDeviceInfo();
    fDevice.peripheralType = -1;
    fNumBlocks = fStartBlock = 0;
    auto setByte = [&](int index, unsigned char value) {
        const int shift = 8 * (3 - index);
        reference = (reference & ~(DeviceRef(0xFF) << shift)) | (DeviceRef(value) << shift);
    };
    if (bus != 255) setByte(1, bus);
    if (unit != 255) setByte(3, unit);
    fDevice.reference = reference;
    if (id != 255) {
        setByte(2, id);
        fDevice.reference = reference;
        SetDeviceRef(reference);
    }
}

void CDataRawDisk::CheckForMarker(tDeviceInfo& info, unsigned long& count) {
    if (info.peripheralType != 0 && info.peripheralType != 5) return;
    tHardDiskMarker marker;
    if (UHardDisk::GetMarker(info.reference, marker)) count = marker.value;
}

void CDataRawDisk::CheckForCD(tDeviceInfo& info, unsigned long& count) {
    fAudioDriver = TDriver();
    if (count != info.blockCount || (info.peripheralType != 4 && info.peripheralType != 5)) return;
    fDriverMapOption = false;
    if (info.blockSize != 2048 || !info.ready) return;
    TDriver driver;
    driver.GetDeviceDriver(info.reference);
    CTOC* toc = driver.IsEmpty() ? nullptr : UCDDriverPool::TOCFromDriver(driver);
    if (toc && toc->NumTracks() > 0) {
        if (!toc->IsDVD() && !UEvents::KeyIsDown(kOptionKey)) {
            UMessenger::PostMessage(kDiscMessages, kNotADVDItem);
            LException::Throw(kSilentErr);
        }
        if (toc->NumDataTracksInSession(1) > 1) {
            UMessenger::PostMessage(kDiscMessages, kDataTracksItem);
            LException::Throw(kSilentErr);
        }
        if (toc->NumSessions() > 1) UMessenger::PostMessage(kDiscMessages, kSessionsItem);
        if (toc->NumTracksInSession(1) > 0 && toc->NumDataTracksInSession(1) == 0)
            count = 0;
        else if (toc->DiscType() != 0)
            UMessenger::PostMessage(kDiscMessages, kSpecialDiscItem);
        if (toc->NumAudioTracksInSession(1) > 0) fAudioDriver = driver;
        if (count != 0) {
            count = toc->TrackSize(1);
            if (toc->NumTracksInSession(1) > 1) count -= 150;
        }
    }
    if (count != 0) TrimCDEnd(info, count);
}

// Run-out blocks that cannot be read and empty post-gaps are no part of
// the copy.
void CDataRawDisk::TrimCDEnd(tDeviceInfo& info, unsigned long& count) {
    StExclusiveDevice alone(info.reference);
    bool readable = true;
    if (!fAudioDriver.IsEmpty() && count >= 225 && RangeIsEmpty(info.reference, count - 225, 75, &readable))
        count -= 75;
    if (count >= 2) {
        auto block = std::make_unique<char[]>(kSectorSize);
        if (UDevices::ReadWriteBlocks(info.reference, block.get(), long(count - 2), 1, kSectorSize, kDeviceRead, 1,
                                      0) != 0)
            count -= 2;
    }
    if (count >= 150 && RangeIsEmpty(info.reference, count - 150, 150, &readable)) count -= 150;
}

bool CDataRawDisk::RangeIsEmpty(DeviceRef device, unsigned long first, unsigned long blocks, bool* readable) {
    auto block = std::make_unique<char[]>(kSectorSize);
    for (unsigned long i = 0; i < blocks; ++i) {
        if (UDevices::ReadWriteBlocks(device, block.get(), long(first + i), 1, kSectorSize, kDeviceRead, 1, 0) !=
            0) {
            *readable = false;
            return false;
        }
        if (!BlockIsEmpty(block.get())) return false;
    }
    return true;
}

long CDataRawDisk::GetNumSectors() {
    return long((UInt64(fDevice.blockSize) * fNumBlocks + kSectorSize - 1) / kSectorSize);
}

void CDataRawDisk::GetDescription(TCFString& name, TCFString& size, TCFString* extra) {
    name = TCFString();
    size = TCFString();
    if (extra) *extra = TCFString();
    if (fNumBlocks == 0) return;
    name = TCFString(kDescriptions, kDescriptionItem).PlugParams(Counted(fDevice.displayName), BusName(fDevice.reference));
    size = BytesToSmartMBString(Int64(SInt64(GetNumSectors()) * kSectorSize), true);
}

OSErr CDataRawDisk::ReadFirstSectors(char* buffer, long count) {
    fBlocksRead = 0;
    if (!fAcquired && UDevices::AcquireDevice(fDevice.reference, true) == 0) fAcquired = fDevice.reference;
    UDevices::TestUnitReady(fDevice.reference);
    unsigned long blocks = 0;
    unsigned short blockSize = 0;
    FailOSErr(UDevices::ReadCapacity(fDevice.reference, &blocks, &blockSize, 0));
    if (blockSize != fDevice.blockSize && blockSize != 0 && fDevice.blockSize != 0) {
        // The medium was changed for one of another block size: the same
        // bytes, counted in the new blocks.
        fStartBlock = static_cast<unsigned long>(UInt64(fStartBlock) * fDevice.blockSize / blockSize);
        fNumBlocks = static_cast<unsigned long>(UInt64(fNumBlocks) * fDevice.blockSize / blockSize);
        fDevice.blockSize = blockSize;
        fDevice.blockCount = UInt32(blocks);
    }
    OSErr err = ReadSectors(buffer, count);
    if (fStartBlock == 0 && fDriverMapOption && buffer[0] == 'E' && buffer[1] == 'R')
        std::memset(buffer + 16, 0, 8);
    return err;
}

OSErr CDataRawDisk::ReadSectors(char* buffer, long count) {
    if (fDevice.blockSize == 0) return paramErr;
    const unsigned long perSector = kSectorSize / fDevice.blockSize;
    unsigned long blocks = static_cast<unsigned long>(count) * perSector;
    if (fBlocksRead >= fNumBlocks) return noErr;
    blocks = std::min(blocks, fNumBlocks - fBlocksRead);
    const OSErr err = UDevices::ReadWriteBlocks(fDevice.reference, buffer, long(fStartBlock + fBlocksRead),
                                                long(blocks), short(fDevice.blockSize), kDeviceRead, TransferMode(),
                                                kRetries);
    fBlocksRead += blocks;
    return err;
}

void CDataRawDisk::SetNumBlocks(long count) {
    if (fDevice.peripheralType == -1 || UInt64(fStartBlock) + UInt64(UInt32(count)) > fDevice.blockCount)
        LException::Throw(paramErr);
    fNumBlocks = static_cast<unsigned long>(UInt32(count));
}

void CDataRawDisk::SetStartBlock(long start) {
    if (fDevice.peripheralType == -1 || UInt64(UInt32(start)) + fNumBlocks > fDevice.blockCount)
        LException::Throw(paramErr);
    fStartBlock = static_cast<unsigned long>(UInt32(start));
}

long CDataRawDisk::GetMBytes() { return GetNumSectors() / 512; }

void CDataRawDisk::SetMBytes(long mb) {
    if (fDevice.blockSize == 0) LException::Throw(paramErr);
    const UInt64 blocks = UInt64(UInt32(mb)) * 1048576u / fDevice.blockSize;
    if (blocks > 0xFFFFFFFFu) LException::Throw(paramErr);
    SetNumBlocks(long(UInt32(blocks)));
}

void CDataRawDisk::Save(CKavorSaver& saver, short track) {
    UInt8 record[kRecordSize] = {};
    WriteBE32(record + kCountAt, UInt32(fNumBlocks));
    WriteBE32(record + kFirstAt, UInt32(fStartBlock));
    record[kDriverMapAt] = fDriverMapOption;
    record[kTransferAt] = fTransferOption;
    WriteBE32(record + kReferenceAt, fDevice.reference);
    WriteBE16(record + kPeripheralAt, UInt16(fDevice.peripheralType));
    record[kRemovableAt] = fDevice.removable;
    record[kReadyAt] = fDevice.ready;
    PutCounted(record + kIdentificationAt, 32, fDevice.identification);
    PutCounted(record + kDisplayNameAt, 32, fDevice.displayName);
    PutCounted(record + kVendorAt, 16, fDevice.vendor);
    PutCounted(record + kProductAt, 32, fDevice.product);
    std::memcpy(record + kRevisionAt, fDevice.revision, 4);
    WriteBE16(record + kBlockSizeAt, fDevice.blockSize);
    WriteBE32(record + kBlockCountAt, fDevice.blockCount);
    saver.SaveTrackConfiguration(track, record, kRecordSize);
    RestoreChangedFlag(false);
}

Boolean CDataRawDisk::Open(CKavorSaver& saver, short track) {
    UInt8 record[kRecordSize] = {};
    saver.GetTrackConfiguration(track, record, kRecordSize);
    fDriverMapOption = record[kDriverMapAt] != 0;
    fTransferOption = record[kTransferAt] != 0;
    if (SInt16(ReadBE16(record + kPeripheralAt)) == -1) return true;
    tDeviceInfo saved;
    saved.reference = ReadBE32(record + kReferenceAt);
    GetCounted(record + kDisplayNameAt, 32, saved.displayName, sizeof saved.displayName);
    const unsigned long savedCount = ReadBE32(record + kCountAt);
    const unsigned long savedFirst = ReadBE32(record + kFirstAt);
    const unsigned long savedBlocks = ReadBE32(record + kBlockCountAt);
    ShowDeviceNames(saved, false);
    tDeviceInfo info;
    info.reference = saved.reference;
    UDevices::ValidateDeviceRef(info.reference);
    UDevices::GetDeviceInfo(info);
    if (RefuseOpenedDevice(info)) return true;
    fDevice = info;
    fStartBlock = info.blockCount == 0 ? 0 : std::min<unsigned long>(savedFirst, info.blockCount - 1);
    fNumBlocks = savedCount == savedBlocks ? info.blockCount : savedCount;
    fNumBlocks = std::min<unsigned long>(fNumBlocks, info.blockCount - fStartBlock);
    RestoreChangedFlag(false);
    return true;
}

bool CDataRawDisk::RefuseOpenedDevice(const tDeviceInfo& info) {
    short item = 0;
    if (info.peripheralType == -1)
        item = kNoAnswerItem;
    else if (gRecorder && UDevices::SameDevice(gRecorder->GetDeviceRef(), info.reference))
        item = kRecorderItem;
    else if (!SupportedBlockSize(info.blockSize))
        item = kBlockSizeItem;
    else if (UDevices::TestUnitReady(info.reference) != 0 && UDevices::TestUnitReady(info.reference) != 0)
        item = kNotReadyItem;
    if (item) UMessenger::PostMessage(kRefusals, item);
    return item != 0;
}
