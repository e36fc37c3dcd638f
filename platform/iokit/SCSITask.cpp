/*
 * Collects a command block, a data range and a timeout in one SCSICommand, then runs it on the
 * channel its device interface supplies. The settings survive a run, so a task can be executed
 * again or changed in part.
 */
#include "iokit/SCSITask.h"

#include "iokit/SCSITaskDeviceInterface.h"

#include <cstring>

IOReturn SCSITask::SetCommandDescriptorBlock(const UInt8* cdb, UInt8 length) {
    if (length == 0 || length > sizeof fCommand.cdb) return kIOReturnBadArgument;
    // Bytes of a longer earlier block must not remain behind a shorter one.
    std::memset(fCommand.cdb, 0, sizeof fCommand.cdb);
    std::memcpy(fCommand.cdb, cdb, length);
    fCommand.cdbLength = length;
    return kIOReturnSuccess;
}

IOReturn SCSITask::SetScatterGatherEntries(void* buffer, UInt64 length, int direction) {
    if (direction < kSCSIDataTransfer_NoDataTransfer || direction > kSCSIDataTransfer_FromTargetToInitiator)
        return kIOReturnBadArgument;
    // A nonempty range needs a buffer and a real direction; an empty one passes with either
    // missing.
    if (length > 0 && (!buffer || direction == kSCSIDataTransfer_NoDataTransfer)) return kIOReturnBadArgument;
    fCommand.buffer = buffer;
    fCommand.length = length;
    fCommand.direction = direction;
    return kIOReturnSuccess;
}

IOReturn SCSITask::SetTimeoutDuration(UInt32 milliseconds) {
    fCommand.timeoutMs = milliseconds;
    return kIOReturnSuccess;
}

IOReturn SCSITask::ExecuteTaskSync(SCSI_Sense_Data* sense, SCSITaskStatus* status, UInt64* realizedCount) {
    IOReturn opened;
    // Asked for on each run, so a task made before exclusive access was obtained uses the
    // exclusive channel afterwards.
    std::shared_ptr<SCSIChannel> channel = fDevice->Channel(&opened);
    if (!channel) return opened;
    SCSIResult result;
    IOReturn executed = channel->Execute(fCommand, result);
    // The outputs stay untouched here, since the result means nothing without a SCSI status.
    if (executed != kIOReturnSuccess) return executed;
    if (status) *status = result.taskStatus;
    if (sense && result.taskStatus == kSCSITaskStatus_CHECK_CONDITION) *sense = result.sense;
    if (realizedCount) *realizedCount = result.realizedCount;
    return kIOReturnSuccess;
}
