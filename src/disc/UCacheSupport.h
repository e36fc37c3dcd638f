// Filling the write's caches before the recorder starts: the RAM cache (the
// chunk pool) is filled until the writer may take from it.
#pragma once

class CProgressIndicator;

class UCacheSupport {
public:
    // Yields until the current pool reports full enough, showing how far it
    // got; the silent failure 1 when the user cancels.
    static void FillRAMCache(CProgressIndicator* progress);
    // True while a cache is being filled.
    static bool IsCaching();
};
