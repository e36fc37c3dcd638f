// A view's control id: a four-character signature and a signed number.
#pragma once

#include "carbon/hiview/HIView.h"

struct THIViewID : ControlID {
    constexpr THIViewID() : ControlID{0, 0} {}
    constexpr THIViewID(OSType signature, SInt32 number) : ControlID{signature, number} {}
    constexpr THIViewID(const ControlID& id) : ControlID(id) {}

    friend constexpr bool operator==(const THIViewID& a, const THIViewID& b) {
        return a.signature == b.signature && a.id == b.id;
    }
};
