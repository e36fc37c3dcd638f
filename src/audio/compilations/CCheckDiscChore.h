// While a CD of a compilation is asked for: brings the program to the front
// once the CD is in a drive.
#pragma once

#include "src/framework/core/CChore.h"

class CCheckDiscChore : public CChore {
public:
    static constexpr long kRecheckTicks = 30;

    explicit CCheckDiscChore(unsigned long id) : fDiscID(id) {}
    void Perform(long* maxSleep) override;

private:
    unsigned long fDiscID;
};
