// The two forks a file has: the data fork (the empty name) and the resource
// fork ("RESOURCE_FORK").
#pragma once

#include "base/MacTypes.h"

struct HFSUniStr255;

class FSForkNames {
public:
    enum Fork { kData, kResource, kUnknown };

    static Fork Which(UniCharCount length, const UniChar* name);
    static void Data(HFSUniStr255& name);
    static void Resource(HFSUniStr255& name);
};
