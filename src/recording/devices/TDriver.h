// A source drive: the system's block-storage driver of a CD or DVD drive (a
// recorder's included, or a mounted disc image), passed around by value. An
// empty handle stands for no driver and answers every question without
// failing.
#pragma once

#include "iokit/IORegistry.h"
#include "src/foundation/text/TCFString.h"
#include "src/recording/devices/DeviceTypes.h"
#include "src/recording/devices/DriverTypes.h"

class XDriver;
class TDrive;

class TDriver {
public:
    TDriver() = default;
    TDriver(const TDriver& other);
    TDriver& operator=(const TDriver& other);
    ~TDriver();

    // Equal when both hold the same driver, or neither holds one.
    bool operator==(const TDriver& other) const;
    bool IsEmpty() const;
    // Takes a new object (its first reference).
    void Adopt(XDriver* driver);

    // The driver the system runs for a device of the device layer; the
    // handle is empty when it has none.
    void GetDeviceDriver(const DeviceRef& device);
    // Whether the driver belongs to one of the scanned devices, and which.
    bool IsDeviceDriver(DeviceRef* device) const;
    // The driver of a drive (the farthest driver above its medium), and of a
    // mounted volume.
    void GetDriveDriver(TDrive& drive);
    void GetMediumDriver(io_object_t medium);
    void GetVolumeDriver(short vRefNum);
    // The CD drivers of the system; how many were stored.
    static long FindCDDrivers(TDriver* array, long max);

    bool HasMedia() const;
    bool IsCDDriver() const;
    bool IsDVDRAM() const;
    bool ReturnsHexTOC() const;
    bool CanSleep() const;
    bool OwnsDisk(const char* bsdName) const;
    bool UnmountAndEjectAll() const;
    bool UnmountAll() const;
    UInt8 GetDeviceBusType() const;
    long CountDriverDrives() const;
    long CountDriverVolumes() const;
    long GetDriverDrives(TDrive* out, long max) const;
    long GetDriverVolumes(short* out, long max) const;
    TCFString GetDeviceType() const;
    TCFString GetDeviceDescription() const;

    OSStatus GetTOC1(short* out) const;
    OSStatus GetTOC2(long* blocks) const;
    OSStatus GetTOC4(char* out) const;
    OSStatus GetTOC6(char* buffer, unsigned long length) const;
    OSStatus GetCDText(char* buffer, long length) const;
    OSStatus ReadMCN(char* out) const;
    OSStatus ReadISRC(unsigned char track, char* out) const;
    OSStatus RawRead(char* buffer, long first, long count, long sectorSize) const;
    OSStatus ReadAudio(long first, long count, char* buffer) const;
    OSStatus OpenTray() const;
    OSStatus GetMediaInfo(DriverGestaltMediaInfoResponse& info) const;
    OSStatus ReadFromDrive(TDrive& drive, char* buffer, long first, long count) const;
    OSStatus LockMedia(bool lock) const;
    OSStatus Quiescence(bool enable) const;

private:
    void Hold(XDriver* driver);

    XDriver* fDriver = nullptr;
};

// The program-wide empty handle.
extern const TDriver gEmptyDriver;
