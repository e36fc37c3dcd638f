/*
 * Runs SCSI commands on the devices of a fixed slot table and counts their opens and exclusive
 * holds. A caller names a device by a reference, the generation number of its slot, which SlotOf
 * resolves under the table lock. Commands run outside that lock on a pinned copy of the slot, and
 * Unpin then wakes a scanner waiting to change the slot. With a task interface the CDB goes to the
 * device as it is; otherwise it is translated into a call of the shared MMC interface. Open pairs
 * with Close and Acquire with Release, while DoXAction opens, runs and closes in one call.
 */
#include "src/recording/devices/XDeviceSupport.h"

#include "base/Endian.h"
#include "iokit/IOCFPlugInInterface.h"
#include "iokit/MMCDeviceInterface.h"
#include "iokit/SCSITask.h"
#include "iokit/SCSITaskDeviceInterface.h"
#include "src/foundation/threads/LXThread.h"
#include "src/recording/mmc/USense.h"
#include "src/recording/devices/XDeviceTable.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr OSStatus kParamErr = -50;
constexpr OSStatus kIOErr = -36;
// Sets the upper 17 bits, which makes the result negative and leaves 15 bits for the code itself.
constexpr UInt32 kPlatformErrorBits = 0xFFFF8000u;
constexpr UInt8 kRequestSense = 0x03;

// Guarded by DeviceTableLock. Generation 0 marks a free slot.
tXDeviceInfo gSlots[kDeviceSlots];
// The reference handed out last; NextGenerationLocked raises it before use.
UInt32 gGeneration = 0;

// For failures only, since success would also turn negative. The platform code 0xE00002C5 becomes
// 0xFFFF82C5, or -32059; the two codes of this layer pass unchanged.
OSStatus PlatformError(IOReturn status) {
    if (status == kParamErr || status == kIOErr) return status;
    return OSStatus(UInt32(status) | kPlatformErrorBits);
}

// The slot of a reference; null for 0 or a reference no slot carries.
tXDeviceInfo* SlotOf(long id) {
    // The caller holds the table lock. The pointer goes into the table itself, so it may be used
    // after the lock is dropped only while the slot is pinned.
    if (id == 0) return nullptr;
    for (tXDeviceInfo& slot : gSlots)
        if (slot.generation != 0 && slot.generation == UInt32(id)) return &slot;
    return nullptr;
}

bool PublishedIdentifier(io_service_t service, char* out) {
    return DetermineGUID(service, out) != nullptr;
}

// The first checks of opening: 1 means "go on and open", anything else is
// the answer.
OSStatus CheckIdentity(tXDeviceInfo& slot) {
    char now[kInstanceIdentifierSize];
    // With no service or no published identifier the answer is 0: the opener returns at once with
    // nothing opened and openCount unchanged. An identifier that differs from the one stored at
    // scan time gives kIOErr.
    if (!slot.service || !PublishedIdentifier(slot.service, now)) return 0;
    if (std::memcmp(now, slot.identifier, kInstanceIdentifierSize) != 0) return kIOErr;
    return 1;
}

OSStatus OpenRecorder(tXDeviceInfo& slot) {
    // While the device is acquired, opens are not counted, and CloseRecorder ignores closes in the
    // same way, so pairs made during that time stay balanced.
    if (slot.acquireCount > 0) return 0;
    // Only the first open creates the interfaces; later ones just raise the count.
    if (slot.openCount > 0 || slot.mmcInterface) {
        ++slot.openCount;
        return 0;
    }
    OSStatus identity = CheckIdentity(slot);
    if (identity != 1) return identity;
    IOReturn status =
        IOCreatePlugInInterfaceForService(slot.service, kIOMMCDeviceUserClientType, slot.plugIn);
    if (status == kIOReturnSuccess) status = slot.plugIn->QueryMMCDeviceInterface(slot.mmcInterface);
    // The count has not been raised yet, so after a failure the slot is closed and the next open
    // starts from the beginning.
    if (status != kIOReturnSuccess) {
        IODestroyPlugInInterface(slot.plugIn);
        return PlatformError(status);
    }
    ++slot.openCount;
    return 0;
}

OSStatus CloseRecorder(tXDeviceInfo& slot) {
    if (slot.acquireCount > 0) return 0;
    // Two opens need two closes: the count goes 1, 2, 1, 0, and only the step to 0 drops the
    // interfaces. They go before the plug-in they were obtained from. A close at 0 changes
    // nothing.
    if (slot.openCount > 0 && --slot.openCount == 0) {
        slot.taskInterface.reset();
        slot.mmcInterface.reset();
        IODestroyPlugInInterface(slot.plugIn);
    }
    return 0;
}

OSStatus OpenTape(tXDeviceInfo& slot);

// Keeps the plug-in, unlike CloseRecorder; the next OpenTape finds it and only asks for the
// interface again.
OSStatus CloseTape(tXDeviceInfo& slot) {
    if (slot.openCount > 0 && --slot.openCount == 0) {
        slot.task.reset();
        slot.taskLock.reset();
        slot.taskInterface.reset();
    }
    return 0;
}

// A tape gets its task interface and task on opening, so ExecutePinned sends its commands by the
// exclusive path without a separate acquire step.
OSStatus OpenTape(tXDeviceInfo& slot) {
    if (slot.openCount > 0 || slot.task) {
        ++slot.openCount;
        return 0;
    }
    OSStatus identity = CheckIdentity(slot);
    if (identity != 1) return identity;
    IOReturn status = kIOReturnSuccess;
    if (!slot.plugIn)
        status =
            IOCreatePlugInInterfaceForService(slot.service, kIOSCSITaskDeviceUserClientType, slot.plugIn);
    if (status == kIOReturnSuccess) status = slot.plugIn->QuerySCSITaskDeviceInterface(slot.taskInterface);
    if (status != kIOReturnSuccess) return PlatformError(status);
    // Raised before the task is created so that CloseTape, on failure, brings the count back to 0
    // and drops the task interface.
    ++slot.openCount;
    slot.task = slot.taskInterface->CreateSCSITask();
    if (!slot.task) {
        CloseTape(slot);
        return kIOErr;
    }
    slot.taskLock = std::make_shared<std::mutex>();
    return 0;
}

OSStatus OpenSlot(tXDeviceInfo& slot) {
    return slot.tape ? OpenTape(slot) : OpenRecorder(slot);
}
OSStatus CloseSlot(tXDeviceInfo& slot) {
    return slot.tape ? CloseTape(slot) : CloseRecorder(slot);
}

// Expects that Acquire has just opened the slot. The first acquire keeps that open until the last
// release. Acquiring twice and releasing twice takes acquireCount through 1, 2, 1, 0, while
// openCount, if it started at 0, stays at 1 until the end.
OSStatus AcquireRecorder(tXDeviceInfo& slot) {
    if (slot.acquireCount > 0) {
        ++slot.acquireCount;
        return 0;
    }
    // Without an MMC interface, as when opening answered 0 with nothing opened, device is null and
    // the acquire ends in kIOErr.
    std::shared_ptr<SCSITaskDeviceInterface> device =
        slot.mmcInterface ? slot.mmcInterface->GetSCSITaskDeviceInterface() : nullptr;
    bool obtained = device && device->ObtainExclusiveAccess() == kIOReturnSuccess;
    if (obtained) {
        slot.taskInterface = device;
        slot.task = device->CreateSCSITask();
    }
    if (!slot.task) {
        // Leave the device as it was before Acquire.
        if (obtained) device->ReleaseExclusiveAccess();
        slot.task.reset();
        slot.taskInterface.reset();
        // Takes back the open made by Acquire. This works only because acquireCount is still 0;
        // CloseRecorder ignores an acquired slot.
        CloseRecorder(slot);
        return kIOErr;
    }
    slot.taskLock = std::make_shared<std::mutex>();
    slot.acquireCount = 1;
    return 0;
}

OSStatus ReleaseRecorder(tXDeviceInfo& slot) {
    if (slot.acquireCount > 1) {
        --slot.acquireCount;
        return 0;
    }
    // Also the answer for a recorder that was not acquired.
    if (!slot.taskInterface) return kIOErr;
    std::shared_ptr<SCSITaskDeviceInterface> device = std::move(slot.taskInterface);
    if (device->ReleaseExclusiveAccess() != kIOReturnSuccess) {
        // Put back so that the slot is still acquired after a failed release and the caller can
        // try again.
        slot.taskInterface = std::move(device);
        return kIOErr;
    }
    slot.task.reset();
    slot.taskLock.reset();
    // Must be 0 before CloseRecorder, which would otherwise return without closing.
    slot.acquireCount = 0;
    CloseRecorder(slot);
    return 0;
}

// Marks a command running on the slot and answers the copy it runs on.
tXDeviceInfo Pin(tXDeviceInfo& slot) {
    // Needs the table lock. The count is raised on the table slot, not just in the copy, because
    // scanning waits on it. The copy shares the interfaces, so they outlive a close made while the
    // command runs.
    ++slot.inFlight;
    return slot;
}

void Unpin(tXDeviceInfo* slot) {
    // Takes the table slot, not the copy, and needs the table lock, under which the waiters check
    // the count again. They are woken only when the last command has ended.
    if (slot && slot->inFlight > 0 && --slot->inFlight == 0) DeviceTableIdle().notify_all();
}

// Runs a command on a pinned copy of its slot.
OSStatus ExecutePinned(tKavorUserClientExecuteCDB& record, tXDeviceInfo& pinned) {
    OSStatus status;
    // An acquired recorder has both interfaces, and the exclusive one is preferred. A slot with
    // neither is not open and gives kParamErr.
    if (pinned.taskInterface)
        status = XDeviceSupport::ExecuteExclusive(record, &pinned);
    else if (pinned.mmcInterface)
        status = XDeviceSupport::ExecuteNonExclusive(record, &pinned);
    else
        status = kParamErr;
    if (status == 0 && record.taskStatus == kSCSITaskStatus_CHECK_CONDITION)
        record.senseLength = kSenseDataSize;
    return status;
}

// Sense bytes are copied only on CHECK CONDITION; after any other status the record keeps what it
// held before.
void StoreOutcome(tKavorUserClientExecuteCDB& record, const SCSIResult& outcome) {
    record.taskStatus = outcome.taskStatus;
    record.realizedLength = UInt32(outcome.realizedCount);
    if (outcome.taskStatus == kSCSITaskStatus_CHECK_CONDITION)
        std::memcpy(record.senseData, outcome.sense.bytes, kSenseDataSize);
}

} // namespace

// A local static is built on first use, so the lock exists even for code that runs during static
// initialisation.
std::mutex& DeviceTableLock() {
    static std::mutex lock;
    return lock;
}

// Used together with DeviceTableLock: Unpin signals it, and the scanner's WaitUntilIdle waits on
// it.
std::condition_variable& DeviceTableIdle() {
    static std::condition_variable idle;
    return idle;
}

OSStatus XDeviceSupport::Open(long id) {
    std::lock_guard<std::mutex> hold(DeviceTableLock());
    tXDeviceInfo* slot = SlotOf(id);
    return slot ? OpenSlot(*slot) : kParamErr;
}

OSStatus XDeviceSupport::Close(long id) {
    std::lock_guard<std::mutex> hold(DeviceTableLock());
    tXDeviceInfo* slot = SlotOf(id);
    return slot ? CloseSlot(*slot) : kParamErr;
}

// For a tape, opening already provides the task, so acquiring one is just an open and Release is
// just a close.
OSStatus XDeviceSupport::Acquire(long id) {
    std::lock_guard<std::mutex> hold(DeviceTableLock());
    tXDeviceInfo* slot = SlotOf(id);
    if (!slot) return kParamErr;
    OSStatus status = OpenSlot(*slot);
    if (status != 0) return status;
    return slot->tape ? 0 : AcquireRecorder(*slot);
}

OSStatus XDeviceSupport::Release(long id) {
    std::lock_guard<std::mutex> hold(DeviceTableLock());
    tXDeviceInfo* slot = SlotOf(id);
    if (!slot) return kParamErr;
    return slot->tape ? CloseTape(*slot) : ReleaseRecorder(*slot);
}

// Does not open the device: unless it was opened or acquired before, ExecutePinned answers
// kParamErr.
OSStatus XDeviceSupport::ExecuteParam(tKavorUserClientExecuteCDB& record, long id) {
    tXDeviceInfo pinned;
    tXDeviceInfo* slot;
    {
        std::lock_guard<std::mutex> hold(DeviceTableLock());
        slot = SlotOf(id);
        if (!slot) return kParamErr;
        // From here until Unpin the scanner leaves the slot in place, which keeps the pointer good
        // for the second locked section.
        pinned = Pin(*slot);
    }
    OSStatus status = ExecutePinned(record, pinned);
    std::lock_guard<std::mutex> hold(DeviceTableLock());
    Unpin(slot);
    return status;
}

// A result of 0 means that the command was carried out, not that it succeeded; the device's
// verdict is in record.taskStatus. The table lock is not taken here.
OSStatus XDeviceSupport::ExecuteExclusive(tKavorUserClientExecuteCDB& record, tXDeviceInfo* slot) {
    if (!slot->taskInterface || !slot->task || !slot->taskLock) return kIOErr;
    int direction;
    switch (record.direction) {
    case kCDBNoData:
        direction = kSCSIDataTransfer_NoDataTransfer;
        break;
    case kCDBFromDevice:
        direction = kSCSIDataTransfer_FromTargetToInitiator;
        break;
    case kCDBToDevice:
        direction = kSCSIDataTransfer_FromInitiatorToTarget;
        break;
    default:
        return kParamErr;
    }
    if (record.transferLength < 0) return kParamErr;
    // Commands on one slot share a single task object, so its set-up and its run must not mix with
    // those of another thread. Pinned copies share this mutex through the shared pointer.
    std::lock_guard<std::mutex> oneAtATime(*slot->taskLock);
    SCSITask& task = *slot->task;
    IOReturn status = task.SetCommandDescriptorBlock(record.cdb, UInt8(record.cdbLength));
    // Each step runs only if the one before succeeded, so the first error is the one reported.
    if (status == kIOReturnSuccess)
        status = task.SetScatterGatherEntries(record.buffer, UInt64(record.transferLength), direction);
    if (status == kIOReturnSuccess) status = task.SetTimeoutDuration(record.timeout);
    SCSI_Sense_Data sense = {};
    SCSITaskStatus taskStatus = kSCSITaskStatus_GOOD;
    UInt64 realized = 0;
    if (status == kIOReturnSuccess) status = task.ExecuteTaskSync(&sense, &taskStatus, &realized);
    // When the platform call fails, taskStatus, realizedLength and the sense data of the record
    // stay as they were.
    if (status != kIOReturnSuccess) return PlatformError(status);
    record.taskStatus = taskStatus;
    record.realizedLength = UInt32(realized);
    if (taskStatus == kSCSITaskStatus_CHECK_CONDITION)
        std::memcpy(record.senseData, sense.bytes, kSenseDataSize);
    return 0;
}

// Needs a slot that holds a task interface, as after Acquire; otherwise ExecuteExclusive answers
// kIOErr.
OSStatus XDeviceSupport::AllowMediaRemoval(tXDeviceInfo* slot) {
    tKavorUserClientExecuteCDB record;
    record.cdb[0] = 0x1E;
    record.cdbLength = 6;
    return ExecuteExclusive(record, slot);
}

namespace {

// An eject needs the drive to itself: acquire, allow removal, eject, release.
OSStatus EjectExclusively(tKavorUserClientExecuteCDB& record, DeviceRef device) {
    // Acquire and Release take the table lock themselves and the mutex is not recursive, so this
    // must be called without it. The caller's own pin does no harm, since pins are counted.
    OSStatus status = XDeviceSupport::Acquire(device);
    if (status != 0) return status;
    tXDeviceInfo acquired;
    tXDeviceInfo* slot;
    {
        std::lock_guard<std::mutex> hold(DeviceTableLock());
        slot = SlotOf(device);
        if (slot) acquired = Pin(*slot);
    }
    if (slot) {
        // The result is not used: the eject is tried even if this command fails.
        XDeviceSupport::AllowMediaRemoval(&acquired);
        status = XDeviceSupport::ExecuteExclusive(record, &acquired);
        // This guard ends with the block, before Release locks the same mutex.
        std::lock_guard<std::mutex> hold(DeviceTableLock());
        Unpin(slot);
    }
    XDeviceSupport::Release(device);
    return status;
}

OSStatus TrayEventStatus(tKavorUserClientExecuteCDB& record, MMCDeviceInterface& mmc) {
    const UInt8* cdb = record.cdb;
    // Only this one form of the command is answered; it is built from the tray state instead of
    // being sent to the device.
    if (cdb[1] != 1 || cdb[4] != 0x10 || cdb[8] != 8) return kIOErr;
    // Byte 5 is written below, so at least six bytes are needed.
    if (!record.buffer || record.transferLength < 6) return kParamErr;
    UInt8 tray = 0;
    IOReturn status = mmc.GetTrayState(&tray);
    if (status != kIOReturnSuccess) return PlatformError(status);
    auto* reply = static_cast<UInt8*>(record.buffer);
    std::memset(reply, 0, std::size_t(record.transferLength));
    WriteBE16(reply, 8);
    reply[5] = tray ? 1 : 0;
    record.taskStatus = 0;
    // The reply has eight bytes at most. With an open tray and room for eight it reads 00 08 00 00
    // 00 01 00 00; with room for six the length reported is 6.
    record.realizedLength = UInt32(std::min<SInt32>(record.transferLength, 8));
    return 0;
}

} // namespace

OSStatus XDeviceSupport::ExecuteNonExclusive(tKavorUserClientExecuteCDB& record, tXDeviceInfo* slot) {
    if (!slot->mmcInterface) return kIOErr;
    if (record.transferLength < 0 || (record.transferLength > 0 && !record.buffer)) return kParamErr;
    MMCDeviceInterface& mmc = *slot->mmcInterface;
    const UInt8* cdb = record.cdb;
    void* buffer = record.buffer;
    UInt16 length16 = UInt16(record.transferLength);
    SCSIResult outcome;
    IOReturn status;
    // The opcode selects the interface call, and its arguments are picked out of the CDB bytes. An
    // opcode without a case gives kParamErr.
    switch (cdb[0]) {
    case 0x00:
        status = mmc.TestUnitReady(outcome);
        break;
    case 0x12:
        status = mmc.Inquiry(buffer, UInt32(record.transferLength), outcome);
        break;
    case 0x1B:
        // slot is a pinned copy, so its generation is passed on and the table slot is looked up
        // afresh. EjectExclusively fills the record itself, hence the direct return.
        if (cdb[4] == 2) return EjectExclusively(record, slot->generation);
        if (cdb[4] != 3) return kParamErr;
        status = mmc.SetTrayState(0);
        break;
    case 0x43:
        status = mmc.ReadTableOfContents((cdb[1] >> 1) & 1, cdb[2] & 0x0F, cdb[6], buffer, length16, outcome);
        break;
    case 0x46:
        status = mmc.GetConfiguration(cdb[1] & 0x03, ReadBE16(cdb + 2), buffer, length16, outcome);
        break;
    case 0x4A:
        return TrayEventStatus(record, mmc);
    case 0x51:
        status = mmc.ReadDiscInformation(buffer, length16, outcome);
        break;
    case 0x52:
        status = mmc.ReadTrackInformation(cdb[1] & 0x03, ReadBE32(cdb + 2), buffer, length16, outcome);
        break;
    case 0x55:
        // The page code sits in the low six bits of byte 8, behind the mode header, so nine bytes
        // must be present before it is read. Only page 5 is accepted.
        if (record.transferLength < 9 || (static_cast<const UInt8*>(buffer)[8] & 0x3F) != 5) return kParamErr;
        status = mmc.SetWriteParametersModePage(buffer, UInt8(record.transferLength), outcome);
        break;
    case 0x5A:
        // Byte 2 holds two fields: 0x6A splits into page control 1 and page code 0x2A.
        status = mmc.ModeSense10(cdb[1] & 0x10, cdb[1] & 0x08, cdb[2] >> 6, cdb[2] & 0x3F, buffer, length16,
                                 outcome);
        break;
    case 0xAD:
        status = mmc.ReadDVDStructure(ReadBE32(cdb + 2), cdb[6], cdb[7], buffer, length16, outcome);
        break;
    case 0xBE: {
        // Windows that look at the disc read it while the drive is shared.
        const UInt32 count = (UInt32(cdb[6]) << 16) | ReadBE16(cdb + 7);
        // The sector count is a 24-bit big-endian number in bytes 6 to 8: 01 00 10 means 65552
        // sectors. The sector type is in bits 2 to 4 of byte 1, so 0x04 gives type 1.
        status = mmc.ReadCD((cdb[1] >> 2) & 0x07, ReadBE32(cdb + 2), count, cdb[9], cdb[10], buffer,
                            UInt32(record.transferLength), outcome);
        break;
    }
    default:
        return kParamErr;
    }
    if (status != kIOReturnSuccess) return PlatformError(status);
    StoreOutcome(record, outcome);
    return 0;
}

SInt32 XDeviceSupport::GetBusType(long id) {
    std::lock_guard<std::mutex> hold(DeviceTableLock());
    tXDeviceInfo* slot = SlotOf(id);
    return slot ? slot->busType : kBusUnknown;
}

// Retained while the lock is still held, so a scan cannot drop the last reference in between. The
// caller releases it.
io_service_t XDeviceSupport::GetObject(long id) {
    std::lock_guard<std::mutex> hold(DeviceTableLock());
    tXDeviceInfo* slot = SlotOf(id);
    if (!slot || !slot->service) return nullptr;
    IOObjectRetain(slot->service);
    return slot->service;
}

// An id of 0 or one no longer in the table gives slot -1, so the search starts at the first slot.
DeviceRef XDeviceSupport::Next(long id, ENextBehaviour behaviour) {
    return GetIDOfNextOccupiedSlot(GetSlotWithID(id), behaviour);
}

SInt32 DoXAction(DeviceRef device, tKavorUserClientExecuteCDB* record) {
    // Not sent to the device: the sense was saved by USense::Update when the earlier command
    // failed.
    if (record->cdb[0] == kRequestSense) return USense::Retrieve(device, record);
    bool onMainThread = LXThreadInMainThread();
    tXDeviceInfo pinned;
    tXDeviceInfo* slot = nullptr;
    OSStatus status;
    {
        std::lock_guard<std::mutex> hold(DeviceTableLock());
        slot = SlotOf(device);
        // Opening and pinning happen under one lock, so the device cannot leave its slot between
        // the two. If it was already open, its count goes from 1 to 2 and back, and it stays open
        // afterwards.
        status = slot ? OpenSlot(*slot) : kParamErr;
        if (status == 0) pinned = Pin(*slot);
    }
    if (status == 0) {
        // The choice is kept in onMainThread so that entering and leaving the free level match.
        if (!onMainThread) LXThreadEnterFreeLevel();
        status = ExecutePinned(*record, pinned);
        if (status == 0 && record->taskStatus == kSCSITaskStatus_CHECK_CONDITION)
            USense::Update(device, record);
        {
            // The slot is ours until unpinned: scanning waits for it.
            std::lock_guard<std::mutex> hold(DeviceTableLock());
            CloseSlot(*slot);
            Unpin(slot);
        }
        if (!onMainThread) LXThreadExitFreeLevel();
    }
    SInt32 folded = CoerceStatus(status);
    // A failure to run the command comes first, as a negative code; otherwise the SCSI status is
    // returned, for example 2 for CHECK CONDITION.
    return folded != 0 ? folded : SInt32(record->taskStatus);
}

// Values from 0 to 0x3FFF pass unchanged. Others keep their low 14 bits and turn negative, so -50
// becomes 0xFFFFBFCE, or -16434.
SInt32 CoerceStatus(long status) {
    if (status >= 0 && status <= 0x3FFF) return SInt32(status);
    return SInt32(kPlatformErrorBits | (UInt32(status) & 0x3FFF));
}

// A snapshot that takes no reference on the service, unlike GetObject. An unknown id gives a
// default-built record.
tXDeviceInfo GetXDeviceInfo(long id) {
    std::lock_guard<std::mutex> hold(DeviceTableLock());
    tXDeviceInfo* slot = SlotOf(id);
    return slot ? *slot : tXDeviceInfo();
}

long GetSlotWithID(long id) {
    std::lock_guard<std::mutex> hold(DeviceTableLock());
    tXDeviceInfo* slot = SlotOf(id);
    return slot ? long(slot - gSlots) : -1;
}

long FirstAvailableSlot() {
    std::lock_guard<std::mutex> hold(DeviceTableLock());
    return FirstAvailableSlotLocked();
}

long CountArray() {
    std::lock_guard<std::mutex> hold(DeviceTableLock());
    return CountArrayLocked();
}

UInt32 NextGeneration() {
    std::lock_guard<std::mutex> hold(DeviceTableLock());
    return NextGenerationLocked();
}

// The next reference is one above value; after 0xFFFFFFFF it is 1.
void SetGenerationCounter(UInt32 value) {
    std::lock_guard<std::mutex> hold(DeviceTableLock());
    gGeneration = value;
}

DeviceRef GetIDOfNextOccupiedSlot(long index, XDeviceSupport::ENextBehaviour behaviour) {
    std::lock_guard<std::mutex> hold(DeviceTableLock());
    return NextOccupiedLocked(index, behaviour);
}

// Helpers for the scanner, which holds the lock itself.
long FirstAvailableSlotLocked() {
    // A slot whose commands have not all ended is passed over even when its generation is 0.
    for (long i = 0; i < kDeviceSlots; ++i)
        if (gSlots[i].generation == 0 && gSlots[i].inFlight == 0) return i;
    return -1;
}

long CountArrayLocked() {
    return long(std::count_if(std::begin(gSlots), std::end(gSlots),
                              [](const tXDeviceInfo& slot) { return slot.generation != 0; }));
}

UInt32 NextGenerationLocked() {
    // Skips 0 when the counter wraps, because 0 means "no device" as a reference and "free" in a
    // slot.
    if (++gGeneration == 0) ++gGeneration;
    return gGeneration;
}

DeviceRef NextOccupiedLocked(long index, XDeviceSupport::ENextBehaviour behaviour) {
    // A start of -1 begins before the first slot.
    long start = index < 0 ? -1 : index;
    // Looks after the start first. With kWrap it then goes from slot 0 up to and including the
    // start: if only slot 3 is occupied, starting at 3 returns that same device. Without kWrap the
    // answer is 0.
    for (long i = start + 1; i < kDeviceSlots; ++i)
        if (gSlots[i].generation) return gSlots[i].generation;
    if (behaviour == XDeviceSupport::kWrap)
        for (long i = 0; i <= start && i < kDeviceSlots; ++i)
            if (gSlots[i].generation) return gSlots[i].generation;
    return 0;
}

// The caller must hold DeviceTableLock for as long as it uses the pointer.
tXDeviceInfo* SlotsLocked() {
    return gSlots;
}

// Lets the scanner close a slot while it already holds the lock; XDeviceSupport::Close would lock
// again.
OSStatus CloseSlotLocked(tXDeviceInfo& slot) {
    return CloseSlot(slot);
}
