// Runs its scope at free level, excluding nobody: for blocking calls.
#pragma once

#include "src/foundation/threads/StXGroupLevel.h"

class StXFreeLevel : public StXGroupLevel {
public:
    StXFreeLevel() : StXGroupLevel(LXThread::Group::kFreeLevel) {}
};
