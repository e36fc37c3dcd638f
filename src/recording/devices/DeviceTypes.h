// The device vocabulary every part of the recording engine shares: device
// references, transfer options and the description of a device.
#pragma once

#include "base/MacTypes.h"

// The generation number a device slot received when it was filled; 0 is no
// device. Compared by value only.
using DeviceRef = UInt32;

using tDeviceSyncMode = SInt32;
using tDeviceTransferMode = SInt32;
using tDeviceIODirection = SInt32;
using tModeSensePageControl = SInt16;
using UDevScanModes = SInt32;

// What a bus scan enters in the device slots besides the recorders. Any
// nonzero mode brings the tape drives; disks (direct access and optical
// memory) come only when asked for, so that they never take a recorder's
// place.
enum : UDevScanModes { kScanRecorders = 0, kScanWithTapes = 1, kScanAllDevices = 2 };

enum { kDeviceRead = 0, kDeviceWrite = 1 };

// Standard INQUIRY data as the drive returned it (36 bytes are asked for).
struct tDeviceInquiryData {
    UInt8 bytes[96];
};

struct tDeviceTransferOptions {
    SInt32 blockCount = 0;
    SInt32 blockSize = 0;
    SInt32 direction = 0; // 0 reads from the device, anything else writes
    tDeviceTransferMode transferMode = 0;
    tDeviceSyncMode syncMode = 0;
    void* buffer = nullptr;
    // Any nonzero value refuses the transfer.
    SInt16 unsupportedOptions = 0;
};

struct tDeviceInfo {
    DeviceRef reference = 0;
    // Inquiry byte 0 whole; 10 and 11 kept, 12 and above stored as 11; -1
    // when INQUIRY failed.
    SInt16 peripheralType = 0;
    Boolean removable = false;
    Boolean ready = false;
    unsigned char identification[25] = {};
    unsigned char displayName[64] = {};
    unsigned char vendor[9] = {};
    unsigned char product[17] = {};
    char revision[4] = {};
    UInt16 blockSize = 0;
    UInt32 blockCount = 0;
};

// ScanAllBuses callbacks.
using DeviceFoundProc = unsigned char (*)(DeviceRef device, tDeviceInquiryData* inquiry, void* refCon);
using DeviceScanProgressProc = void (*)(DeviceRef device, bool starting, void* refCon);
