// Questions about the running system, asked once and remembered, and the
// frameworks the program loads at run time.
#pragma once

#include "base/MacTypes.h"
#include "corefoundation/CFBundle.h"

class UCarbon {
public:
    // Gestalt 'sysv' at least 0x1000.
    static bool RunningOnX();
    // Gestalt 'menu' with bit 1 set.
    static bool HasAquaMenus();

    // The pattern origin of drawing: no system framework provides it here,
    // so drawing keeps its own origin.
    static bool InitQDPatternOrigin();
    static void CallQDSetPatternOrigin(Point origin);

    // The main bundle's version number.
    static UInt32 GetApplicationVersion();
};
