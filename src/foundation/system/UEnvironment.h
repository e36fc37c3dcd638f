// The run-time features probed at start-up: which managers are present and
// their versions, as flags the rest of the program tests.
#pragma once

#include "base/MacTypes.h"

// Feature flags.
enum : UInt32 {
    kEnvDragManager = 0x2,
    kEnvQuickTime = 0x100,
    kEnvAppearance = 0x1000,
    kEnvAppearanceCompatMode = 0x2000,
    kEnvAppearance101 = 0x8000,
    kEnvAppearance110 = 0x10000,
    kEnvWindowManager = 0x20000,
    kEnvAquaMenus = 0x40000,
};

struct EnvironInfo {
    UInt32 features;
    SInt32 systemVersion;     // Gestalt 'sysv'
    SInt32 appearanceVersion; // Gestalt 'apvr'; 0 without the Appearance Manager
};

class UEnvironment {
public:
    static EnvironInfo sEnvironInfo;

    static void InitEnvironment();
    static void SetFeature(unsigned long flags, unsigned char on);
    // True when every flag given is set.
    static Boolean HasFeature(unsigned long flags);
    // True when Gestalt answers the selector and bit (below 32) of its answer is set.
    static Boolean HasGestaltAttribute(unsigned long selector, unsigned long bit);
};
