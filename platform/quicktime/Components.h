// The Component Manager's registry, as far as movie conversion asks it: the
// sound exporter to AIFF ('spit' 'AIFF' 'soun') and the Ogg importer
// ('eat ' 'OggS' 'soun'), both present because FFmpeg reads and writes them.
#pragma once

#include "base/MacTypes.h"

struct ComponentRecord;
using Component = ComponentRecord*;
struct ComponentInstanceRecord;
using ComponentInstance = ComponentInstanceRecord*;

struct ComponentDescription {
    OSType componentType;
    OSType componentSubType;
    OSType componentManufacturer;
    UInt32 componentFlags;
    UInt32 componentFlagsMask;
};

enum : OSErr { badComponentInstance = -2147, badComponentSelector = -2148 };
// The exporter can write files.
inline constexpr UInt32 canMovieExportFiles = 1u << 4;

// The next registered component after `after` (null: the first) whose
// type, subtype and manufacturer match where not 0, and whose flags match
// under the mask.
Component FindNextComponent(Component after, const ComponentDescription* looking);
ComponentInstance OpenComponent(Component component);
OSErr CloseComponent(ComponentInstance instance);
// Takes a component out of the registry until ResetComponentRegistry.
OSErr UnregisterComponent(Component component);
void ResetComponentRegistry();
// The description a component was registered with.
OSErr GetComponentInfo(Component component, ComponentDescription* description);
