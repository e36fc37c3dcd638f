// The CD-ROM error detection code (ECMA-130): a 32-bit cyclic code over the
// generator (x^16 + x^15 + x^2 + 1)(x^16 + x^2 + x + 1), least significant
// bit first, starting from 0 with no final inversion.
#pragma once

#include "base/MacTypes.h"

// The code of length bytes at data.
UInt32 ComputeEDC(const unsigned char* data, unsigned long length);
// Stores the code of length bytes at data in the 4 bytes after them, least
// significant byte first; running it again over data and code gives 0.
void GenEDC(unsigned char* data, unsigned long length);
