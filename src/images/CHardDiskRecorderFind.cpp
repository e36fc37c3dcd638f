// Which drive the hard-disk recorder writes to: the first drive of the CD
// drive pool that holds a DVD-RAM medium.
#include "src/images/CHardDiskRecorder.h"

#include "src/audio/CTOC.h"
#include "src/audio/drives/CCDDriver.h"
#include "src/audio/drives/UCDDriverPool.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/messages/UMessenger.h"

namespace {

constexpr short kHardDiskMessages = 253;
constexpr short kNoDriveItem = 5;
constexpr short kNoMediumItem = 6;
constexpr short kSilent = 1;
constexpr short kDVDRAMMedia = 131;
constexpr long kDVDRAMBlockSize = 2048;

} // namespace

// A drive that writes more than DVD-RAM is not typed a DVD-RAM drive; the
// DVD-RAM medium in it still makes it one for this purpose.
void CHardDiskRecorder::FindDVDRAM() {
    UCDDriverPool::InitPool(false);
    bool sawDrive = false;
    for (short i = 0; i < UCDDriverPool::NumDrivers(); ++i) {
        CCDDriver* driver = UCDDriverPool::NthDriver(i);
        DeviceRef device = 0;
        if (!driver || !driver->GetDriver().IsDeviceDriver(&device) || device == 0) continue;
        driver->CheckCD();
        CTOC* toc = driver->GetTOC();
        const bool ramMedium = toc && toc->NumTracks() >= 1 && toc->MediaKind() == kDVDRAMMedia;
        if (!ramMedium && !driver->IsDVDRAM()) continue;
        sawDrive = true;
        if (!ramMedium) continue;
        SetTarget(device, kDVDRAMBlockSize, toc->TrackSize(1));
        return;
    }
    UMessenger::PostMessage(kHardDiskMessages, sawDrive ? kNoMediumItem : kNoDriveItem);
    LException::Throw(kSilent);
}
