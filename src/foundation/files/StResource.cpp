/*
 * Holds one resource handle at a time, releasing it on destruction or before another is fetched.
 */
#include "src/foundation/files/StResource.h"

#include "resources/Resources.h"
#include "src/foundation/core/Fail.h"

StResource::StResource(ResType type, short id, bool throwFail, bool currentFileOnly) {
    GetResource(type, id, throwFail, currentFileOnly);
}

StResource::~StResource() {
    if (mResourceH) ReleaseResource(mResourceH);
}

void StResource::GetResource(ResType type, short id, bool throwFail, bool currentFileOnly) {
    if (mResourceH) ReleaseResource(mResourceH);
    mResourceH = currentFileOnly ? ::Get1Resource(type, id) : ::GetResource(type, id);
    // Checked after the assignment: if this raises, the field holds nil rather than the handle
    // already released above.
    if (throwFail) FailNILRes(mResourceH);
}
