#include "src/hiview/events/LListener.h"

#include "src/hiview/events/LBroadcaster.h"

#include <algorithm>

LListener::~LListener() {
    // Each call shrinks the list: the broadcaster forgets us and we forget it.
    while (!fBroadcasters.empty()) fBroadcasters.back()->RemoveListener(this);
}

bool LListener::HasBroadcaster(const LBroadcaster* broadcaster) const {
    return std::find(fBroadcasters.begin(), fBroadcasters.end(), broadcaster) != fBroadcasters.end();
}
