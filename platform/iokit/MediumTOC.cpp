/*
 * Reads a disc's full table of contents in two steps: a four-byte header to learn the length, then
 * the whole reply. Both go through AskDrive, which opens a shared channel for one command and
 * closes it on return.
 */
#include "iokit/MediumTOC.h"

#include "base/Endian.h"
#include "iokit/SCSIChannel.h"

#include <algorithm>

long AskDrive(SCSIDeviceBackend& drive, std::initializer_list<UInt8> cdb, std::vector<UInt8>& reply) {
    std::unique_ptr<SCSIChannel> channel;
    if (drive.OpenChannel(false, channel) != kIOReturnSuccess) return -1;
    SCSICommand command;
    // The block must be no longer than the 16 bytes of cdb; the copy does not check.
    std::copy(cdb.begin(), cdb.end(), command.cdb);
    command.cdbLength = UInt8(cdb.size());
    command.direction = kSCSIDataTransfer_FromTargetToInitiator;
    command.buffer = reply.data();
    command.length = reply.size();
    SCSIResult result;
    if (channel->Execute(command, result) != kIOReturnSuccess || result.taskStatus != kSCSITaskStatus_GOOD)
        return -1;
    return long(std::min<UInt64>(result.realizedCount, reply.size()));
}

// The header tells the length; the whole reply is asked for next.
bool ReadMediumTOC(SCSIDeviceBackend& drive, std::vector<UInt8>& toc) {
    std::vector<UInt8> header(4);
    if (AskDrive(drive, {0x43, 0x02, 0x02, 0, 0, 0, 0x01, 0, 4, 0}, header) != 4) return false;
    // The length field does not count its own two bytes: 46 in the header means a 48-byte reply.
    // The cap keeps the size within the 16-bit allocation length.
    std::vector<UInt8> full(std::min<size_t>(size_t(ReadBE16(header.data())) + 2, 0xFFFF));
    long got = AskDrive(drive, {0x43, 0x02, 0x02, 0, 0, 0, 0x01, UInt8(full.size() >> 8), UInt8(full.size()), 0}, full);
    if (got < 4) return false;
    // Trimmed to what arrived, in case the second reply is shorter than announced.
    full.resize(size_t(got));
    toc = std::move(full);
    return true;
}
