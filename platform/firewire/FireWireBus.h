// The units of the IEEE 1394 bus, through libraw1394 (the configuration ROMs
// by librom1394 of libavc1394), libiec61883 (connection management and DV
// frame reception) and libavc1394 (AV/C transactions). Untried on a real
// camcorder: no machine the program is built on has a 1394 bus.
#pragma once

#include "firewire/FireWireDV.h"

void FWBusCopyUnits(std::vector<FWUnitInfo>& units);
UInt32 FWBusGeneration();
std::unique_ptr<FWUnit> FWBusOpenUnit(UInt32 deviceID, FWStatus* status);
