#include "src/media/conversion/UVecUtils.h"

#include "base/Gestalt.h"

// Gestalt 'ppcf', bit 4; false when Gestalt fails.
bool UVecUtils::GetAltivecAvailable() {
    SInt32 answer = 0;
    if (Gestalt('ppcf', &answer) != 0) return false;
    return (answer & (1 << 4)) != 0;
}

UInt8 UVecUtils::sAltivecAvailable = UVecUtils::GetAltivecAvailable() ? 1 : 0;
