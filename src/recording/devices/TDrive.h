// A drive: one medium of the registry, a whole disc or one partition of it,
// on which at most one volume is mounted; passed around by value.
#pragma once

#include "base/MacTypes.h"
#include "iokit/IORegistry.h"

class XDrive;

class TDrive {
public:
    TDrive() = default;
    TDrive(const TDrive& other);
    TDrive& operator=(const TDrive& other);
    ~TDrive();

    bool operator==(const TDrive& other) const;
    bool IsEmpty() const;
    // The medium object, or null.
    io_object_t MediaObject() const;

    // The drive of a mounted volume; an object without a medium when the
    // volume names no device.
    void GetDriveFromVolume(short vRefNum);
    short GetVolumeInDrive() const;
    SInt64 GetSize() const;
    OSStatus Mount() const;
    OSStatus Unmount(short vRefNum) const;
    OSStatus Eject() const;
    // count blocks of 512 bytes from block first.
    OSStatus Read(char* buffer, long first, long count) const;

private:
    void Hold(XDrive* drive);

    XDrive* fDrive = nullptr;
};

extern const TDrive gEmptyDrive;
