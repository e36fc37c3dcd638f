/*
 * Gives the multiplex record its defaults and copies and compares it over the same ten fields. The
 * disc presets derive from it, overwrite what they need and are assigned back into a plain record.
 */
#include "src/media/streams/TMediaSettingsMux.h"

#include <tuple>

TMediaSettingsMux::TMediaSettingsMux()
    : TMediaSettings(mediaSettingsType_Mux), mpegVersion(0), sectorsPerSecond(0), packetSize(2324), sectorSize(2324),
      muxRate(0), writeEmptySectors(1), sequenceHeaderStartsSector(0), useNavPacks(0), isoEndCode(0),
      maxSCRDistance(30000) {
    // Comes to 0 while the sector rate is 0. Nothing recomputes it later, so a preset that changes
    // the sector values must set this too.
    muxRate = sectorsPerSecond * sectorSize * 8;
}

TMediaSettingsMux& TMediaSettingsMux::operator=(const TMediaSettingsMux& o) {
    // The fields share one type, so swapping two names in one list would still compile and mix up
    // their values.
    std::tie(mpegVersion, sectorsPerSecond, packetSize, sectorSize, muxRate, writeEmptySectors,
             sequenceHeaderStartsSector, useNavPacks, isoEndCode, maxSCRDistance) =
        std::tie(o.mpegVersion, o.sectorsPerSecond, o.packetSize, o.sectorSize, o.muxRate, o.writeEmptySectors,
                 o.sequenceHeaderStartsSector, o.useNavPacks, o.isoEndCode, o.maxSCRDistance);
    return *this;
}

bool TMediaSettingsMux::operator==(const TMediaSettingsMux& o) const {
    return std::tie(mpegVersion, sectorsPerSecond, packetSize, sectorSize, muxRate, writeEmptySectors,
                    sequenceHeaderStartsSector, useNavPacks, isoEndCode, maxSCRDistance) ==
           std::tie(o.mpegVersion, o.sectorsPerSecond, o.packetSize, o.sectorSize, o.muxRate, o.writeEmptySectors,
                    o.sequenceHeaderStartsSector, o.useNavPacks, o.isoEndCode, o.maxSCRDistance);
}
