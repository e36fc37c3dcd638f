/*
 * Reads the settings file once, builds an emulated drive or peripheral from each usable entry, and
 * on request wraps them in new registry services. Repeated listings thus give different service
 * objects over the same backends, whose state carries on between them. Registry paths come from a
 * backend's position in the list, so they stay equal from one listing to the next.
 */
#include "iokit/EmulatedRecorders.h"

#include "base/UserFolders.h"
#include "iokit/DeviceServices.h"
#include "iokit/EmulatedBlockStorage.h"
#include "iokit/mmcsim/MmcSimSettings.h"

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

std::string EmulatedRecordersSettingsPath() {
    return KavorConfigFolder() + "/mmcsim.conf";
}

EmulatedRecorders::EmulatedRecorders(const std::string& settingsPath) {
    struct stat info;
    // A missing file or an empty path simply means no emulated devices, and prints nothing.
    if (settingsPath.empty() || ::stat(settingsPath.c_str(), &info) != 0) return;
    std::string error;
    std::vector<MmcSimConfig> configs;
    if (!MmcSimReadSettingsFile(settingsPath, &configs, &error)) {
        std::fprintf(stderr, "kavor: %s: %s\n", settingsPath.c_str(), error.c_str());
        return;
    }
    for (const MmcSimConfig& config : configs) {
        std::shared_ptr<SCSIDeviceBackend> drive;
        if (config.peripheralType == 5)
            drive = MmcSimDrive::Create(config, &error);
        else
            drive = MmcSimMakePeripheral(config, &error);
        if (!drive) {
            std::fprintf(stderr, "kavor: %s: %s\n", config.mediumPath.c_str(), error.c_str());
            continue;
        }
        // Both lists grow together so that one index serves them. Entries that failed are not
        // counted: if the second of three fails, the third gets index 1.
        fDrives.push_back(drive);
        fConfigs.push_back(config);
    }
}

void EmulatedRecorders::CopyServices(std::vector<io_object_t>& services) const {
    for (std::size_t i = 0; i < fDrives.size(); ++i) {
        // The concrete type decides the kind of service, as a recorder has block storage attached
        // and a peripheral does not.
        if (auto recorder = std::dynamic_pointer_cast<MmcSimDrive>(fDrives[i]))
            services.push_back(MakeEmulatedRecorderService(recorder, fConfigs[i].identity, int(i)));
        else if (auto device = std::dynamic_pointer_cast<MmcSimPeripheral>(fDrives[i]))
            services.push_back(MakeEmulatedPeripheralService(device, fConfigs[i].identity, int(i)));
    }
}

IORegistryObject* MakeEmulatedRecorderService(const std::shared_ptr<MmcSimDrive>& drive,
                                              const MmcSimIdentity& identity, int index) {
    DeviceDescription description;
    description.path = "mmcsim:" + std::to_string(index);
    description.busPath = "mmcsim:";
    description.busClass = kIOEmulatedBusClass;
    description.vendor = identity.vendor;
    description.model = identity.product;
    description.revision = identity.revision;
    // The serial goes into the instance identifier; falling back to the path, such as "mmcsim:1",
    // keeps two otherwise identical drives apart.
    description.serial = identity.serial.empty() ? description.path : identity.serial;
    IORegistryObject* service = MakeDeviceService(description, drive);
    AttachEmulatedBlockStorage(*service, drive, drive->GetState().capabilities.profiles, index);
    return service;
}

IORegistryObject* MakeEmulatedPeripheralService(const std::shared_ptr<MmcSimPeripheral>& device,
                                                const MmcSimIdentity& identity, int index) {
    DeviceDescription description;
    description.path = "mmcsim:" + std::to_string(index);
    description.busPath = "mmcsim:";
    description.busClass = kIOEmulatedBusClass;
    description.peripheralType = device->PeripheralType();
    description.vendor = identity.vendor;
    description.model = identity.product;
    description.revision = identity.revision;
    description.serial = identity.serial.empty() ? description.path : identity.serial;
    return MakeDeviceService(description, device);
}
