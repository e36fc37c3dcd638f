// The standard views by class id: each is made through its own creation
// call, which registers its class on first use and gives the view its kind,
// so a description can name a standard view before any code made one.
#pragma once

#include "carbon/hiview/HIView.h"

#include <string>

namespace carbon_internal {

class NibStandardViews {
public:
    // Whether classID names a standard view.
    static bool Knows(const std::string& classID);
    // A new view of the standard class, in no superview, visible; its
    // creation reference is the caller's.
    static OSStatus Make(const std::string& classID, HIViewRef* outView);
};

}  // namespace carbon_internal
