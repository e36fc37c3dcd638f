// The Component Manager: a registry of components found by type, subtype and
// manufacturer. Sound output devices are components of type 'sdev'; on first
// use the registry holds one for each sound card the system lists in
// /proc/asound/cards (subtype 'alsa', named by the card's long name). Any
// thread may call.
#pragma once

#include "base/MacTypes.h"

struct ComponentRecord;
using Component = ComponentRecord*;

struct ComponentDescription {
    OSType componentType;
    OSType componentSubType;
    OSType componentManufacturer;
    UInt32 componentFlags;
    UInt32 componentFlagsMask;
};

inline constexpr OSType kSoundOutputDeviceType = 'sdev';
inline constexpr OSType kALSASoundOutputSubType = 'alsa';

// Adds a component; name is a length-prefixed string (may be null). The
// routine is not called here: components of this build are descriptions.
Component RegisterComponent(const ComponentDescription* cd, void* componentEntryPoint, SInt16 global,
                            Handle componentName, Handle componentInfo, Handle componentIcon);
OSErr UnregisterComponent(Component component);
// The component after a (from the first when null) that matches looking: 0
// in a field of looking matches any value.
Component FindNextComponent(Component a, const ComponentDescription* looking);
long CountComponents(const ComponentDescription* looking);
// Fills what is asked: the description, and the name (a length-prefixed
// string) into componentName, which is resized to hold it.
OSErr GetComponentInfo(Component component, ComponentDescription* cd, Handle componentName, Handle componentInfo,
                       Handle componentIcon);
