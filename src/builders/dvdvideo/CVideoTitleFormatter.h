// One video title set of a DVD-Video file set: VTS_nn_0.IFO, its menu, its
// title video objects VTS_nn_1.VOB onward and its backup, with the menu and
// title starts written into the information file.
#pragma once

#include "base/MacTypes.h"

class CISOBuilder;
class CVideoLayoutManager;

class CVideoTitleFormatter {
public:
    // Loads the title set's information file (checked for size).
    CVideoTitleFormatter(CISOBuilder* builder, CVideoLayoutManager* manager, short titleSet);

    void Format();

private:
    CISOBuilder* fBuilder;
    CVideoLayoutManager* fManager;
    Handle fInfo;
    short fTitleSet;
    unsigned long fStart;
};
