// The object behind a source-drive handle: the registry object of one
// block-storage driver, shared by reference count among the handles that
// copy it.
#pragma once

#include "iokit/IORegistry.h"
#include "src/recording/devices/DeviceTypes.h"

#include <atomic>

class XDriver {
public:
    // Takes its own reference to the registry object (which may be null).
    explicit XDriver(io_object_t registryObject);
    XDriver(const XDriver&) = delete;
    XDriver& operator=(const XDriver&) = delete;

    void Retain();
    // Deletes the object with its last reference.
    void Release();

    io_object_t RegistryObject() const { return fRegistryObject; }
    // Whether the driver lies below one of the device slots, and which.
    bool IsDeviceDriver(DeviceRef* device) const;

private:
    ~XDriver();

    io_object_t fRegistryObject;
    std::atomic<SInt32> fReferences{0};
};
