// The forks the hard-disk cache takes, in the order it takes them, so that
// they are read ahead of their turn: the forks of cacheable files that the
// caching's walk chooses, by the same limit and a counter of its own that
// sees the same forks in the same order.
#pragma once

#include "src/builders/iso/CCacheCounter.h"
#include "src/images/sectors/CForkReadPlan.h"

class CISOLayout;

class CISOCacheReadPlan : public CForkReadPlan {
public:
    CISOCacheReadPlan(CISOLayout& layout, long itemLimit, bool withResourceForks)
        : fLayout(layout), fItemLimit(itemLimit), fWithResourceForks(withResourceForks) {}

    bool Next(Fork& out) override;

private:
    int ForksOf(long item);

    CISOLayout& fLayout;
    long fItemLimit;
    bool fWithResourceForks;
    CCacheCounter fCounter;
    long fItem = 0;   // the layout item last looked at
    Fork fPending[2]; // forks of that item still to hand out
    int fPendingCount = 0;
    int fPendingNext = 0;
};
