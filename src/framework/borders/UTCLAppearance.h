// Whether the system draws with the Appearance Manager.
#pragma once

class UTCLAppearance {
public:
    // Gestalt 'appr' with its presence bit set.
    static bool HasAppearance();
};
