// What the document and the recorders call around a write to keep the
// system's own use of a recorder's drive out of the way, and the start-up of
// the source-drive library.
#pragma once

#include "src/recording/devices/DeviceTypes.h"

// Puts the recorder's source drive into quiescence (enable false) so that
// audio extraction leaves it alone while it writes, or takes it out again.
void KavorDriverSwitchTime(DeviceRef device, bool enable);
void KavorDriverEnableMounting(DeviceRef device, bool enable);
// Unmounts the volumes of the recorder's disc; whether anything was.
bool KavorDriverUnmount(DeviceRef device);
// Ejects the recorder's drives that have no mounted volume.
void KavorDriverEjectUnmountedDrives(DeviceRef device);

class UDriverLib {
public:
    // Throws the first failing step's code.
    static void UDriverLibInitialize();
    static OSStatus UMachInitialize() { return 0; }
    static OSStatus UBSDInitialize() { return 0; }
    static OSStatus UIOKitInitialize() { return 0; }
};
