// Watches the FireWire buses from the event loop and tells the camera asset
// when an AV/C camcorder arrives or leaves, making an FWDV_Camera for each.
#pragma once

#include "src/assets/dv/FWDV_Camera.h"
#include "src/foundation/core/LPeriodical.h"

#include <memory>
#include <vector>

class FWDV_DeviceMonitor : public LPeriodical {
public:
    using Announce = void (*)(FWDV_Camera*);

    FWDV_DeviceMonitor(Announce connected, Announce disconnected);
    ~FWDV_DeviceMonitor() override;

    void SpendTime(const EventRecord& event) override;
    // Takes the units present now; called at construction and after changes.
    void Update();
    const std::vector<std::unique_ptr<FWDV_Camera>>& GetCameras() const { return fCameras; }

private:
    Announce fConnected;
    Announce fDisconnected;
    UInt32 fGeneration = 0;
    std::vector<std::unique_ptr<FWDV_Camera>> fCameras;
};
