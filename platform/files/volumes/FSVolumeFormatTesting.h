// The file-system format and the device name that tests give a volume (see
// FSTestingSetVolumeSignature and FSTestingSetVolumeDeviceName); the volume
// information reports them.
#pragma once

#include "base/MacTypes.h"

#include <string>

// The signature a test gave the volume; false when none.
bool FSTestingVolumeSignature(SInt16 vRefNum, UInt16& signature);
// The device name a test gave the volume into name; false when none.
bool FSTestingVolumeDeviceName(SInt16 vRefNum, std::string& name);
// Whether a test made the volume one of small files only.
bool FSTestingVolumeSmallFiles(SInt16 vRefNum);
