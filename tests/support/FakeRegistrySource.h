// A device registry that tests fill by hand: services are plugged and
// unplugged at will, and each change is reported at the next drain.
// Header-only, like the other test support.
#pragma once

#include "iokit/EmulatedRecorders.h"
#include "iokit/IORegistry.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

class FakeRegistrySource : public IORegistrySource {
public:
    ~FakeRegistrySource() override {
        for (io_object_t service : fServices)
            IOObjectRelease(service);
    }

    // Takes over the caller's reference.
    void Plug(io_object_t service) {
        std::lock_guard<std::mutex> hold(fLock);
        fServices.push_back(service);
        fChanged = true;
    }

    // An emulated recorder as the settings file would make it.
    void PlugEmulated(const std::shared_ptr<MmcSimDrive>& drive, const MmcSimIdentity& identity, int index) {
        Plug(MakeEmulatedRecorderService(drive, identity, index));
    }

    void Unplug(const std::string& path) {
        std::lock_guard<std::mutex> hold(fLock);
        auto gone = std::find_if(fServices.begin(), fServices.end(), [&](io_object_t service) {
            return static_cast<IORegistryObject*>(service)->Path() == path;
        });
        if (gone != fServices.end()) {
            IOObjectRelease(*gone);
            fServices.erase(gone);
            fChanged = true;
        }
    }

    void UnplugAll() {
        std::lock_guard<std::mutex> hold(fLock);
        for (io_object_t service : fServices)
            IOObjectRelease(service);
        fChanged = !fServices.empty();
        fServices.clear();
    }

    void CopyServices(std::vector<io_object_t>& services) override {
        std::lock_guard<std::mutex> hold(fLock);
        for (io_object_t service : fServices) {
            IOObjectRetain(service);
            services.push_back(service);
        }
    }
    int ChangeDescriptor() override { return -1; }
    bool DrainChanges() override {
        std::lock_guard<std::mutex> hold(fLock);
        bool changed = fChanged;
        fChanged = false;
        return changed;
    }

private:
    std::mutex fLock;
    std::vector<io_object_t> fServices;
    bool fChanged = false;
};
