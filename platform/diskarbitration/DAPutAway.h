// Putting a disk's volume away as the desktop's file manager does: the
// volume is unmounted by the system's volume manager (udisks2, with its own
// policy and its own questions to the user; as root without it, umount2),
// not through this program's client and its lock lists, and when no volume
// of the disk stays mounted, its medium is ejected.
#pragma once

#include "base/MacTypes.h"

// disk is a short name or device path ("sr0", "/dev/sr0"). noErr, the
// manager's error, or -36 when no volume manager answers (said on stderr).
OSStatus DAPutAwayDisk(const char* disk);
