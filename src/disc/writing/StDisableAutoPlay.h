// While it lives, the system starts nothing for a disc that is mounted: the
// AutoPlay preference is switched off, and put back as it was afterwards.
// The volumes of a copied disc are mounted again under it.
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
