// The directories of every live ISO tree by their 32-bit directory ids. The
// ids name directories to scripts, the user interface and the file layout; a
// pointer does not fit in 32 bits, so each directory takes an id here when it
// is made and gives it back when it goes. Ids are never 0 and are not reused
// while their directory lives.
#pragma once

#include "base/MacTypes.h"

class CISODir;

class CISODirRegistry {
public:
    static UInt32 Register(CISODir* dir);
    static void Unregister(UInt32 id);
    // Null for an id that names no live directory.
    static CISODir* Find(UInt32 id);
};
