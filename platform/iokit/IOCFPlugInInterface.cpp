/*
 * Hands out device interfaces over one backend in two steps: a plug-in is made for a service with
 * a chosen type, then queried for the interface of that type. The query for the other type returns
 * unsupported, and a failed query leaves its out parameter as it was.
 */
#include "iokit/IOCFPlugInInterface.h"

#include "iokit/MMCDeviceInterface.h"
#include "iokit/SCSITaskDeviceInterface.h"

IOReturn IOCFPlugInInterface::QueryMMCDeviceInterface(std::shared_ptr<MMCDeviceInterface>& out) {
    if (fType != kIOMMCDeviceUserClientType) return kIOReturnUnsupported;
    std::unique_ptr<SCSIChannel> channel;
    // The channel is opened here, so a device that cannot be opened fails the query rather than a
    // later command.
    IOReturn status = fBackend->OpenChannel(false, channel);
    if (status != kIOReturnSuccess) return status;
    out = std::make_shared<MMCDeviceInterface>(fBackend, std::move(channel));
    return kIOReturnSuccess;
}

IOReturn IOCFPlugInInterface::QuerySCSITaskDeviceInterface(std::shared_ptr<SCSITaskDeviceInterface>& out) {
    if (fType != kIOSCSITaskDeviceUserClientType) return kIOReturnUnsupported;
    out = std::make_shared<SCSITaskDeviceInterface>(fBackend);
    return kIOReturnSuccess;
}

IOReturn IOCreatePlugInInterfaceForService(io_service_t service, IOUserClientType type,
                                           std::shared_ptr<IOCFPlugInInterface>& plugIn) {
    std::shared_ptr<SCSIDeviceBackend> backend = IOServiceGetBackend(service);
    if (!backend) return kIOReturnNoDevice;
    plugIn = std::make_shared<IOCFPlugInInterface>(type, std::move(backend));
    return kIOReturnSuccess;
}

void IODestroyPlugInInterface(std::shared_ptr<IOCFPlugInInterface>& plugIn) {
    plugIn.reset();
}
