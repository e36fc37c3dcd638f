// The speeds of the emulated recorder: which ones it offers for the medium
// in the tray, and their rates in kB/s as page 2A, SET CD SPEED and GET
// PERFORMANCE give them.
#pragma once

#include "iokit/mmcsim/MmcSimDrive.h"

#include <vector>

// Rate of n× in kB/s: 176.4 kB/s for 1× CD, 1385 kB/s for 1× DVD.
UInt16 MmcSimSpeedRate(UInt16 times, bool dvd);
// Write speeds for the loaded medium, in multiples of 1×, fastest first.
std::vector<UInt16> MmcSimWriteSpeeds(const MmcSimDrive::State& state);
UInt16 MmcSimMaxWriteRate(const MmcSimDrive::State& state);
UInt16 MmcSimCurrentWriteRate(const MmcSimDrive::State& state);
UInt16 MmcSimCurrentReadRate(const MmcSimDrive::State& state);
// The rate of the fastest offered speed at or below `rate`, the slowest
// when none is; 0 (the fastest) for a rate at or above the maximum.
UInt16 MmcSimChooseWriteRate(const MmcSimDrive::State& state, UInt16 rate);
