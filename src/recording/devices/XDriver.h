// The object behind a source-drive handle: the registry object of one
// block-storage driver, shared by reference count among the handles that
// copy it, and while needed an open device file of its whole medium.
#pragma once

#include "iokit/IORegistry.h"
#include "src/foundation/text/TCFString.h"
#include "src/recording/devices/DeviceTypes.h"
#include "src/recording/devices/DriverTypes.h"

#include <atomic>

class TDriver;
class TDrive;

class XDriver {
public:
    // Takes its own reference to the registry object (which may be null).
    explicit XDriver(io_object_t registryObject);
    XDriver(const XDriver&) = delete;
    XDriver& operator=(const XDriver&) = delete;

    void Retain();
    // Closes the device file and deletes the object with its last reference.
    void Release();

    io_object_t RegistryObject() const { return fRegistryObject; }
    bool IsDeviceDriver(DeviceRef* device) const;

    bool HasMedia();
    bool IsCDDriver();
    bool IsDVDRAM();
    bool ReturnsHexTOC() { return true; }
    bool CanSleep() { return true; }
    bool OwnsDisk(const char* bsdName);
    UInt8 GetDeviceBusType();
    UInt16 DetermineDeviceType();
    TCFString GetDeviceType();
    TCFString GetDeviceDescription();
    OSStatus GetMediaInfo(DriverGestaltMediaInfoResponse& info);

    OSStatus GetTOC1(short*) { return paramErr; }
    OSStatus GetTOC2(long* blocks);
    OSStatus GetTOC4(char*) { return paramErr; }
    OSStatus GetTOC6(char* buffer, unsigned long length);
    OSStatus GetCDText(char* buffer, long length);
    OSStatus ReadMCN(char* out);
    OSStatus ReadISRC(unsigned char track, char* out);
    OSStatus RawRead(char* buffer, long first, long count, long sectorSize);
    OSStatus ReadAudio(long first, long count, char* buffer);

    OSStatus LockMedia(bool lock);
    OSStatus Quiescence(bool);
    OSStatus OpenTray();
    bool UnmountAndEjectAll() { return OpenTray() == noErr; }

    // Volumes and drives (media objects) of the driver.
    long CountDriverVolumes();
    long CountDriverDrives() { return CountDriverVolumes(); }
    long GetDriverVolumes(short* out, long max);
    long GetDriverDrives(TDrive* out, long max);
    bool UnmountAll();
    OSStatus ReadFromDrive(TDrive& drive, char* buffer, long first, long count);

    bool OpenDeviceFile();
    void CloseDeviceFile();

    // Every CD (or block-storage) driver of the registry, into array.
    static long PrivateFindDrivers(TDriver* array, long max, bool cdOnly);

private:
    ~XDriver();
    static constexpr OSStatus paramErr = -50;

    io_object_t fRegistryObject;
    std::atomic<SInt32> fReferences{0};
    int fDeviceFile = -1;
    UInt8 fBusType = 0;
    UInt16 fDeviceType = 0;
    bool fPlainReads = false;
    bool fMediaLocked = false;
};
