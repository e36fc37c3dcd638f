#include "iokit/EmulatedRecorders.h"

#include "iokit/DeviceServices.h"
#include "iokit/EmulatedBlockStorage.h"
#include "iokit/mmcsim/MmcSimSettings.h"

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

std::string EmulatedRecordersSettingsPath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string folder;
    if (config && config[0] == '/')
        folder = config;
    else if (const char* home = std::getenv("HOME"))
        folder = std::string(home) + "/.config";
    else
        return "";
    return folder + "/Kavor/mmcsim.conf";
}

EmulatedRecorders::EmulatedRecorders(const std::string& settingsPath) {
    struct stat info;
    if (settingsPath.empty() || ::stat(settingsPath.c_str(), &info) != 0) return;
    std::string error;
    std::vector<MmcSimConfig> configs;
    if (!MmcSimReadSettingsFile(settingsPath, &configs, &error)) {
        std::fprintf(stderr, "kavor: %s: %s\n", settingsPath.c_str(), error.c_str());
        return;
    }
    for (const MmcSimConfig& config : configs) {
        std::shared_ptr<MmcSimDrive> drive = MmcSimDrive::Create(config, &error);
        if (!drive) {
            std::fprintf(stderr, "kavor: %s: %s\n", config.mediumPath.c_str(), error.c_str());
            continue;
        }
        fDrives.push_back(drive);
        fConfigs.push_back(config);
    }
}

void EmulatedRecorders::CopyServices(std::vector<io_object_t>& services) const {
    for (std::size_t i = 0; i < fDrives.size(); ++i)
        services.push_back(MakeEmulatedRecorderService(fDrives[i], fConfigs[i].identity, int(i)));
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
    description.serial = identity.serial.empty() ? description.path : identity.serial;
    IORegistryObject* service = MakeDeviceService(description, drive);
    AttachEmulatedBlockStorage(*service, drive, drive->GetState().capabilities.profiles, index);
    return service;
}
