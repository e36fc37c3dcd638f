/*
 * Builds six-byte SCSI command blocks for a tape drive and hands them to UDevices, whose result
 * goes back to the caller unchanged. No state is kept between calls.
 */
#include "src/images/UTapeDrive.h"

#include "src/recording/devices/UDevices.h"

namespace {
constexpr short kCompressionPage = 0x0F;
constexpr short kCompressionPageLength = 16;
constexpr UInt8 kCompressionEnable = 0x80;
constexpr tDeviceSyncMode kSync = 0;
} // namespace

short UTapeDrive::Rewind(DeviceRef device, unsigned char immediate) {
    unsigned char cdb[6] = {0x01, UInt8(immediate ? 1 : 0), 0, 0, 0, 0};
    return UDevices::SendCmd(device, cdb, sizeof cdb, kRewindTimeout, kSync);
}

short UTapeDrive::WriteFileMark(DeviceRef device, unsigned char immediate) {
    unsigned char cdb[6] = {0x10, UInt8(immediate ? 1 : 0), 0, 0, 1, 0};
    return UDevices::SendCmd(device, cdb, sizeof cdb, kCommandTimeout, kSync);
}

short UTapeDrive::Write(DeviceRef device, char* data, unsigned long count, unsigned long blockSize) {
    // Byte 1 is the fixed-block bit, which decides what the 24-bit count in bytes 2 to 4 means:
    // blocks when it is set, bytes of one record when it is clear. Sixteen blocks of 2048 bytes
    // send count 16; blockSize 0 with count 80 sends one 80-byte record. The count must fit in 24
    // bits.
    unsigned char cdb[6] = {0x0A, UInt8(blockSize ? 1 : 0), UInt8(count >> 16), UInt8(count >> 8), UInt8(count),
                            0};
    tDeviceTransferOptions options;
    options.blockCount = SInt32(blockSize ? count : 1);
    options.blockSize = SInt32(blockSize ? blockSize : count);
    options.direction = kDeviceWrite;
    options.syncMode = kSync;
    options.buffer = data;
    return UDevices::TransferBlocks(device, &options, cdb, sizeof cdb);
}

short UTapeDrive::SetBlockSize(DeviceRef device, unsigned long size) {
    // Byte 4 is the parameter length and has to match the 12 bytes of data below.
    unsigned char cdb[6] = {0x15, 0x10, 0, 0, 12, 0};
    // Header (buffered mode, one 8-byte block descriptor), then the
    // descriptor: density and number of blocks 0, the block length.
    unsigned char data[12] = {0x00, 0x00, 0x10, 0x08, 0, 0, 0, 0, 0, UInt8(size >> 16), UInt8(size >> 8),
                              UInt8(size)};
    return UDevices::SendData(device, sizeof data, reinterpret_cast<char*>(data), cdb, sizeof cdb, kSync);
}

short UTapeDrive::DisableDLTCompression(DeviceRef device) {
    char page[kCompressionPageLength];
    // The page is read first so that its other settings go back as the drive reported them.
    short status = UDevices::GetModePage(device, page, kCompressionPage, sizeof page, 0, 0);
    if (status != 0) return status;
    page[0] = char(page[0] & 0x3F); // the saveable bit is not sent back
    page[2] = char(UInt8(page[2]) & ~kCompressionEnable);
    return UDevices::SetModePage(device, page, 0);
}
