/*
 * Turns typed calls into MMC command blocks and sends them over one channel that is opened before
 * construction and owned here. The query calls mask or pack their arguments into the block and
 * leave it to Run to build the SCSICommand and execute it. A success code from them means the
 * command reached a SCSI status, so callers must still look at the task status in the outcome. The
 * tray calls keep the outcome to themselves and fold a bad status into their return code.
 */
#include "iokit/MMCDeviceInterface.h"

#include "base/Endian.h"
#include "iokit/SCSITaskDeviceInterface.h"

#include <cstring>

namespace {
constexpr UInt8 kTrayOpenBit = 0x01;
constexpr UInt8 kMediaEventClass = 0x10;
constexpr int kMediaEventSize = 8;
} // namespace

MMCDeviceInterface::MMCDeviceInterface(std::shared_ptr<SCSIDeviceBackend> backend,
                                       std::unique_ptr<SCSIChannel> channel)
    : fBackend(std::move(backend)), fChannel(std::move(channel)) {}

// The block must fit the 16-byte cdb field, as the 6, 10 and 12 byte blocks built here do. The
// timeout stays 0, which leaves its length to the backend.
IOReturn MMCDeviceInterface::Run(const UInt8* cdb, UInt8 cdbLength, int direction, void* buffer,
                                 UInt64 length, SCSIResult& outcome) {
    SCSICommand command;
    std::memcpy(command.cdb, cdb, cdbLength);
    command.cdbLength = cdbLength;
    // A zero-length request is sent as a command without data, whatever direction the caller
    // named.
    command.direction = length ? direction : kSCSIDataTransfer_NoDataTransfer;
    command.buffer = buffer;
    command.length = length;
    // Cleared first, because a failing Execute may return without writing the result and old
    // counts or sense would remain.
    outcome = SCSIResult();
    return fChannel->Execute(command, outcome);
}

IOReturn MMCDeviceInterface::Inquiry(void* buffer, UInt32 size, SCSIResult& outcome) {
    // The allocation length is one byte in this block. A size of 300 becomes 255; a plain cast
    // would ask for 44 while the transfer still claimed 300.
    if (size > 0xFF) size = 0xFF;
    UInt8 cdb[6] = {0x12, 0, 0, 0, UInt8(size), 0};
    return Run(cdb, 6, kSCSIDataTransfer_FromTargetToInitiator, buffer, size, outcome);
}

IOReturn MMCDeviceInterface::TestUnitReady(SCSIResult& outcome) {
    UInt8 cdb[6] = {};
    return Run(cdb, 6, kSCSIDataTransfer_NoDataTransfer, nullptr, 0, outcome);
}

IOReturn MMCDeviceInterface::GetConfiguration(UInt8 rt, UInt16 startingFeature, void* buffer, UInt16 size,
                                              SCSIResult& outcome) {
    UInt8 cdb[10] = {0x46, UInt8(rt & 0x03)};
    WriteBE16(cdb + 2, startingFeature);
    WriteBE16(cdb + 7, size);
    return Run(cdb, 10, kSCSIDataTransfer_FromTargetToInitiator, buffer, size, outcome);
}

IOReturn MMCDeviceInterface::ModeSense10(bool llbaa, bool dbd, UInt8 pageControl, UInt8 pageCode,
                                         void* buffer, UInt16 size, SCSIResult& outcome) {
    // Byte 2 holds the page control in its top two bits and the page code in the low six: control
    // 2 with page 0x2A gives 0xAA.
    UInt8 cdb[10] = {0x5A, UInt8((llbaa ? 0x10 : 0) | (dbd ? 0x08 : 0)),
                     UInt8(((pageControl & 0x03) << 6) | (pageCode & 0x3F))};
    WriteBE16(cdb + 7, size);
    return Run(cdb, 10, kSCSIDataTransfer_FromTargetToInitiator, buffer, size, outcome);
}

IOReturn MMCDeviceInterface::SetWriteParametersModePage(void* buffer, UInt8 size, SCSIResult& outcome) {
    // 0x10 is the page-format bit. The save bit beside it stays clear, so the drive is not asked
    // to store the page permanently.
    UInt8 cdb[10] = {0x55, 0x10};
    WriteBE16(cdb + 7, size);
    return Run(cdb, 10, kSCSIDataTransfer_FromInitiatorToTarget, buffer, size, outcome);
}

IOReturn MMCDeviceInterface::GetTrayState(UInt8* trayState) {
    // The 0x01 in byte 1 asks for a polled answer, so the drive replies at once instead of waiting
    // for an event.
    UInt8 cdb[10] = {0x4A, 0x01, 0, 0, kMediaEventClass, 0, 0, 0, kMediaEventSize, 0};
    UInt8 event[kMediaEventSize] = {};
    SCSIResult outcome;
    IOReturn status = Run(cdb, 10, kSCSIDataTransfer_FromTargetToInitiator, event, sizeof event, outcome);
    if (status != kIOReturnSuccess) return status;
    // The tray bit is in byte 5, after the four-byte header and the event code, so fewer than six
    // bytes cannot answer the question. trayState is left unwritten on failure.
    if (outcome.taskStatus != kSCSITaskStatus_GOOD || outcome.realizedCount < 6) return kIOReturnIOError;
    *trayState = (event[5] & kTrayOpenBit) ? 1 : 0;
    return kIOReturnSuccess;
}

IOReturn MMCDeviceInterface::SetTrayState(UInt8 trayState) {
    // 0x02 is the load/eject bit alone, which ejects; 0x03 adds the start bit, which loads. Any
    // nonzero trayState opens.
    UInt8 cdb[6] = {0x1B, 0, 0, 0, UInt8(trayState ? 0x02 : 0x03), 0};
    SCSIResult outcome;
    IOReturn status = Run(cdb, 6, kSCSIDataTransfer_NoDataTransfer, nullptr, 0, outcome);
    // BUSY is kept apart from other bad statuses so that a caller can tell a drive that is
    // occupied from one that refused.
    if (status == kIOReturnSuccess && outcome.taskStatus != kSCSITaskStatus_GOOD)
        return outcome.taskStatus == kSCSITaskStatus_BUSY ? kIOReturnBusy : kIOReturnIOError;
    return status;
}

IOReturn MMCDeviceInterface::ReadTableOfContents(UInt8 msf, UInt8 format, UInt8 trackSessionNumber,
                                                 void* buffer, UInt16 size, SCSIResult& outcome) {
    UInt8 cdb[10] = {0x43, UInt8(msf ? 0x02 : 0), UInt8(format & 0x0F), 0, 0, 0, trackSessionNumber};
    WriteBE16(cdb + 7, size);
    return Run(cdb, 10, kSCSIDataTransfer_FromTargetToInitiator, buffer, size, outcome);
}

IOReturn MMCDeviceInterface::ReadDiscInformation(void* buffer, UInt16 size, SCSIResult& outcome) {
    UInt8 cdb[10] = {0x51};
    WriteBE16(cdb + 7, size);
    return Run(cdb, 10, kSCSIDataTransfer_FromTargetToInitiator, buffer, size, outcome);
}

IOReturn MMCDeviceInterface::ReadTrackInformation(UInt8 addressType, UInt32 address, void* buffer,
                                                  UInt16 size, SCSIResult& outcome) {
    UInt8 cdb[10] = {0x52, UInt8(addressType & 0x03)};
    WriteBE32(cdb + 2, address);
    WriteBE16(cdb + 7, size);
    return Run(cdb, 10, kSCSIDataTransfer_FromTargetToInitiator, buffer, size, outcome);
}

IOReturn MMCDeviceInterface::ReadDVDStructure(UInt32 address, UInt8 layer, UInt8 format, void* buffer,
                                              UInt16 size, SCSIResult& outcome) {
    UInt8 cdb[12] = {0xAD, 0};
    WriteBE32(cdb + 2, address);
    cdb[6] = layer;
    cdb[7] = format;
    WriteBE16(cdb + 8, size);
    return Run(cdb, 12, kSCSIDataTransfer_FromTargetToInitiator, buffer, size, outcome);
}

IOReturn MMCDeviceInterface::ReadCD(UInt8 sectorType, UInt32 first, UInt32 count, UInt8 fields,
                                    UInt8 subChannel, void* buffer, UInt32 size, SCSIResult& outcome) {
    // The expected sector type sits in bits 2 to 4, so type 2 becomes 0x08.
    UInt8 cdb[12] = {0xBE, UInt8((sectorType & 0x07) << 2)};
    WriteBE32(cdb + 2, first);
    // The sector count has 24 bits, high byte first: 0x012345 is sent as 01 23 45. The block
    // carries no byte length, so size must suit count and the chosen fields.
    cdb[6] = UInt8(count >> 16);
    cdb[7] = UInt8(count >> 8);
    cdb[8] = UInt8(count);
    cdb[9] = fields;
    cdb[10] = subChannel;
    return Run(cdb, 12, kSCSIDataTransfer_FromTargetToInitiator, buffer, size, outcome);
}

std::shared_ptr<SCSITaskDeviceInterface> MMCDeviceInterface::GetSCSITaskDeviceInterface() {
    // Made once and kept, so that all callers share one exclusive-access state. It gets the
    // backend, not fChannel, and opens channels of its own.
    if (!fTaskInterface) fTaskInterface = std::make_shared<SCSITaskDeviceInterface>(fBackend);
    return fTaskInterface;
}
