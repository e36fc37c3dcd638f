/*
 * Passes the region number to the base reader, whose parse finds the region and its name.
 */
#include "src/audio/soundfiles/CSD2Region.h"

#include "src/audio/soundfiles/SoundFileStrings.h"

CSD2Region::CSD2Region(long region) : CSD2File(region) {}

void CSD2Region::GetDescription(TCFString& name, TCFString& kind) {
    name = fRegionName;
    kind = TCFString(kSoundFileKinds, kSD2RegionKind).PlugParams(GetName());
}
