/*
 * Unmounts one volume through the current volume manager and ejects the whole disk only when
 * neither it nor a partition of it is still mounted.
 */
#include "diskarbitration/DAPutAway.h"

#include "base/MacErrors.h"
#include "diskarbitration/DAVolumeManager.h"
#include "diskarbitration/DiskArbitration.h"
#include "diskarbitration/DiskNames.h"

#include <cstdio>

namespace {

bool AnyMounted(DAVolumeManager& manager, const std::string& whole) {
    if (!manager.MountPoint(whole).empty()) return true;
    for (const std::string& partition : manager.Partitions(whole))
        if (!manager.MountPoint(partition).empty()) return true;
    return false;
}

} // namespace

OSStatus DAPutAwayDisk(const char* disk) {
    if (!disk || !disk[0]) return paramErr;
    DAVolumeManager* manager = DACurrentVolumeManager();
    if (!manager) {
        std::fprintf(stderr, "kavor: cannot put away %s: no volume manager answers (no udisks2, not root)\n",
                     disk);
        return kDiskArbNoService;
    }
    // The name is tried as given first; only when the manager does not know it is it turned into a
    // short name.
    std::string name = manager->Knows(disk) ? std::string(disk) : DiskShortName(disk);
    if (name.empty() || !manager->Knows(name)) return nsvErr;
    if (OSStatus status = manager->Unmount(name)) return status;
    std::string whole;
    if (!manager->WholeDisk(name, whole)) whole = name;
    // With sda1 unmounted and sda2 still mounted, this ends in success without an eject.
    if (AnyMounted(*manager, whole)) return noErr;
    return manager->Eject(whole);
}
