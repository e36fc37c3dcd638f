/*
 * Turns a device description into a registry service placed under a node for its bus, with the
 * vendor, model and revision each stored under two keys. The identifier among its data properties
 * hashes five descriptive fields and leaves out both paths, so a device found at another path
 * keeps it, while two devices with equal fields share it.
 */
#include "iokit/DeviceServices.h"

#include "iokit/BlockStorage.h"

#include <sha1.h>

std::vector<UInt8> DeviceInstanceIdentifier(const DeviceDescription& description) {
    SHA1_CTX context;
    SHA1Init(&context);
    // With the zeros, vendor "AB" and model "C" hash as 41 42 00 43 00, but "A" and "BC" as 41 00
    // 42 43 00. The order of the fields is part of the identifier too.
    for (const std::string* field : {&description.vendor, &description.model, &description.revision,
                                     &description.busClass, &description.serial}) {
        // Each field with its terminating zero, so that fields cannot run together.
        SHA1Update(&context, reinterpret_cast<const uint8_t*>(field->c_str()), field->size() + 1);
    }
    uint8_t digest[SHA1_DIGEST_LENGTH];
    SHA1Final(digest, &context);
    // SHA-1 gives 20 bytes; the first 12 are kept.
    return std::vector<UInt8>(digest, digest + 12);
}

IORegistryObject* MakeDeviceService(const DeviceDescription& description,
                                    std::shared_ptr<SCSIDeviceBackend> backend) {
    auto* bus = new IORegistryObject(description.busPath, description.busClass, nullptr);
    auto* service = new IORegistryObject(description.path, kIOSCSIPeripheralDeviceNubClass, bus);
    bus->Release(); // the service holds its parent
    service->numberProperties[kIOPropertySCSIPeripheralDeviceType] = description.peripheralType;
    if (description.peripheralType == 5)
        service->stringProperties[kIOPropertySCSITaskDeviceCategory] = kIOPropertySCSITaskAuthoringDevice;
    service->stringProperties["Vendor Identification"] = description.vendor;
    service->stringProperties["Product Identification"] = description.model;
    service->stringProperties["Product Revision Level"] = description.revision;
    service->stringProperties[kIOPropertyVendorNameKey] = description.vendor;
    service->stringProperties[kIOPropertyProductNameKey] = description.model;
    service->stringProperties[kIOPropertyProductRevisionLevelKey] = description.revision;
    service->dataProperties[kIOPropertySCSITaskUserClientInstanceGUID] =
        DeviceInstanceIdentifier(description);
    service->backend = std::move(backend);
    return service;
}
