// Registry objects for the devices the sources find: a device service with
// the properties the recording code reads, under a node of its bus.
#pragma once

#include "iokit/IORegistry.h"

#include <string>

// Registry names the recording code matches on.
inline constexpr const char* kIOPropertySCSITaskDeviceCategory = "SCSITaskDeviceCategory";
inline constexpr const char* kIOPropertySCSITaskAuthoringDevice = "SCSITaskAuthoringDevice";
inline constexpr const char* kIOPropertySCSIPeripheralDeviceType = "Peripheral Device Type";
inline constexpr const char* kIOPropertySCSITaskUserClientInstanceGUID = "SCSITaskUserClient GUID";
inline constexpr const char* kIOSCSIPeripheralDeviceNubClass = "IOSCSIPeripheralDeviceNub";
inline constexpr const char* kIOFireWireBusClass = "IOFireWireSerialBusProtocolTransport";
inline constexpr const char* kIOATABusClass = "ATADeviceNub";
inline constexpr const char* kIOUSBBusClass = "IOUSBDevice";
inline constexpr const char* kIOSCSIParallelBusClass = "IOSCSIParallelDevice";
// The bus of the emulated recorders.
inline constexpr const char* kIOEmulatedBusClass = "KavorEmulatedBus";

struct DeviceDescription {
    std::string path;     // unique registry path of the device
    std::string busPath;  // registry path of its bus node
    std::string busClass; // one of the bus classes above
    int peripheralType = 5;
    std::string vendor, model, revision, serial;
};

// The 12-byte instance identifier: a digest of vendor, model, revision, bus
// and serial number, stable across rescans and restarts.
std::vector<UInt8> DeviceInstanceIdentifier(const DeviceDescription& description);

// A new service (retained once, for the caller). Peripheral types 5 (CD and
// DVD), 0 (disk) and 7 (optical memory) mark it a device the authoring
// interface reaches: block devices are read and written with the same
// commands.
IORegistryObject* MakeDeviceService(const DeviceDescription& description,
                                    std::shared_ptr<SCSIDeviceBackend> backend);
