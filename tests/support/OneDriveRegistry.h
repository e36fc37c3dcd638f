// A device registry that holds one emulated recorder and never changes.
#pragma once

#include "iokit/IORegistry.h"

#include <vector>

class OneDriveRegistry : public IORegistrySource {
public:
    explicit OneDriveRegistry(io_object_t service) : fService(service) {}
    ~OneDriveRegistry() override {
        if (fService) IOObjectRelease(fService);
    }
    void CopyServices(std::vector<io_object_t>& services) override {
        if (!fService) return;
        IOObjectRetain(fService);
        services.push_back(fService);
    }
    int ChangeDescriptor() override { return -1; }
    bool DrainChanges() override { return false; }

private:
    io_object_t fService;
};
