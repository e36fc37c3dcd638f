// While it lives, the system starts nothing for a disc that appears: the
// volumes of a copied disc are mounted again without a player or a window
// coming up for them.
#pragma once

#include "src/builders/hfs/UHFS.h"

class StDisableAutoPlay {
public:
    StDisableAutoPlay();
    ~StDisableAutoPlay();
    StDisableAutoPlay(const StDisableAutoPlay&) = delete;
    StDisableAutoPlay& operator=(const StDisableAutoPlay&) = delete;

private:
    QTAutoStartPrefsRecord fSaved;
};
