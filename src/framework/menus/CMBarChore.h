// Redraws the menu bar once after the event that changed it, however many
// changes that event made; the menu manager keeps at most one waiting.
#pragma once

#include "src/framework/core/CChore.h"

class CMBarChore : public CChore {
public:
    ~CMBarChore() override = default;
    void Perform(long* maxSleep) override;
};
