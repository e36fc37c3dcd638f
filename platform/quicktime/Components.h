// The movie components over the Component Manager's registry: the sound
// exporter to AIFF ('spit' 'AIFF' 'soun') and the Ogg importer ('eat ' 'OggS'
// 'soun'), both present because FFmpeg reads and writes them; the importer of
// System 7 sound files ('eat ' 'sfil'); the zlib data decompressor ('dcom'
// 'zlib'). EnterMovies registers them.
#pragma once

#include "base/MacTypes.h"
#include "carbon/processes/Components.h"

struct ComponentInstanceRecord;
using ComponentInstance = ComponentInstanceRecord*;

enum : OSErr { invalidComponentID = -3000, badComponentInstance = -2147, badComponentSelector = -2148 };
// The exporter can write files.
inline constexpr UInt32 canMovieExportFiles = 1u << 4;

// Registers each movie component that is not registered; any thread may call.
void RegisterMovieComponents();
ComponentInstance OpenComponent(Component component);
OSErr CloseComponent(ComponentInstance instance);
// An instance of the first component of that type and subtype (any maker);
// invalidComponentID when there is none.
OSErr OpenADefaultComponent(OSType componentType, OSType componentSubType, ComponentInstance* ci);
