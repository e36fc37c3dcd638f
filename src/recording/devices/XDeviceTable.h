// The slot table as the scanner changes it. Every function here expects the
// caller to hold DeviceTableLock().
#pragma once

#include "src/recording/devices/XDeviceSupport.h"

tXDeviceInfo* SlotsLocked();
long FirstAvailableSlotLocked();
long CountArrayLocked();
UInt32 NextGenerationLocked();
DeviceRef NextOccupiedLocked(long index, XDeviceSupport::ENextBehaviour behaviour);
OSStatus CloseSlotLocked(tXDeviceInfo& slot);
