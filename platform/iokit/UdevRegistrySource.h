// Drives as udev knows them: SCSI devices of peripheral type 5 (CD/DVD), 1
// (tape), 0 and 7 (disks), with their bus, identity and device node, and
// udev's monitor as the source of change reports.
#pragma once

#include "iokit/IORegistry.h"

struct udev;
struct udev_monitor;

class UdevRegistrySource : public IORegistrySource {
public:
    UdevRegistrySource();
    ~UdevRegistrySource() override;
    void CopyServices(std::vector<io_object_t>& services) override;
    int ChangeDescriptor() override;
    bool DrainChanges() override;

private:
    struct udev* fUdev = nullptr;
    struct udev_monitor* fMonitor = nullptr;
};
