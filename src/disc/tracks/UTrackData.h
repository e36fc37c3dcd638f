// The numeric content codes that documents store, and the content classes
// they stand for.
#pragma once

#include "base/MacTypes.h"

class CTrackData;

class UTrackData {
public:
    // A new, empty content for the code, owned by the caller; -50 for a code
    // that names no content this program can make.
    static CTrackData* CreateTrackData(short code);
    // The code of the content's exact class; -50 for a class without one.
    static short GetTrackDataType(CTrackData* content);
};
