// Writing one resource of the current resource file in place: sized and
// cleared first, then filled by the caller, then stored.
#pragma once

#include "base/MacTypes.h"

// The resource (type, id) of the current file, resized to size, or a new
// cleared one added; its bytes are all zero. The caller fills it and stores it.
Handle ResourceOfSize(ResType type, short id, long size, bool& added);

// Adds the resource (unnamed) when it was new, else marks it changed.
void StoreResource(Handle h, ResType type, short id, bool added);
