#include "src/foundation/UCarbon.h"

#include "base/Gestalt.h"
#include "base/MacErrors.h"

namespace {

constexpr SInt32 kFirstXVersion = 0x1000;
constexpr SInt32 kAquaMenusBit = 1 << 1;

// -1 not asked yet, else 0 or 1.
int sRunningOnX = -1;
int sHasAquaMenus = -1;

bool GestaltAtLeast(OSType selector, SInt32 minimum) {
    SInt32 response = 0;
    return Gestalt(selector, &response) == noErr && response >= minimum;
}

bool GestaltBits(OSType selector, SInt32 bits) {
    SInt32 response = 0;
    return Gestalt(selector, &response) == noErr && (response & bits) == bits;
}

} // namespace

bool UCarbon::RunningOnX() {
    if (sRunningOnX < 0) sRunningOnX = GestaltAtLeast('sysv', kFirstXVersion) ? 1 : 0;
    return sRunningOnX == 1;
}

bool UCarbon::HasAquaMenus() {
    if (sHasAquaMenus < 0) sHasAquaMenus = GestaltBits('menu', kAquaMenusBit) ? 1 : 0;
    return sHasAquaMenus == 1;
}

bool UCarbon::InitQDPatternOrigin() {
    return false;
}

void UCarbon::CallQDSetPatternOrigin(Point) {}

UInt32 UCarbon::GetApplicationVersion() {
    CFBundleRef bundle = CFBundleGetMainBundle();
    return bundle ? CFBundleGetVersionNumber(bundle) : 0;
}
