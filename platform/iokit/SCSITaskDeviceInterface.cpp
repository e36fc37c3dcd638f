/*
 * Keeps up to two channels to one backend, an exclusive and a shared one, and hands tasks the
 * exclusive one when it is held. fLock guards both pointers, as obtaining, releasing and fetching
 * may come from different threads.
 */
#include "iokit/SCSITaskDeviceInterface.h"

#include "iokit/SCSITask.h"

IOReturn SCSITaskDeviceInterface::ObtainExclusiveAccess() {
    std::lock_guard<std::mutex> hold(fLock);
    // Holds are not counted: a second call succeeds without opening again, and a single release
    // ends the hold.
    if (fExclusive) return kIOReturnSuccess;
    if (!fBackend) return kIOReturnNoDevice;
    std::unique_ptr<SCSIChannel> channel;
    IOReturn status = fBackend->OpenChannel(true, channel);
    if (status == kIOReturnSuccess) fExclusive = std::move(channel);
    return status;
}

IOReturn SCSITaskDeviceInterface::ReleaseExclusiveAccess() {
    std::lock_guard<std::mutex> hold(fLock);
    if (!fExclusive) return kIOReturnNotOpen;
    // A task still running keeps its own hold on the channel until it ends.
    fExclusive.reset();
    return kIOReturnSuccess;
}

bool SCSITaskDeviceInterface::HoldsExclusiveAccess() {
    std::lock_guard<std::mutex> hold(fLock);
    return fExclusive != nullptr;
}

std::shared_ptr<SCSITask> SCSITaskDeviceInterface::CreateSCSITask() {
    if (!fBackend) return nullptr;
    // The task keeps this interface alive. shared_from_this needs the interface to be owned by a
    // shared_ptr already.
    return std::make_shared<SCSITask>(shared_from_this());
}

std::shared_ptr<SCSIChannel> SCSITaskDeviceInterface::Channel(IOReturn* status) {
    std::lock_guard<std::mutex> hold(fLock);
    *status = kIOReturnSuccess;
    if (fExclusive) return fExclusive;
    if (!fShared) {
        if (!fBackend) {
            *status = kIOReturnNoDevice;
            return nullptr;
        }
        std::unique_ptr<SCSIChannel> channel;
        *status = fBackend->OpenChannel(false, channel);
        // fShared is still null after a failed open, so the next call tries again.
        if (*status != kIOReturnSuccess) return nullptr;
        fShared = std::move(channel);
    }
    return fShared;
}
