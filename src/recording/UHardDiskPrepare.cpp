// Before and after a disk is written as a raw device: the user's consent,
// the disk's volumes, and the system's driver of the disk.
#include "src/recording/UHardDisk.h"

#include "src/foundation/core/LException.h"
#include "src/foundation/messages/UMessenger.h"
#include "src/recording/devices/TDriver.h"
#include "src/recording/devices/UDevices.h"

namespace {

constexpr short kUnmountAlert = 534;
constexpr short kOverwriteAlert = 532;
constexpr short kFirmwareStrings = 224;
constexpr short kCannotUnmountItem = 18;
constexpr short kSilent = 1;

TCFString Counted(const unsigned char* text) { return TCFString(text); }

} // namespace

void UHardDisk::ConfirmAndUnmount(DeviceRef device, bool& prepared) {
    TDriver driver;
    driver.GetDeviceDriver(device);
    std::string volumes = MakeVolumeList(driver);
    if (!volumes.empty()) {
        UMessenger::ParamText(TCFString(volumes.c_str()), TCFString(), TCFString(), TCFString());
        if (UMessenger::PresentAlert(kUnmountAlert, 0) != 1) LException::Throw(kSilent);
        UnmountAllVolumes(driver);
        prepared = true;
    }
    unsigned char identification[256] = {};
    unsigned char bus[256] = {};
    UDevices::GetDeviceIdentString(device, identification);
    UDevices::MakeIDString(device, bus, true);
    UMessenger::ParamText(Counted(identification), Counted(bus), TCFString(), TCFString());
    if (UMessenger::PresentAlert(kOverwriteAlert, 0) != 1) LException::Throw(kSilent);
}

void UHardDisk::PrepareToWrite(DeviceRef device, bool& prepared) {
    prepared = false;
    ConfirmAndUnmount(device, prepared);
    Sleep(device, true);
    prepared = true;
}

bool UHardDisk::WarnBeforeWritingDVDRAM(DeviceRef device) {
    bool prepared = false;
    ConfirmAndUnmount(device, prepared);
    return true;
}

void UHardDisk::DoneWriting(DeviceRef device, bool eject) {
    Sleep(device, false);
    if (!eject) return;
    TDriver driver;
    driver.GetDeviceDriver(device);
    EjectAllDrives(driver);
}

void UHardDisk::Sleep(DeviceRef, unsigned char) {}

// A disk whose driver the system does not run has no volumes of its own.
std::string MakeVolumeList(TDriver&) { return std::string(); }

void UHardDisk::UnmountAllVolumes(TDriver& driver) {
    if (driver.IsEmpty()) return;
    UMessenger::ParamText(TCFString(), TCFString(), TCFString(), TCFString());
    UMessenger::PostMessage(kFirmwareStrings, kCannotUnmountItem);
    LException::Throw(kSilent);
}

void UHardDisk::EjectAllDrives(TDriver&) {}
