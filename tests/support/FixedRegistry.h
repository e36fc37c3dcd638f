// A device registry that holds the services it was made with and never
// changes.
#pragma once

#include "iokit/IORegistry.h"

#include <vector>

class FixedRegistry : public IORegistrySource {
public:
    // Takes over the callers' references; null services are left out.
    explicit FixedRegistry(std::vector<io_object_t> services) {
        for (io_object_t service : services)
            if (service) fServices.push_back(service);
    }
    explicit FixedRegistry(io_object_t service) : FixedRegistry(std::vector<io_object_t>{service}) {}
    ~FixedRegistry() override {
        for (io_object_t service : fServices)
            IOObjectRelease(service);
    }
    void CopyServices(std::vector<io_object_t>& services) override {
        for (io_object_t service : fServices) {
            IOObjectRetain(service);
            services.push_back(service);
        }
    }
    int ChangeDescriptor() override { return -1; }
    bool DrainChanges() override { return false; }

private:
    std::vector<io_object_t> fServices;
};
