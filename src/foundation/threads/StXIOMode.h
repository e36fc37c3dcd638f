// Runs a blocking call at free level and in I/O mode, so that a thread that
// deletes this one can break the block (the runner's CancelPendingIO).
#pragma once

#include "src/foundation/threads/StXGroupLevel.h"

class StXIOMode : public StXGroupLevel {
public:
    StXIOMode();
    ~StXIOMode();
};
