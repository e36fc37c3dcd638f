/*
 * Asks Gestalt about the Appearance Manager and caches the answers in static members; the queries
 * go through InitOnce, while a direct call to InitAppearance asks again.
 */
#include "src/framework/borders/UTCLAppearance.h"

#include "base/Gestalt.h"

namespace {

constexpr UInt16 kAppearance10 = 0x0100;
constexpr UInt16 kAppearance11 = 0x0110;

} // namespace

bool UTCLAppearance::sHasAppearance = false;
UInt16 UTCLAppearance::sAppearanceVersion = 0;
bool UTCLAppearance::sInitialised = false;

void UTCLAppearance::InitAppearance() {
    SInt32 response = 0;
    sHasAppearance = Gestalt(gestaltAppearanceAttr, &response) == noErr;
    sAppearanceVersion =
        Gestalt(gestaltAppearanceVersion, &response) == noErr ? UInt16(response) : kAppearance10;
    // Set even when Gestalt reports no Appearance Manager, so that later queries do not ask again.
    sInitialised = true;
}

void UTCLAppearance::InitOnce() {
    if (!sInitialised) InitAppearance();
}

bool UTCLAppearance::HasAppearance() {
    InitOnce();
    return sHasAppearance;
}

UInt16 UTCLAppearance::GetAppearanceVersion() {
    InitOnce();
    return sAppearanceVersion;
}

bool UTCLAppearance::HasAppearance11() { return HasAppearance() && GetAppearanceVersion() >= kAppearance11; }
