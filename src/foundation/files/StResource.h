// A resource held for the length of a scope and released at its end.
#pragma once

#include "base/MacTypes.h"

class StResource {
public:
    StResource() = default;
    // throwFail: a missing resource raises; currentFileOnly: only the current
    // resource file is searched.
    StResource(ResType type, short id, bool throwFail = true, bool currentFileOnly = false);
    ~StResource();
    StResource(const StResource&) = delete;
    StResource& operator=(const StResource&) = delete;

    // Releases the resource held and gets another.
    void GetResource(ResType type, short id, bool throwFail = true, bool currentFileOnly = false);
    Handle Get() const { return mResourceH; }
    operator Handle() const { return mResourceH; }

protected:
    Handle mResourceH = nullptr;
};
