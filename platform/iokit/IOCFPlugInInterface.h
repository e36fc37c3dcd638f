// The plug-in made for a device service, from which its device interfaces
// are queried: the MMC interface for recorders, the task interface for tapes.
#pragma once

#include "iokit/IORegistry.h"

#include <memory>

class MMCDeviceInterface;
class SCSITaskDeviceInterface;

enum IOUserClientType { kIOMMCDeviceUserClientType, kIOSCSITaskDeviceUserClientType };

class IOCFPlugInInterface {
public:
    IOCFPlugInInterface(IOUserClientType type, std::shared_ptr<SCSIDeviceBackend> backend)
        : fType(type), fBackend(std::move(backend)) {}

    // The shared interface of a recorder; opens the device for shared use.
    IOReturn QueryMMCDeviceInterface(std::shared_ptr<MMCDeviceInterface>& out);
    // The task interface of a tape.
    IOReturn QuerySCSITaskDeviceInterface(std::shared_ptr<SCSITaskDeviceInterface>& out);

private:
    IOUserClientType fType;
    std::shared_ptr<SCSIDeviceBackend> fBackend;
};

IOReturn IOCreatePlugInInterfaceForService(io_service_t service, IOUserClientType type,
                                           std::shared_ptr<IOCFPlugInInterface>& plugIn);
void IODestroyPlugInInterface(std::shared_ptr<IOCFPlugInInterface>& plugIn);
