// The names of a DVD-Video file set, as length-prefixed strings.
#pragma once

#include "base/MacTypes.h"

// "VTS_nn_p.IFO" with the title set as two digits and the part as one.
void VTSName(unsigned char* out, short titleSet, short part);
// "VTS_nn_p.VOB".
void VOBName(unsigned char* out, short titleSet, short part);
// The name less its last three characters, plus "BUP".
void MakeBackupFileName(const unsigned char* name, unsigned char* out);

// A length-prefixed copy of a short C string.
struct DVDFileName {
    explicit DVDFileName(const char* text);
    const unsigned char* get() const { return bytes; }
    unsigned char bytes[32];
};
