// The block storage the system would show below an emulated drive: a CD or
// DVD block-storage driver, and the disc in the drive as a whole medium
// named "mmcsim<index>", whose device file sends its commands to the drive.
#pragma once

#include "iokit/IORegistry.h"

#include <memory>

// Sets the service's children to the driver (and its medium).
void AttachEmulatedBlockStorage(IORegistryObject& service, std::shared_ptr<SCSIDeviceBackend> drive,
                                const std::vector<UInt16>& profiles, int index);
