/*
 * Probes Gestalt for the managers present and records the answers as feature bits and version
 * numbers in one shared static record. InitEnvironment must run before HasFeature is asked, since
 * the bits start out clear.
 */
#include "src/foundation/system/UEnvironment.h"

#include "base/Gestalt.h"

EnvironInfo UEnvironment::sEnvironInfo = {0, 0, 0};

void UEnvironment::InitEnvironment() {
    EnvironInfo& info = sEnvironInfo;
    Gestalt(gestaltSystemVersion, &info.systemVersion);

    SetFeature(kEnvAppearance, HasGestaltAttribute(gestaltAppearanceAttr, 0));
    info.appearanceVersion = 0;
    SInt32 version = 0;
    // The flag set just above is read back here, so the order matters. Version 0x0101 sets only
    // the first flag below, 0x0110 both.
    if (HasFeature(kEnvAppearance) && Gestalt(gestaltAppearanceVersion, &version) == noErr) {
        info.appearanceVersion = version;
        SetFeature(kEnvAppearance101, version >= 0x0101);
        SetFeature(kEnvAppearance110, version >= 0x0110);
    }

    SetFeature(kEnvAppearanceCompatMode, HasGestaltAttribute(gestaltAppearanceAttr, 1));
    SetFeature(kEnvWindowManager, HasGestaltAttribute(gestaltWindowMgrAttr, 0));
    SetFeature(kEnvAquaMenus, HasGestaltAttribute(gestaltMenuMgrAttr, 1));
}

void UEnvironment::SetFeature(unsigned long flags, unsigned char on) {
    if (on)
        sEnvironInfo.features |= UInt32(flags);
    else
        sEnvironInfo.features &= ~UInt32(flags);
}

Boolean UEnvironment::HasFeature(unsigned long flags) {
    return (sEnvironInfo.features & UInt32(flags)) == UInt32(flags);
}

Boolean UEnvironment::HasGestaltAttribute(unsigned long selector, unsigned long bit) {
    SInt32 response = 0;
    // Shifting a 32-bit value by 32 or more is undefined, so such bits are refused before Gestalt
    // is asked.
    if (bit >= 32 || Gestalt(OSType(selector), &response) != noErr)
        return false;
    return (UInt32(response) >> bit) & 1;
}
