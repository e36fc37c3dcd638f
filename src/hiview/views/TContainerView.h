// The plain registered view that holds subviews.
#pragma once

#include "src/hiview/views/TViewPlus.h"

// Gives TViewPlus a class ID, a kind and the embedding behavior, and adds no methods beyond the
// inherited constructors.
class TContainerView : public TViewPlus {
public:
    static constexpr const char* kClassID = "com.melvo.tcl.TContainerView";
    static constexpr OSType kKindSignature = 'Melv';
    static constexpr OSType kKindCode = 'C0NT';
    static constexpr UInt32 kAdditionalBehaviors = kControlSupportsEmbedding;

    using TViewPlus::TViewPlus;
};
