/*
 * Implements a counted handle on an XDriver, filled from a device, a drive, a medium or a mounted
 * volume. The lookups for a drive and a volume end in GetMediumDriver, which climbs the registry;
 * a device is looked up through UDevices instead. Each lookup replaces what the handle held, with
 * an empty handle when no driver is found. The remaining methods forward to the held object or
 * give a fixed answer when there is none, so callers need no check of their own before calling.
 */
#include "src/recording/devices/TDriver.h"

#include "base/MacErrors.h"
#include "src/recording/devices/TDrive.h"
#include "src/recording/devices/UDevices.h"
#include "src/recording/devices/UXDriver.h"
#include "src/recording/devices/XDriver.h"

namespace {

// The answer of the status methods on an empty handle; LockMedia and Quiescence answer paramErr
// instead.
constexpr OSStatus kNoDriver = -56;

} // namespace

const TDriver gEmptyDriver;

TDriver::TDriver(const TDriver& other) {
    Hold(other.fDriver);
}

TDriver& TDriver::operator=(const TDriver& other) {
    Hold(other.fDriver);
    return *this;
}

TDriver::~TDriver() {
    Hold(nullptr);
}

// Takes the new reference before letting go of the old one, so that
// assigning a handle to itself keeps its driver.
void TDriver::Hold(XDriver* driver) {
    if (driver) driver->Retain();
    if (fDriver) fDriver->Release();
    fDriver = driver;
}

// Hold adds the reference, so the caller passes a new object without retaining it first.
void TDriver::Adopt(XDriver* driver) {
    Hold(driver);
}

// Compares by registry object, since two lookups of one drive create two XDriver objects. If only
// one side has a registry object the handles differ; if neither has, they are equal.
bool TDriver::operator==(const TDriver& other) const {
    if (fDriver == other.fDriver) return true;
    io_object_t mine = fDriver ? fDriver->RegistryObject() : nullptr;
    io_object_t theirs = other.fDriver ? other.fDriver->RegistryObject() : nullptr;
    if (!mine || !theirs) return !mine && !theirs;
    return IOObjectIsEqualTo(mine, theirs);
}

bool TDriver::IsEmpty() const {
    return *this == gEmptyDriver;
}

void TDriver::GetDeviceDriver(const DeviceRef& device) {
    // The object comes retained for this call, which releases it once the XDriver has been made; a
    // device without a driver empties the handle.
    io_object_t object = UDevices::GetDeviceDriverObject(device);
    Hold(object ? new XDriver(object) : nullptr);
    IOObjectRelease(object);
}

// On an empty handle the answer is false and the device is left as it was, so it must not be read
// then.
bool TDriver::IsDeviceDriver(DeviceRef* device) const {
    return fDriver && fDriver->IsDeviceDriver(device);
}

void TDriver::GetDriveDriver(TDrive& drive) {
    GetMediumDriver(drive.MediaObject());
}

// Every driver object above the medium replaces the one before: the farthest
// is the drive's, not that of a disc image or partition scheme on the way.
void TDriver::GetMediumDriver(io_object_t medium) {
    io_object_t found = nullptr;
    io_object_t entry = medium;
    // The walk releases each entry it leaves, so it needs a reference of its own to the medium,
    // which still belongs to the caller.
    if (entry) IOObjectRetain(entry);
    while (entry) {
        if (UXDriver::IsDriverObject(entry)) {
            // Gives up the nearer driver for this one. With a medium below driver A, and A below
            // driver B, found is first A and ends as B.
            IOObjectRelease(found);
            found = entry;
            IOObjectRetain(found);
        }
        // Starts as null so that a parent lookup that stores nothing, as at the root, ends the
        // loop.
        io_object_t parent = nullptr;
        IORegistryEntryGetParentEntry(entry, kIOServicePlane, &parent);
        // The entry is released only after its parent has been fetched from it; the parent's
        // reference then passes to entry.
        IOObjectRelease(entry);
        entry = parent;
    }
    // The XDriver is made while found is still held here; the local reference goes right after.
    Hold(found ? new XDriver(found) : nullptr);
    IOObjectRelease(found);
}

void TDriver::GetVolumeDriver(short vRefNum) {
    TDrive drive;
    // If the volume names no device, the drive has no medium, the walk has nowhere to start and
    // the handle ends up empty.
    drive.GetDriveFromVolume(vRefNum);
    GetDriveDriver(drive);
}

long TDriver::FindCDDrivers(TDriver* array, long max) {
    return XDriver::PrivateFindDrivers(array, max, true);
}

// An empty handle answers false to these questions, CanSleep excepted.
bool TDriver::HasMedia() const { return fDriver && fDriver->HasMedia(); }
bool TDriver::IsCDDriver() const { return fDriver && fDriver->IsCDDriver(); }
bool TDriver::IsDVDRAM() const { return fDriver && fDriver->IsDVDRAM(); }
bool TDriver::ReturnsHexTOC() const { return fDriver && fDriver->ReturnsHexTOC(); }
// True without a driver: there is then no drive that could object to sleep.
bool TDriver::CanSleep() const { return !fDriver || fDriver->CanSleep(); }
bool TDriver::OwnsDisk(const char* bsdName) const { return fDriver && fDriver->OwnsDisk(bsdName); }
// False can mean that there was no driver to ask as well as that the driver reported failure.
bool TDriver::UnmountAndEjectAll() const { return fDriver && fDriver->UnmountAndEjectAll(); }
bool TDriver::UnmountAll() const { return fDriver && fDriver->UnmountAll(); }
UInt8 TDriver::GetDeviceBusType() const { return fDriver ? fDriver->GetDeviceBusType() : 0; }
long TDriver::CountDriverDrives() const { return fDriver ? fDriver->CountDriverDrives() : 0; }
// Callers take 0 as "nothing mounted", which also covers a device without a driver.
long TDriver::CountDriverVolumes() const { return fDriver ? fDriver->CountDriverVolumes() : 0; }
// Nothing is written to the array when the handle is empty; the count returned tells how many
// entries may be used.
long TDriver::GetDriverDrives(TDrive* out, long max) const { return fDriver ? fDriver->GetDriverDrives(out, max) : 0; }
long TDriver::GetDriverVolumes(short* out, long max) const {
    return fDriver ? fDriver->GetDriverVolumes(out, max) : 0;
}
TCFString TDriver::GetDeviceType() const { return fDriver ? fDriver->GetDeviceType() : TCFString(); }
TCFString TDriver::GetDeviceDescription() const { return fDriver ? fDriver->GetDeviceDescription() : TCFString(); }

// With an empty handle the output stays untouched, here and in the reads below, so the status must
// be checked before the data is used.
OSStatus TDriver::GetTOC1(short* out) const { return fDriver ? fDriver->GetTOC1(out) : kNoDriver; }
OSStatus TDriver::GetTOC2(long* blocks) const { return fDriver ? fDriver->GetTOC2(blocks) : kNoDriver; }
OSStatus TDriver::GetTOC4(char* out) const { return fDriver ? fDriver->GetTOC4(out) : kNoDriver; }
OSStatus TDriver::GetTOC6(char* buffer, unsigned long length) const {
    return fDriver ? fDriver->GetTOC6(buffer, length) : kNoDriver;
}
OSStatus TDriver::GetCDText(char* buffer, long length) const {
    return fDriver ? fDriver->GetCDText(buffer, length) : kNoDriver;
}
OSStatus TDriver::ReadMCN(char* out) const { return fDriver ? fDriver->ReadMCN(out) : kNoDriver; }
OSStatus TDriver::ReadISRC(unsigned char track, char* out) const {
    return fDriver ? fDriver->ReadISRC(track, out) : kNoDriver;
}
OSStatus TDriver::RawRead(char* buffer, long first, long count, long sectorSize) const {
    return fDriver ? fDriver->RawRead(buffer, first, count, sectorSize) : kNoDriver;
}
OSStatus TDriver::ReadAudio(long first, long count, char* buffer) const {
    return fDriver ? fDriver->ReadAudio(first, count, buffer) : kNoDriver;
}
OSStatus TDriver::OpenTray() const { return fDriver ? fDriver->OpenTray() : kNoDriver; }
OSStatus TDriver::GetMediaInfo(DriverGestaltMediaInfoResponse& info) const {
    return fDriver ? fDriver->GetMediaInfo(info) : kNoDriver;
}
OSStatus TDriver::ReadFromDrive(TDrive& drive, char* buffer, long first, long count) const {
    // IsEmpty also catches a drive object that has no medium, which a plain null check on the
    // handle would let through.
    if (!fDriver || drive.IsEmpty()) return kNoDriver;
    return fDriver->ReadFromDrive(drive, buffer, first, count);
}
OSStatus TDriver::LockMedia(bool lock) const { return fDriver ? fDriver->LockMedia(lock) : paramErr; }
OSStatus TDriver::Quiescence(bool enable) const { return fDriver ? fDriver->Quiescence(enable) : paramErr; }
