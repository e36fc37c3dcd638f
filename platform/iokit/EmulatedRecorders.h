// The emulated recorders named in the settings file "mmcsim.conf" of the
// program's preferences folder ($XDG_CONFIG_HOME/Kavor, else ~/.config/Kavor).
// Each appears in the registry like a drive, on a bus of its own; so do the
// emulated disks and tape drives of the file.
#pragma once

#include "iokit/IORegistry.h"
#include "iokit/mmcsim/MmcSimDrive.h"
#include "iokit/mmcsim/MmcSimPeripheral.h"

#include <string>
#include <vector>

// The settings file's path.
std::string EmulatedRecordersSettingsPath();

// The drives of a settings file, made once and kept for the program's life;
// an unreadable file, or a recorder whose medium cannot be used, is reported
// on stderr and left out.
class EmulatedRecorders {
public:
    explicit EmulatedRecorders(const std::string& settingsPath);
    // One service per drive, each retained for the caller.
    void CopyServices(std::vector<io_object_t>& services) const;

private:
    std::vector<std::shared_ptr<SCSIDeviceBackend>> fDrives;
    std::vector<MmcSimConfig> fConfigs;
};

// The service of an emulated drive; `index` makes its registry path.
IORegistryObject* MakeEmulatedRecorderService(const std::shared_ptr<MmcSimDrive>& drive,
                                              const MmcSimIdentity& identity, int index);
// The service of an emulated disk or tape drive.
IORegistryObject* MakeEmulatedPeripheralService(const std::shared_ptr<MmcSimPeripheral>& device,
                                                const MmcSimIdentity& identity, int index);
