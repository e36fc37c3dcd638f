// Registry walks of the source-drive layer: finding the block-storage driver
// that the system runs for a drive.
#pragma once

#include "iokit/IORegistry.h"

class UXDriver {
public:
    // The first object of the class among the object's descendants
    // (kIORegistryIterateRecursively) or ancestors (with
    // kIORegistryIterateParents), retained for the caller; null when none.
    static io_object_t SearchFor(io_object_t object, const char* className, UInt32 options);
    // A block-storage driver with no driver below it and no medium above it:
    // the driver of a drive, not of a disc image or partition on a medium.
    static bool IsDriverObject(io_object_t object);
    // The first driver object below the object, retained; null when none.
    static io_object_t GetDriverChildOf(io_object_t object);
};
