// Quits the application after the current event (a scripted write that asked
// to quit once it was done).
#pragma once

#include "src/framework/core/CChore.h"

class CQuitAppChore : public CChore {
public:
    void Perform(long* maxSleep) override;
};
