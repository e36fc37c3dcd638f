#include "diskarbitration/DAVolumeManager.h"

#include "diskarbitration/DASystemDisks.h"

#include <atomic>
#include <mutex>
#include <unistd.h>

namespace {

std::atomic<DAVolumeManager*> gTestManager{nullptr};

// Chosen once: which manager answers does not change while the program runs.
DAVolumeManager* SystemManager() {
    static std::unique_ptr<DAVolumeManager> manager = [] {
        std::unique_ptr<DAVolumeManager> chosen = DAMakeUDisks2Manager();
        if (!chosen && ::geteuid() == 0) chosen = DAMakeDirectManager();
        return chosen;
    }();
    return manager.get();
}

} // namespace

DAVolumeManager* DACurrentVolumeManager() {
    if (DAVolumeManager* test = gTestManager.load()) return test;
    return SystemManager();
}

void DASetTestVolumeManager(DAVolumeManager* manager) {
    gTestManager.store(manager);
}

// Names still resolve without a manager that mounts: they come from sysfs.
DAVolumeManager* DANamingManager() {
    if (DAVolumeManager* manager = DACurrentVolumeManager()) return manager;
    static DASystemDisks disks;
    return &disks;
}
