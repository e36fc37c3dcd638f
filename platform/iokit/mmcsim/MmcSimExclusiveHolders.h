// The channels that hold an emulated device alone. Each device keeps one
// under its own lock: a shared channel is refused while it is held, and a
// second exclusive channel too.
#pragma once

class MmcSimExclusiveHolders {
public:
    // False when the device is held alone already.
    bool Take(bool exclusive) {
        if (!exclusive) return true;
        if (fCount > 0) return false;
        ++fCount;
        return true;
    }
    void Release(bool exclusive) {
        if (exclusive && fCount > 0) --fCount;
    }
    // Whether a command from a channel may run now.
    bool Admits(bool fromExclusive) const { return fromExclusive || fCount == 0; }

private:
    int fCount = 0;
};
