// A read-ahead plan that names the forks of a list, in its order.
#pragma once

#include "src/images/sectors/CForkReadPlan.h"

#include <utility>
#include <vector>

class ListPlan : public CForkReadPlan {
public:
    explicit ListPlan(std::vector<Fork> forks) : fForks(std::move(forks)) {}
    bool Next(Fork& out) override {
        if (fNext == fForks.size()) return false;
        out = fForks[fNext++];
        return true;
    }

private:
    std::vector<Fork> fForks;
    size_t fNext = 0;
};
