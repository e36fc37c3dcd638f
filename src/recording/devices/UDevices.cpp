/*
 * Carries commands to devices, scans for them and acquires or releases them, on top of
 * XDeviceSupport. Init must run first: until then the transport calls answer kParamErr and a scan
 * visits nothing. The transport calls fill a command record with buffer, length and direction and
 * pass it to Run, which adds the command bytes and executes it. GetData goes through GetReply, and
 * TransferBlocks through GetData or SendData, so they share the same length check.
 */
#include "src/recording/devices/UDevices.h"

#include "base/Clock.h"
#include "src/recording/devices/DeviceNotifications.h"
#include "src/recording/mmc/USense.h"
#include "src/recording/devices/UXDriver.h"
#include "src/recording/devices/XDeviceSupport.h"
#include "src/recording/devices/tKavorUserClientExecuteCDB.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {

constexpr OSErr kParamErr = -50;
// A tick is 1/60 s, about 16.7 ms, rounded up so that a timeout is never cut short: 60 ticks
// become 1020 ms.
constexpr long kMillisecondsPerTick = 17;
constexpr int kAcquireTries = 3;
constexpr unsigned long kAcquireRetryTicks = 30;

std::atomic<bool> gInitialized{false};
bool gNotificationsInstalled = false;

// The command record counts bytes in 32 bits.
bool TransferLengthFits(long length) {
    return length >= 0 && length <= 0x7FFFFFFFL;
}

OSErr Run(DeviceRef device, tKavorUserClientExecuteCDB& record, const unsigned char* cdb,
          unsigned char cdbLength) {
    std::memcpy(record.cdb, cdb, std::min<std::size_t>(cdbLength, sizeof record.cdb));
    record.cdbLength = cdbLength;
    return OSErr(DoXAction(device, &record));
}

} // namespace

OSStatus UCFRunLoopInitialize() {
    return 0;
}

void UDevices::Init(unsigned char, unsigned char) {
    if (!gInitialized) {
        UCFRunLoopInitialize();
        USense::Init();
        // Set only after the set-up calls, since other methods take the flag as leave to send
        // commands. The notifications have a flag of their own and are installed once,
        // independently of it.
        gInitialized = true;
    }
    if (!gNotificationsInstalled) {
        SetupNotifications();
        gNotificationsInstalled = true;
    }
}

bool UDevices::IsInitialized() {
    return gInitialized;
}

bool UDevices::ScanAllBuses(DeviceFoundProc found, void* refCon, DeviceScanProgressProc progress,
                            UDevScanModes mode) {
    if (!gInitialized) return true;
    // kScanRecorders passes false, false; kScanAllDevices passes true, true; another mode passes
    // true, false.
    long count = XDeviceSupport::Scan(mode != kScanRecorders, mode == kScanAllDevices);
    DeviceRef device = 0;
    for (long i = 0; i < count; ++i) {
        // Each step continues from the device before it, starting from 0, and count alone ends the
        // loop.
        device = XDeviceSupport::Next(device, XDeviceSupport::kWrap);
        if (progress) progress(device, true, refCon);
        tDeviceInquiryData inquiry = {};
        // Asks for the 36 bytes of standard inquiry data. A device that fails the command is not
        // reported as found, yet its progress calls still come as a pair.
        if (Inquiry(device, inquiry.bytes, 36, 0) == 0 && found) found(device, &inquiry, refCon);
        if (progress) progress(device, false, refCon);
    }
    return true;
}

UInt8 UDevices::GetDeviceBusType(DeviceRef device) {
    return UInt8(XDeviceSupport::GetBusType(device));
}

bool UDevices::IsDeviceDriverObject(io_object_t object, DeviceRef* device) {
    long id = 0;
    // On false the output is left untouched.
    if (!XDeviceSupport::GetDevice(object, &id)) return false;
    *device = DeviceRef(id);
    return true;
}

io_object_t UDevices::GetDeviceDriverObject(DeviceRef device) {
    io_service_t service = XDeviceSupport::GetObject(long(device));
    if (!service) return nullptr;
    io_object_t driver = UXDriver::GetDriverChildOf(service);
    // Only the service is released here; the reference to the driver goes to the caller, who must
    // release it.
    IOObjectRelease(service);
    return driver;
}

OSErr UDevices::SendCmd(DeviceRef device, unsigned char* cdb, unsigned char cdbLength, long timeout,
                        tDeviceSyncMode) {
    if (!gInitialized) return kParamErr;
    tKavorUserClientExecuteCDB record;
    // A timeout of zero or less is passed on as 0 rather than converted to a huge unsigned value.
    record.timeout = timeout > 0 ? UInt32(timeout * kMillisecondsPerTick) : 0;
    return Run(device, record, cdb, cdbLength);
}

OSErr UDevices::GetData(DeviceRef device, long length, char* buffer, unsigned char* cdb,
                        unsigned char cdbLength, tDeviceSyncMode, unsigned short) {
    long received = 0;
    // The byte count is dropped, so a caller of GetData cannot see that a reply came up short;
    // GetReply is for those who must.
    return GetReply(device, length, buffer, cdb, cdbLength, &received);
}

OSErr UDevices::GetReply(DeviceRef device, long length, char* buffer, unsigned char* cdb,
                         unsigned char cdbLength, long* received) {
    *received = 0;
    // The count is already 0 at this point, so a refused call reports no bytes.
    if (!gInitialized || !TransferLengthFits(length)) return kParamErr;
    tKavorUserClientExecuteCDB record;
    record.buffer = buffer;
    record.transferLength = SInt32(length);
    record.direction = kCDBFromDevice;
    // The status is kept while the count is stored, so a failed command also reports the bytes
    // that arrived, capped at the length asked for.
    OSErr status = Run(device, record, cdb, cdbLength);
    *received = std::min(long(record.realizedLength), length);
    return status;
}

OSErr UDevices::SendData(DeviceRef device, long length, char* buffer, unsigned char* cdb,
                         unsigned char cdbLength, tDeviceSyncMode) {
    if (!gInitialized || !TransferLengthFits(length)) return kParamErr;
    tKavorUserClientExecuteCDB record;
    record.buffer = buffer;
    record.transferLength = SInt32(length);
    record.direction = kCDBToDevice;
    return Run(device, record, cdb, cdbLength);
}

OSErr UDevices::TransferBlocks(DeviceRef device, tDeviceTransferOptions* options, unsigned char* cdb,
                               unsigned char cdbLength) {
    if (!gInitialized || options->unsupportedOptions != 0) return kParamErr;
    // Widened before multiplying, so the product is formed in long: 16 blocks of 2048 bytes give
    // 32768. The transport call then checks the range.
    long length = long(options->blockCount) * long(options->blockSize);
    char* buffer = static_cast<char*>(options->buffer);
    // Direction 0 reads from the device; any other value writes to it.
    if (options->direction == 0) return GetData(device, length, buffer, cdb, cdbLength, options->syncMode, 0);
    return SendData(device, length, buffer, cdb, cdbLength, options->syncMode);
}

// Tries up to three times with half a second after each failure, so a device that stays busy costs
// about 1.5 s. The caller then gets kParamErr, not the status of the failed attempts.
OSErr UDevices::AcquireDevice(DeviceRef device, bool exclusive) {
    for (int attempt = 0; attempt < kAcquireTries; ++attempt) {
        OSStatus status = exclusive ? XDeviceSupport::Acquire(device) : XDeviceSupport::Open(device);
        if (status == 0) return 0;
        Delay(kAcquireRetryTicks, nullptr);
    }
    return kParamErr;
}

OSErr UDevices::ReleaseDevice(DeviceRef device, bool exclusive) {
    // The flag must be the one given to AcquireDevice: Release undoes Acquire, and Close undoes
    // Open.
    OSStatus status = exclusive ? XDeviceSupport::Release(device) : XDeviceSupport::Close(device);
    return status == 0 ? 0 : kParamErr;
}
