// The SCSI commands of a tape drive, each answering the command's 16-bit
// result (0, a SCSI status such as 2 for CHECK CONDITION, or an error).
#pragma once

#include "src/recording/devices/DeviceTypes.h"

class UTapeDrive {
public:
    static short Rewind(DeviceRef device, unsigned char immediate);
    // One file mark.
    static short WriteFileMark(DeviceRef device, unsigned char immediate);
    // count blocks of blockSize bytes; blockSize 0 writes one record of count bytes.
    static short Write(DeviceRef device, char* data, unsigned long count, unsigned long blockSize);
    // The fixed block length of later writes.
    static short SetBlockSize(DeviceRef device, unsigned long size);
    // Turns the drive's data compression off, where it has the page for it.
    static short DisableDLTCompression(DeviceRef device);

    // A rewind may take long on a full tape (ticks).
    static constexpr long kRewindTimeout = 432000;
    static constexpr long kCommandTimeout = 36000;
};
