// Allocations in the scope may fail rather than spend the application's
// memory reserve, which is kept for the rest of the program; the previous
// mode comes back at the scope's end.
#pragma once

#include "src/foundation/core/Fail.h"

class StCanFailAllocation {
public:
    StCanFailAllocation() : fPrevious(SetAllocation(true)) {}
    ~StCanFailAllocation() { SetAllocation(fPrevious); }
    StCanFailAllocation(const StCanFailAllocation&) = delete;
    StCanFailAllocation& operator=(const StCanFailAllocation&) = delete;

private:
    Boolean fPrevious;
};
