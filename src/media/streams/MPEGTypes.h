// 90 kHz and 27 MHz times, byte counts and offsets of the MPEG code are plain
// signed 64-bit integers (SInt64): they are added, scaled and compared in the
// inner loops of multiplexing, where wrapping is never wanted.
#pragma once

#include "base/MacTypes.h"
