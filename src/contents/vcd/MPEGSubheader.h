// The Mode 2 subheader of a sector of a Video CD's MPEG track, chosen from
// the first start codes of its 2324-byte payload (at offset 24 of the raw
// 2352-byte sector). The value packs file, channel, submode and coding
// information, most significant byte first.
#pragma once

#include "base/MacTypes.h"

inline constexpr UInt32 kMPEGOtherSubheader = 0x00002000;  // Form 2, nothing real-time
inline constexpr UInt32 kMPEG2PackSubheader = 0x01016280;  // an MPEG-2 pack: real-time video
inline constexpr UInt32 kMPEGVideoSubheader = 0x0001620F;  // real-time, Form 2, video
inline constexpr UInt32 kMPEGAudioSubheader = 0x0001647F;  // real-time, Form 2, audio
inline constexpr UInt32 kMPEGEmptySubheader = 0x00006000;  // margins and padding: real-time, Form 2

UInt32 GetSectorSubheader(const char* sector);
