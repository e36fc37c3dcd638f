/*
 * Asks for volumes by index, from 1001 up, and takes the first error as the end of the list.
 */
#include "src/builders/hfs/UHFSExtras.h"

#include "src/builders/hfs/UHFS.h"

void UHFSExtras::GetVolumes(CArray& volumes, unsigned char skipLocked) {
    volumes.Resize(0);
    for (short index = 1;; ++index) {
        tVolume volume;
        if (UHFS::GetVolumeInfo(short(UHFS::kVolumeIndexBase + index), volume) != noErr) break;
        if (skipLocked && (volume.attributes & (UHFS::kHardwareLocked | UHFS::kSoftwareLocked))) continue;
        volumes.Add(&volume);
    }
}
