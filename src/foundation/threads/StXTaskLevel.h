// Runs its scope at task level: the calling thread shares the main thread's
// turn, so it may touch what the main thread touches.
#pragma once

#include "src/foundation/threads/StXGroupLevel.h"

class StXTaskLevel : public StXGroupLevel {
public:
    StXTaskLevel() : StXGroupLevel(LXThread::Group::kTaskLevel) {}
};
