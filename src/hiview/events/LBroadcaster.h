// Sends numbered messages with an untyped parameter to the listeners that
// asked for them, in the order they were added.
#pragma once

#include "base/MacTypes.h"

#include <vector>

class LListener;

class LBroadcaster {
public:
    LBroadcaster() = default;
    LBroadcaster(const LBroadcaster&) = delete;
    LBroadcaster& operator=(const LBroadcaster&) = delete;
    virtual ~LBroadcaster();

    // Adding a listener twice keeps one entry.
    void AddListener(LListener* listener);
    void RemoveListener(LListener* listener);
    bool HasListener(const LListener* listener) const;

    // A listener removed by an earlier listener of the same broadcast is not
    // called any more.
    virtual void BroadcastMessage(SInt32 message, void* param);

private:
    std::vector<LListener*> fListeners;
};
