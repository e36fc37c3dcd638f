// Shows a hidden view for the length of a scope; a view shown already is
// left alone.
#pragma once

#include "src/hiview/views/CHIView.h"

class StHIViewShower {
public:
    explicit StHIViewShower(const CHIView& view);
    ~StHIViewShower();
    StHIViewShower(const StHIViewShower&) = delete;
    StHIViewShower& operator=(const StHIViewShower&) = delete;

private:
    CHIView fView;
};
