// One command at a time on a device used through its task interface: the
// command block, one data range and a timeout are set, then the task runs.
#pragma once

#include "iokit/SCSIChannel.h"

#include <memory>

class SCSITaskDeviceInterface;

class SCSITask {
public:
    explicit SCSITask(std::shared_ptr<SCSITaskDeviceInterface> device) : fDevice(std::move(device)) {}

    IOReturn SetCommandDescriptorBlock(const UInt8* cdb, UInt8 length);
    // One range of `length` bytes in one of the kSCSIDataTransfer directions.
    IOReturn SetScatterGatherEntries(void* buffer, UInt64 length, int direction);
    IOReturn SetTimeoutDuration(UInt32 milliseconds);
    // Runs the task; the sense data are written only for CHECK CONDITION.
    IOReturn ExecuteTaskSync(SCSI_Sense_Data* sense, SCSITaskStatus* status, UInt64* realizedCount);

private:
    std::shared_ptr<SCSITaskDeviceInterface> fDevice;
    SCSICommand fCommand;
};
