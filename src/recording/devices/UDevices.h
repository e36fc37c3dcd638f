// The device layer as the recorders, the device lists and the document use
// it: set-up and scanning, the command transport, acquiring and releasing a
// device, and the SCSI commands every kind of device understands. Every
// result is a 16-bit code: 0, a SCSI status (2 for CHECK CONDITION), or a
// negative error.
#pragma once

#include "iokit/IORegistry.h"
#include "src/recording/devices/DeviceTypes.h"

class UDevices {
public:
    // Set-up (once; later calls do nothing) and scanning.
    static void Init(unsigned char, unsigned char);
    static bool IsInitialized();
    static bool ScanAllBuses(DeviceFoundProc found, void* refCon, DeviceScanProgressProc progress,
                             UDevScanModes mode);

    // References.
    static DeviceRef DefaultDeviceRef() { return 0; }
    static DeviceRef SafeInvalidDeviceRef() { return 0; }
    static bool SameDevice(DeviceRef a, DeviceRef b) { return a == b; }
    static short GetLUN(DeviceRef) { return 0; }
    static DeviceRef SetLUN(DeviceRef device, short) { return device; }
    static bool CheckDeviceRef(DeviceRef) { return true; }
    static void ValidateDeviceRef(DeviceRef&) {}
    static OSErr SetupDevice(DeviceRef, void*) { return 0; }
    static bool BlindTransfersAreSafeOnAllBuses() { return true; }
    static bool HasSCSI43() { return true; }
    static UInt8 GetDeviceBusType(DeviceRef device);
    static bool IsDeviceDriverObject(io_object_t object, DeviceRef* device);
    // The block-storage driver the system runs for the device, retained for
    // the caller; null when it has none.
    static io_object_t GetDeviceDriverObject(DeviceRef device);

    // Transport. The timeout of SendCmd is in ticks of 1/60 s.
    static OSErr SendCmd(DeviceRef device, unsigned char* cdb, unsigned char cdbLength, long timeout,
                         tDeviceSyncMode mode);
    static OSErr GetData(DeviceRef device, long length, char* buffer, unsigned char* cdb,
                         unsigned char cdbLength, tDeviceSyncMode mode, unsigned short);
    // GetData that also tells how many bytes of the reply arrived, never more
    // than length. Replies that carry their own lengths are checked against it.
    static OSErr GetReply(DeviceRef device, long length, char* buffer, unsigned char* cdb,
                          unsigned char cdbLength, long* received);
    // A reply that ends before what it announces, or whose lengths or
    // descriptors contradict each other.
    static constexpr OSErr kBadReplyErr = -36;
    static OSErr SendData(DeviceRef device, long length, char* buffer, unsigned char* cdb,
                          unsigned char cdbLength, tDeviceSyncMode mode);
    static OSErr TransferBlocks(DeviceRef device, tDeviceTransferOptions* options, unsigned char* cdb,
                                unsigned char cdbLength);
    static OSErr AcquireDevice(DeviceRef device, bool exclusive);
    static OSErr ReleaseDevice(DeviceRef device, bool exclusive);

    // Common commands (UDevicesCommands.cpp).
    static OSErr Inquiry(DeviceRef device, unsigned char* buffer, unsigned char length, unsigned char flag);
    static OSErr TestUnitReady(DeviceRef device);
    static OSErr RezeroUnit(DeviceRef device, tDeviceSyncMode mode);
    static OSErr RequestSense(DeviceRef device, short length, char* buffer);
    // A CHECK CONDITION whose sense cannot be read (the request fails, or
    // what comes back is not sense) failed all the same: it reads as an
    // aborted command and answers kBadReplyErr.
    static OSErr GetSenseQ(DeviceRef device, short* key, short* asc, short* ascq);
    static constexpr short kUnreadableSenseKey = 0x0B;
    static OSErr ReadCapacity(DeviceRef device, unsigned long* blockCount, unsigned short* blockSize,
                              tDeviceSyncMode mode);
    static OSErr ReadWriteBlocks(DeviceRef device, char* buffer, long firstBlock, long blockCount,
                                 short blockSize, tDeviceIODirection direction, tDeviceTransferMode mode,
                                 unsigned char retries);
    static OSErr GetModePage(DeviceRef device, char* page, short pageCode, short length,
                             tModeSensePageControl control, unsigned long flags);
    static OSErr SetModePage(DeviceRef device, char* page, unsigned long flags);
    static OSErr CheckModeSenseError(DeviceRef device, short status, unsigned char* header,
                                     unsigned char headerLength);

    // Descriptions. Strings are counted: a length byte, then the characters.
    static OSErr GetDeviceIdentString(DeviceRef device, unsigned char* out);
    static void ExtractDeviceIdentString(const tDeviceInquiryData& inquiry, unsigned char* out);
    static void DeviceNameFromDeviceID(const unsigned char* identification, unsigned char* out);
    static void RemoveTrailingBlanks(unsigned char* text);
    static OSErr GetDeviceInfo(tDeviceInfo& info);
    static void MakeIDString(DeviceRef device, unsigned char* out, unsigned char wanted);
    // The bus name of a bus value ("SCSI", "ATA", "USB", "FireWire", ...).
    static const char* BusName(long busType);
};

OSStatus UCFRunLoopInitialize();
