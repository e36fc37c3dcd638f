// Keeps the program's drop areas from taking drops for the length of a
// scope (a file dialog, a write). Scopes nest: drops come back when the
// outermost one ends. The drop areas ask IsSuppressing before they accept.
#pragma once

class StDropAreaSuppressDrops {
public:
    StDropAreaSuppressDrops() { SuppressDrops(); }
    ~StDropAreaSuppressDrops() { ContinueDrops(); }
    StDropAreaSuppressDrops(const StDropAreaSuppressDrops&) = delete;
    StDropAreaSuppressDrops& operator=(const StDropAreaSuppressDrops&) = delete;

    static void SuppressDrops() { ++sSuppressDropsCounter; }
    static void ContinueDrops() {
        if (sSuppressDropsCounter > 0) --sSuppressDropsCounter;
    }
    static bool IsSuppressing() { return sSuppressDropsCounter > 0; }

private:
    static inline long sSuppressDropsCounter = 0;
};
