/*
 * Keeps a list of cameras in step with the FireWire units. Each idle compares the platform's units
 * generation with the last one taken, and a difference starts a pass that first drops the cameras
 * whose unit is gone, then adds new AV/C units.
 */
#include "src/assets/dv/FWDV_DeviceMonitor.h"

#include <algorithm>

FWDV_DeviceMonitor::FWDV_DeviceMonitor(Announce connected, Announce disconnected)
    : fConnected(connected), fDisconnected(disconnected) {
    Update();
    StartIdling();
}

FWDV_DeviceMonitor::~FWDV_DeviceMonitor() { StopIdling(); }

void FWDV_DeviceMonitor::SpendTime(const EventRecord&) {
    if (FWUnitsGeneration() != fGeneration) Update();
}

void FWDV_DeviceMonitor::Update() {
    // Taken before the units are copied, so a change in between makes the next idle look again.
    fGeneration = FWUnitsGeneration();
    std::vector<FWUnitInfo> units;
    FWCopyUnits(units);
    for (auto it = fCameras.begin(); it != fCameras.end();) {
        UInt32 id = (*it)->GetIdentity();
        bool present = std::any_of(units.begin(), units.end(), [id](const FWUnitInfo& u) { return u.deviceID == id; });
        if (present) {
            ++it;
            continue;
        }
        // The camera leaves the list first but lives on through the callback and Dispose.
        std::unique_ptr<FWDV_Camera> camera = std::move(*it);
        it = fCameras.erase(it);
        if (fDisconnected) fDisconnected(camera.get());
        camera->Dispose();
    }
    for (const FWUnitInfo& unit : units) {
        bool known = std::any_of(fCameras.begin(), fCameras.end(),
                                 [&unit](const auto& c) { return c->GetIdentity() == unit.deviceID; });
        if (known || unit.unitSpecID != kAVCUnitSpecID) continue;
        auto camera = std::make_unique<FWDV_Camera>(unit);
        try {
            camera->Initialize();
        } catch (...) {
            // A camera that fails to initialize stays unlisted, so a later pass tries it again.
            continue;
        }
        fCameras.push_back(std::move(camera));
        if (fConnected) fConnected(fCameras.back().get());
    }
}
