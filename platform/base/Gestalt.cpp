#include "base/Gestalt.h"
#include "base/MacErrors.h"

namespace {

struct Answer {
    OSType selector;
    SInt32 value;
};

// Mac OS X 10.4.9 on PowerPC with the HFS Plus file API, the Drag Manager, the Appearance
// Manager 1.1, the Window Manager, QuickTime 7.1.5 and one script (Roman).
constexpr Answer kAnswers[] = {
    {gestaltSystemVersion, 0x1049},
    {gestaltSystemVersionMajor, 10},
    {gestaltSystemVersionMinor, 4},
    {gestaltSystemVersionBugFix, 9},
    {gestaltFSAttr, (1 << gestaltFSSupports2TBVols) | (1 << gestaltHasHFSPlusAPIs) |
                        (1 << gestaltFSSupportsHFSPlusVols)},
    {gestaltDragMgrAttr, (1 << 0) | (1 << 3)}, // present, with translucent drag images
    {gestaltSysArchitecture, 2},               // PowerPC
    {gestaltThreadMgrAttr, 1},
    {gestaltScriptMgrVersion, 0x0730},
    {gestaltScriptCount, 1},
    {gestaltAppearanceAttr, 3},
    {gestaltCarbonVersion, 0x0150},
    {gestaltMenuMgrAttr, 3}, // present, Aqua layout (Preferences and Quit in the application menu)
    {gestaltAppearanceVersion, 0x0110},
    {gestaltWindowMgrAttr, 1},
    {gestaltQuickTimeVersion, 0x07158000},
};

} // namespace

OSErr Gestalt(OSType selector, SInt32* response) {
    for (const Answer& a : kAnswers) {
        if (a.selector == selector) {
            if (response)
                *response = a.value;
            return noErr;
        }
    }
    return gestaltUndefSelectorErr;
}
