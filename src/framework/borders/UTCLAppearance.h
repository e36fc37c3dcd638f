// Whether the system draws with the Appearance Manager, and which version it
// has. The answers are read from Gestalt once, at InitAppearance or at the
// first question.
#pragma once

#include "base/MacTypes.h"

class UTCLAppearance {
public:
    // Present when Gestalt 'appr' answers; the version from 'apvr', 1.0
    // (0x0100) when that does not.
    static void InitAppearance();
    static bool HasAppearance();
    // In the form 0x0110 for 1.1.
    static UInt16 GetAppearanceVersion();
    // Present, and 1.1 or later.
    static bool HasAppearance11();

    static bool sHasAppearance;
    static UInt16 sAppearanceVersion;

private:
    static void InitOnce();
    static bool sInitialised;
};
