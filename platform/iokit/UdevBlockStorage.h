// The block storage of a SCSI device as udev knows it: the sr disk below it
// becomes a CD or DVD block-storage driver, and the disc in it a whole
// medium below that driver.
#pragma once

#include "iokit/IORegistry.h"

#include <string>
#include <vector>

// Adds the block-storage drivers found under the SCSI device at the given
// sysfs path; each is new, retained for the caller, with parent as its parent.
void UdevListBlockStorage(const std::string& scsiDeviceSyspath, IORegistryObject& parent,
                          std::vector<io_object_t>& drivers);
