// The file-system format that tests give a volume (see
// FSTestingSetVolumeSignature); the volume information reports it.
#pragma once

#include "base/MacTypes.h"

// The signature a test gave the volume; false when none.
bool FSTestingVolumeSignature(SInt16 vRefNum, UInt16& signature);
