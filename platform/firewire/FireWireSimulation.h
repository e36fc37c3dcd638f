// Simulated DV camcorders, for tests and for use without a FireWire bus.
// They are named in the settings file "dvsim.conf" of the program's settings
// folder ($XDG_CONFIG_HOME/Kavor), one [camcorder] section each, with lines
// of the form key = value:
//   tape = <path of a raw DV file>      (required; relative to the file's folder)
//   product = ..., vendor = ...          (the names of its configuration ROM)
//   guid = <hex>
//   position = <frame>                   (where the tape stands at start; 0)
//   fault = not implemented <opcode> [<operand>]   (hexadecimal bytes)
//   fault = rejected <opcode> [<operand>]
//   fault = busy <opcode> <milliseconds>  (busy from the first such command on)
//   fault = unplug after <frames>         (the unit leaves the bus)
//   fault = tape ends after <frames>      (the recording ends there)
// The tape plays at 29.97 or 25 frames a second, as its first frame says,
// and winds at twenty times that; it answers the AV/C commands PLAY, WIND,
// TRANSPORT STATE and TIME CODE of the tape subunit, and NOT IMPLEMENTED to
// any other.
#pragma once

#include "firewire/FireWireDV.h"

#include <string>
#include <vector>

struct FWSimFault {
    enum Kind { kNotImplemented, kRejected, kBusy, kUnplug, kTapeEnd } kind;
    int opcode = -1;
    // -1: any operand.
    int operand = -1;
    // Milliseconds for busy, frames for unplug and tape end.
    long amount = 0;
};

struct FWSimConfig {
    std::string tapePath;
    std::string product = "DV Camcorder";
    std::string vendor = "Kavor Simulated";
    UInt64 guid = 0;
    long position = 0;
    std::vector<FWSimFault> faults;
};

// False with a reason (and its line) for a malformed file.
bool FWSimReadSettings(const std::string& text, const std::string& folder, std::vector<FWSimConfig>* configs,
                       std::string* error);

// The settings file's path.
std::string FWSimSettingsPath();
// The camcorders of the settings file, read on first use; tests name their
// own file (an empty path: none) before the first use or in between, which
// forgets the earlier camcorders.
void FWSimUseSettingsFile(const std::string& path);

void FWSimCopyUnits(std::vector<FWUnitInfo>& units);
UInt32 FWSimGeneration();
std::unique_ptr<FWUnit> FWSimOpenUnit(UInt32 deviceID, FWStatus* status);

// For tests: plugs a camcorder of the file back in (after an unplug fault).
void FWSimReplug(UInt32 deviceID);
