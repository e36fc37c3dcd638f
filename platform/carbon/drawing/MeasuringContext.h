// The one Pango context that theme text and text records measure with.
#pragma once

#include <pango/pango.h>

namespace carbon_internal {
// Made on first use: 72 pixels per inch, no hinting, so that a width is the
// same on every machine with the font.
PangoContext* MeasuringContext();
} // namespace carbon_internal
