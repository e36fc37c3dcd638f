// The keyboard's eject key, as the window server reports it.
#pragma once

class UEjectKey {
public:
    // True once for each press since the previous call. The first call starts
    // listening; presses before it are not seen.
    static bool WasEjectKeyPressed();
};

// The window server's functions are linked in directly: nothing to load.
int LoadCoreGraphics();
