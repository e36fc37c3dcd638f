// Hides a visible view for the length of a scope; a view hidden already is
// left alone.
#pragma once

#include "src/hiview/views/CHIView.h"

class StHIViewHider {
public:
    explicit StHIViewHider(const CHIView& view);
    ~StHIViewHider();
    StHIViewHider(const StHIViewHider&) = delete;
    StHIViewHider& operator=(const StHIViewHider&) = delete;

private:
    CHIView fView;
};
