// The forks a build is about to copy from files, named one by one in the
// order it copies them, so that they can be opened and read ahead of their
// turn. A plan is asked on the build's own thread only.
#pragma once

#include "base/MacTypes.h"
#include "files/Files.h"
#include "src/foundation/core/Int64.h"

class CForkReadPlan {
public:
    struct Fork {
        FSSpec spec{};
        bool resourceFork = false;
        Int64 length; // 0: the whole fork
    };

    virtual ~CForkReadPlan() = default;
    // False when no fork is left.
    virtual bool Next(Fork& out) = 0;
};
