/*
 * Searches the Component Manager for sound outputs and reads their names and subtypes. The listing
 * passes over components without a name, and the default output is the first entry of such a
 * listing, so it follows the manager's search order. The name and subtype queries turn a null
 * component into that default before they read it.
 */
#include "src/foundation/system/USound.h"

#include "base/MacMemory.h"

#include <cstring>

namespace {

constexpr OSType kUnknownSubType = '?\?\?\?';
constexpr short kDefaultSearch = 20;

// Zero fields match anything in a component search, so the default subType of 0 finds outputs of
// every subtype.
ComponentDescription Outputs(OSType subType = 0) {
    return ComponentDescription{kSoundOutputDeviceType, subType, 0, 0, 0};
}

// The name and description of a component; false when it cannot be had.
bool InfoOf(Component component, ComponentDescription* cd, Str255 name) {
    name[0] = 0;
    Handle h = NewHandle(0);
    if (!h) return false;
    bool ok = GetComponentInfo(component, cd, h, nullptr, nullptr) == noErr;
    // The handle holds a Pascal string: a length byte of 5 means 6 bytes to copy.
    if (ok) std::memcpy(name, *h, size_t(UInt8((*h)[0])) + 1);
    DisposeHandle(h);
    return ok;
}

} // namespace

short USound::FindSoundOutputComponents(short maximum, Component list[], bool all) {
    ComponentDescription looking = Outputs();
    short found = 0;
    for (Component c = FindNextComponent(nullptr, &looking); c && found < maximum;
         c = FindNextComponent(c, &looking)) {
        ComponentDescription cd;
        Str255 name;
        // Skipped components take no place in the list and do not count towards maximum.
        if (!InfoOf(c, &cd, name) || name[0] == 0) continue;
        if (!all && (cd.componentSubType == kHALSubType || cd.componentSubType == kDVSubType)) continue;
        list[found++] = c;
    }
    return found;
}

Component USound::GetComponentName(Component component, Str255 name) {
    name[0] = 0;
    if (!component) component = GetDefaultSoundOutputComponent();
    ComponentDescription cd;
    if (component && !InfoOf(component, &cd, name)) name[0] = 0;
    return component;
}

OSType USound::GetSoundComponentSubType(Component component) {
    if (!component) component = GetDefaultSoundOutputComponent();
    ComponentDescription cd;
    Str255 name;
    if (!component || !InfoOf(component, &cd, name)) return kUnknownSubType;
    return cd.componentSubType;
}

Component USound::GetDefaultSoundOutputComponent() {
    Component list[kDefaultSearch];
    short count = FindSoundOutputComponents(kDefaultSearch, list, false);
    for (short i = 0; i < count; ++i) {
        Str255 name;
        ComponentDescription cd;
        if (InfoOf(list[i], &cd, name) && name[0] != 0) return list[i];
    }
    return nullptr;
}

// A match on subType is returned without looking at its name, unlike the outputs in the listing.
Component USound::FindSoundOutputComponent(OSType subType) {
    ComponentDescription looking = Outputs(subType);
    if (Component c = FindNextComponent(nullptr, &looking)) return c;
    return GetDefaultSoundOutputComponent();
}
