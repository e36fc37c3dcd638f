// One open of a SCSI device, and what such opens are made from. The real
// drives (SG_IO) and the emulated recorder are the two kinds of backend; the
// device interfaces above them do not know which one they talk to.
#pragma once

#include "iokit/IOKitErrors.h"

#include <memory>

// Data directions as the task layer names them.
enum {
    kSCSIDataTransfer_NoDataTransfer = 0,
    kSCSIDataTransfer_FromInitiatorToTarget = 1,
    kSCSIDataTransfer_FromTargetToInitiator = 2
};

using SCSITaskStatus = UInt8;
inline constexpr SCSITaskStatus kSCSITaskStatus_GOOD = 0x00;
inline constexpr SCSITaskStatus kSCSITaskStatus_CHECK_CONDITION = 0x02;
inline constexpr SCSITaskStatus kSCSITaskStatus_BUSY = 0x08;

// Sense data in the fixed 18-byte form (response code 0x70).
inline constexpr int kSenseDataSize = 18;
struct SCSI_Sense_Data {
    UInt8 bytes[kSenseDataSize];
};

struct SCSICommand {
    UInt8 cdb[16] = {};
    UInt8 cdbLength = 0;
    int direction = kSCSIDataTransfer_NoDataTransfer;
    void* buffer = nullptr;
    UInt64 length = 0;
    // Milliseconds; 0 lets the backend apply its own long default.
    UInt32 timeoutMs = 0;
};

struct SCSIResult {
    SCSITaskStatus taskStatus = kSCSITaskStatus_GOOD;
    // Zero unless the status is CHECK CONDITION, and zero too when the drive
    // gave no sense that could be read: response code 0 marks that.
    SCSI_Sense_Data sense = {};
    // Bytes really moved; a short reply reports its own length.
    UInt64 realizedCount = 0;
};

class SCSIChannel {
public:
    virtual ~SCSIChannel() = default;
    // A nonzero answer means the command did not run to a SCSI status; the
    // result is then undefined.
    virtual IOReturn Execute(const SCSICommand& command, SCSIResult& result) = 0;
};

class SCSIDeviceBackend {
public:
    virtual ~SCSIDeviceBackend() = default;
    // Shared opens coexist; an exclusive open is refused with
    // kIOReturnExclusiveAccess while another exclusive one lives.
    virtual IOReturn OpenChannel(bool exclusive, std::unique_ptr<SCSIChannel>& channel) = 0;
    // Size of the medium as the block layer sees it, for callers that cannot
    // get it by command. Answers false when unknown.
    virtual bool GetMediaSize(UInt64* blockCount, UInt32* blockSize) = 0;
};
