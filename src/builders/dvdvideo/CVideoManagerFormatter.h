// The video manager of a DVD-Video file set: VIDEO_TS.IFO, its menu
// VIDEO_TS.VOB and its backup, and the title search pointer table that tells
// players where each title set starts.
#pragma once

#include "base/MacTypes.h"

class CISOBuilder;
class CVideoLayoutManager;

class CVideoManagerFormatter {
public:
    // Loads VIDEO_TS.IFO (checked for size) and hands its region mask to the
    // builder.
    CVideoManagerFormatter(CISOBuilder* builder, CVideoLayoutManager* manager);

    // Places the information file, the menu and the backup.
    void Format();
    // Copies the information file, now with the title set starts, over its
    // backup again.
    void FinalizeFormat();
    short GetNumVideoTitleSets();
    // Writes sector into every title search pointer of the title set; a
    // table that runs past the file's end is the bad file set failure.
    void SetVideoTitleStart(short titleSet, unsigned long sector);

private:
    CISOBuilder* fBuilder;
    CVideoLayoutManager* fManager;
    Handle fInfo;
    unsigned long fStart;
};
