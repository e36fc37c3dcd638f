// How the streams are multiplexed: the sector rate and size, the multiplex
// rate and the stream's structure. Never saved.
#pragma once

#include "src/media/streams/TMediaSettings.h"

class TMediaSettingsMux : public TMediaSettings {
public:
    TMediaSettingsMux();
    TMediaSettingsMux(const TMediaSettingsMux&) = default;
    TMediaSettingsMux& operator=(const TMediaSettingsMux& other);

    bool operator==(const TMediaSettingsMux& other) const;

    SInt32 mpegVersion;
    SInt32 sectorsPerSecond;
    SInt32 packetSize;
    SInt32 sectorSize;
    SInt32 muxRate;
    SInt32 writeEmptySectors;
    SInt32 sequenceHeaderStartsSector;
    SInt32 useNavPacks;
    SInt32 isoEndCode;
    SInt32 maxSCRDistance;
};
