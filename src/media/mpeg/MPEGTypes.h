// The time and size type of the MPEG code: 90 kHz and 27 MHz times, byte
// counts and file offsets all need 64 bits.
#pragma once

#include "base/MacTypes.h"

using Int64 = SInt64;
