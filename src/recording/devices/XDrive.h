// The object behind a drive handle: one "IOMedia" object and, once a read
// needed it, an open device file of it.
#pragma once

#include "base/MacTypes.h"
#include "iokit/IORegistry.h"

#include <atomic>

class XDrive {
public:
    explicit XDrive(io_object_t medium);
    XDrive(const XDrive&) = delete;
    XDrive& operator=(const XDrive&) = delete;

    void Retain();
    void Release();
    io_object_t RegistryObject() const { return fRegistryObject; }

    short GetVolumeInDrive();
    SInt64 GetSize();
    OSStatus Mount();
    OSStatus Unmount(short vRefNum);
    OSStatus Eject();
    OSStatus Read(char* buffer, long first, long count);
    bool OpenDeviceFile();
    void CloseDeviceFile();

private:
    ~XDrive();

    io_object_t fRegistryObject;
    std::atomic<SInt32> fReferences{0};
    int fDeviceFile = -1;
};
