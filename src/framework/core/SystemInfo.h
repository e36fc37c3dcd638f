// What the program learned of the system at start-up. Only two answers steer
// it: whether Apple events exist, and that the desktop draws into a port of
// its own.
#pragma once

#include "base/MacTypes.h"

struct SystemInfo {
    bool hasGestalt = true;
    bool hasAppleEvents = true;
    bool hasAliasManager = true;
    bool hasEditionManager = false;
    bool hasHelpManager = true;
    bool hasScriptManager = true;
    bool canUseTempMemory = true;
    short numScripts = 1;
    long systemVersion = 0;
    bool desktopHasOwnPort = true;
};

extern SystemInfo gSystem;
