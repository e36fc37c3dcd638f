// Which drive the hard-disk recorder writes to: the first listed drive that
// holds a DVD-RAM medium.
#include "src/images/CHardDiskRecorder.h"

#include "base/Endian.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/messages/UMessenger.h"
#include "src/recording/devices/CDeviceInfo.h"
#include "src/recording/devices/UDeviceList.h"
#include "src/recording/devices/UDevices.h"

namespace {

constexpr short kHardDiskMessages = 253;
constexpr short kNoDriveItem = 5;
constexpr short kNoMediumItem = 6;
constexpr short kSilent = 1;
constexpr UInt8 kCDROMDevice = 5;
constexpr UInt16 kDVDRAMProfile = 0x0012;
constexpr UInt16 kRandomWritableFeature = 0x0020;

// The drive's current profile, and whether it can write DVD-RAM at all (the
// random-writable feature among its features).
bool ReadProfiles(DeviceRef device, UInt16* current, bool* canWriteDVDRAM) {
    unsigned char cdb[10] = {0x46, 0x02, UInt8(kRandomWritableFeature >> 8), UInt8(kRandomWritableFeature), 0, 0,
                             0, 0, 16, 0};
    UInt8 reply[16] = {};
    long received = 0;
    if (UDevices::GetReply(device, sizeof reply, reinterpret_cast<char*>(reply), cdb, sizeof cdb, &received) != 0 ||
        received < 8)
        return false;
    *current = ReadBE16(reply + 6);
    *canWriteDVDRAM = received >= 12 && ReadBE16(reply + 8) == kRandomWritableFeature;
    return true;
}

// The length of the medium's track 1, the whole medium on a DVD-RAM; 0 when
// the drive does not tell.
unsigned long FirstTrackSize(DeviceRef device) {
    unsigned char cdb[10] = {0x52, 0x01, 0, 0, 0, 1, 0, 0, 36, 0};
    UInt8 reply[36] = {};
    long received = 0;
    if (UDevices::GetReply(device, sizeof reply, reinterpret_cast<char*>(reply), cdb, sizeof cdb, &received) != 0 ||
        received < 28)
        return 0;
    return ReadBE32(reply + 24);
}

} // namespace

void CHardDiskRecorder::FindDVDRAM() {
    if (UDeviceList::NumDevices() == 0) UDeviceList::Scan(nullptr, 0);
    bool sawDrive = false;
    for (long i = 0; i < UDeviceList::NumDevices(); ++i) {
        CDeviceInfo& info = UDeviceList::NthDevice(i);
        if ((info.Peripheral() & 0x1F) != kCDROMDevice) continue;
        UInt16 profile = 0;
        bool canWrite = false;
        if (!ReadProfiles(info.Device(), &profile, &canWrite)) continue;
        if (!canWrite && profile != kDVDRAMProfile) continue;
        sawDrive = true;
        unsigned long blocks = profile == kDVDRAMProfile ? FirstTrackSize(info.Device()) : 0;
        if (blocks == 0) continue;
        SetTarget(info.Device(), 2048, long(blocks));
        return;
    }
    UMessenger::PostMessage(kHardDiskMessages, sawDrive ? kNoMediumItem : kNoDriveItem);
    LException::Throw(kSilent);
}
