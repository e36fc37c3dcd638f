/*
 * Derives write speeds and transfer rates from the drive's state on each call, keeping nothing
 * between calls. The loaded medium selects the CD or DVD limit, from which the offered speeds and
 * the current rates follow.
 */
#include "iokit/mmcsim/MmcSimSpeeds.h"

#include <algorithm>

namespace {

// The steps a drive offers below its fastest speed.
constexpr UInt16 kSteps[] = {48, 40, 32, 24, 16, 12, 10, 8, 4, 2, 1};

// An empty tray counts as CD.
bool OnDVD(const MmcSimDrive::State& state) {
    return state.disc.Medium() != MmcSimMedium::None && !state.disc.IsCD();
}

UInt16 MaxSpeed(const MmcSimDrive::State& state) {
    UInt16 max = OnDVD(state) ? state.capabilities.maxDVDSpeed : state.capabilities.maxCDSpeed;
    return max ? max : 1;
}

} // namespace

UInt16 MmcSimSpeedRate(UInt16 times, bool dvd) {
    UInt32 rate = dvd ? UInt32(times) * 1385 : (UInt32(times) * 1764 + 5) / 10;
    // Adding 5 rounds CD rates to the nearest: 48× gives 8467. DVD rates reach the 16-bit cap from
    // 48× up.
    return UInt16(std::min<UInt32>(rate, 0xFFFE));
}

std::vector<UInt16> MmcSimWriteSpeeds(const MmcSimDrive::State& state) {
    UInt16 max = MaxSpeed(state);
    // The maximum leads even when it is not a step: 52 gives 52, 48, 40 and so on.
    std::vector<UInt16> speeds{max};
    for (UInt16 step : kSteps)
        if (step < max) speeds.push_back(step);
    return speeds;
}

UInt16 MmcSimMaxWriteRate(const MmcSimDrive::State& state) {
    return MmcSimSpeedRate(MaxSpeed(state), OnDVD(state));
}

UInt16 MmcSimCurrentWriteRate(const MmcSimDrive::State& state) {
    UInt16 max = MmcSimMaxWriteRate(state);
    // Zero stands for the fastest rate.
    return state.writeSpeed && state.writeSpeed < max ? state.writeSpeed : max;
}

UInt16 MmcSimCurrentReadRate(const MmcSimDrive::State& state) {
    UInt16 max = MmcSimMaxWriteRate(state);
    return state.readSpeed && state.readSpeed < max ? state.readSpeed : max;
}

UInt16 MmcSimChooseWriteRate(const MmcSimDrive::State& state, UInt16 rate) {
    if (rate >= MmcSimMaxWriteRate(state)) return 0;
    std::vector<UInt16> speeds = MmcSimWriteSpeeds(state);
    for (UInt16 speed : speeds) {
        UInt16 candidate = MmcSimSpeedRate(speed, OnDVD(state));
        // With a 48× CD maximum, 5000 passes over 32× (5645) and yields 24× (4234).
        if (candidate <= rate) return candidate;
    }
    return MmcSimSpeedRate(speeds.back(), OnDVD(state));
}
