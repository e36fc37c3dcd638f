/*
 * Implements a counted handle on an XDrive: copies share one object, and Hold does the reference
 * counting for copying, assignment and destruction. Questions and commands are forwarded to the
 * object. With none held, the getters and commands answer 0, while Read answers -56 because its
 * buffer was not filled.
 */
#include "src/recording/devices/TDrive.h"

#include "src/recording/devices/UXDriver.h"
#include "src/recording/devices/XDrive.h"

const TDrive gEmptyDrive;

TDrive::TDrive(const TDrive& other) {
    Hold(other.fDrive);
}

TDrive& TDrive::operator=(const TDrive& other) {
    Hold(other.fDrive);
    return *this;
}

TDrive::~TDrive() {
    Hold(nullptr);
}

void TDrive::Hold(XDrive* drive) {
    // Retaining first keeps the object alive when a handle is assigned to itself and holds the
    // last reference.
    if (drive) drive->Retain();
    if (fDrive) fDrive->Release();
    fDrive = drive;
}

bool TDrive::operator==(const TDrive& other) const {
    if (fDrive == other.fDrive) return true;
    // Two separate XDrive objects are equal when they stand for the same medium. A held object
    // without a medium equals an empty handle, which is what IsEmpty relies on.
    io_object_t mine = MediaObject(), theirs = other.MediaObject();
    if (!mine || !theirs) return !mine && !theirs;
    return IOObjectIsEqualTo(mine, theirs);
}

bool TDrive::IsEmpty() const {
    return *this == gEmptyDrive;
}

io_object_t TDrive::MediaObject() const {
    return fDrive ? fDrive->RegistryObject() : nullptr;
}

void TDrive::GetDriveFromVolume(short vRefNum) {
    char name[64];
    UXDriver::GetVolumeBSDName(vRefNum, name);
    io_object_t medium = UXDriver::GetIOMediaObjectWithBSDName(name);
    Hold(new XDrive(medium));
    // Drops only the local reference; the XDrive must keep one of its own for as long as it uses
    // the medium.
    IOObjectRelease(medium);
}

short TDrive::GetVolumeInDrive() const {
    return fDrive ? fDrive->GetVolumeInDrive() : 0;
}

SInt64 TDrive::GetSize() const {
    return fDrive ? fDrive->GetSize() : 0;
}

OSStatus TDrive::Mount() const {
    return fDrive ? fDrive->Mount() : 0;
}

OSStatus TDrive::Unmount(short vRefNum) const {
    return fDrive ? fDrive->Unmount(vRefNum) : 0;
}

OSStatus TDrive::Eject() const {
    return fDrive ? fDrive->Eject() : 0;
}

OSStatus TDrive::Read(char* buffer, long first, long count) const {
    return fDrive ? fDrive->Read(buffer, first, count) : -56;
}
