// The receiving side of a broadcaster's messages. A listener and the
// broadcasters it hears know each other, so deleting either side unhooks both.
#pragma once

#include "base/MacTypes.h"

#include <vector>

class LBroadcaster;

class LListener {
public:
    LListener() = default;
    LListener(const LListener&) = delete;
    LListener& operator=(const LListener&) = delete;
    virtual ~LListener();

    virtual void ListenToMessage(SInt32 message, void* param) = 0;

    bool HasBroadcaster(const LBroadcaster* broadcaster) const;

private:
    friend class LBroadcaster;
    std::vector<LBroadcaster*> fBroadcasters;
};
