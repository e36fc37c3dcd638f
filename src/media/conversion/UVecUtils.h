// Whether the processor has a vector unit that the encoder library and the
// picture conversion may use. This platform poses as one without it.
#pragma once

#include "base/MacTypes.h"

class UVecUtils {
public:
    static UInt8 sAltivecAvailable;
    static bool GetAltivecAvailable();
};
