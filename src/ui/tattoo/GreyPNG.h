// An 8-bit grey picture as the bytes of a PNG file: what a picture handle
// holds on this platform, so that a preview drawn here shows in any picture
// view.
#pragma once

#include "base/MacTypes.h"

#include <vector>

// Rows of width bytes from the top, 0 black and 255 white.
std::vector<UInt8> EncodeGreyPNG(const UInt8* pixels, long width, long height);
