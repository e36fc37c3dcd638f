// Exclusive use of a device: while a client holds it, the device's commands
// run through its tasks; nobody else may hold it at the same time.
#pragma once

#include "iokit/SCSIChannel.h"

#include <memory>
#include <mutex>

class SCSITask;

class SCSITaskDeviceInterface : public std::enable_shared_from_this<SCSITaskDeviceInterface> {
public:
    explicit SCSITaskDeviceInterface(std::shared_ptr<SCSIDeviceBackend> backend)
        : fBackend(std::move(backend)) {}

    // kIOReturnExclusiveAccess while another client holds the device.
    IOReturn ObtainExclusiveAccess();
    IOReturn ReleaseExclusiveAccess();
    bool HoldsExclusiveAccess();
    // A task for this interface; null without a backend.
    std::shared_ptr<SCSITask> CreateSCSITask();

    // The exclusive channel (or, for a tape that never asks for exclusive
    // use, a shared one opened on first use); null when none can be opened.
    std::shared_ptr<SCSIChannel> Channel(IOReturn* status);

private:
    std::shared_ptr<SCSIDeviceBackend> fBackend;
    std::mutex fLock;
    std::shared_ptr<SCSIChannel> fExclusive;
    std::shared_ptr<SCSIChannel> fShared;
};
