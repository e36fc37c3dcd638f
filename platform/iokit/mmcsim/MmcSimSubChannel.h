// The sub-channel of a CD block as the drive reads it back: the P channel
// (set in a track's pause) and the Q channel's position (track, index,
// relative and absolute time, with its CRC), interleaved P-W as READ CD
// returns it with raw sub-channel.
#pragma once

#include "base/MacTypes.h"
#include "iokit/mmcsim/MmcSimDisc.h"

inline constexpr UInt32 kMmcSimSubChannelSize = 96;

void MmcSimMakeSubChannel(const MmcSimTrack& track, UInt32 block, UInt8* out);
