// The units of the bus first, then the simulated ones.
#include "firewire/FireWireBus.h"
#include "firewire/FireWireSimulation.h"

void FWCopyUnits(std::vector<FWUnitInfo>& units) {
    units.clear();
    FWBusCopyUnits(units);
    FWSimCopyUnits(units);
}

UInt32 FWUnitsGeneration() { return FWBusGeneration() * 0x9E3779B1u + FWSimGeneration(); }

std::unique_ptr<FWUnit> FWOpenUnit(UInt32 deviceID, FWStatus* status) {
    if (std::unique_ptr<FWUnit> unit = FWSimOpenUnit(deviceID, status)) return unit;
    return FWBusOpenUnit(deviceID, status);
}
