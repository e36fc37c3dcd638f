// The request for an audio CD: it ends by itself as soon as the disc is in
// a drive, and beeps once when it first finds the disc missing.
#pragma once

#include "src/framework/dialogs/CDLOGDirector.h"

class CGreatestHitsDLOG : public CDLOGDirector {
public:
    explicit CGreatestHitsDLOG(unsigned long disc) : fDisc(disc) {}

    void Dawdle(long* maxSleep) override;

private:
    static constexpr long kIdleTicks = 10;

    unsigned long fDisc;
    bool fPrompt = true;
};
