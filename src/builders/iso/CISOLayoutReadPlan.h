// The forks a build copies from files, in the order of a layout: what the
// sectorizer's read-ahead opens before their turn.
#pragma once

#include "src/images/sectors/CForkReadPlan.h"

class CISOLayout;

class CISOLayoutReadPlan : public CForkReadPlan {
public:
    // flags: those the files are written with.
    CISOLayoutReadPlan(CISOLayout& layout, short flags) : fLayout(layout), fFlags(flags) {}

    bool Next(Fork& out) override;

private:
    CISOLayout& fLayout;
    short fFlags;
    long fItem = 0;    // the layout item last looked at
    Fork fPending[2];  // forks of that item still to hand out
    int fPendingCount = 0;
    int fPendingNext = 0;
};
