/*
 * Hands out a zeroed handle to fill and then commits it; the added flag from the first call tells
 * the second whether to add or mark changed.
 */
#include "src/images/formats/ImageResourceWriting.h"

#include "base/MacMemory.h"
#include "resources/Resources.h"
#include "src/foundation/core/Fail.h"

#include <cstring>

Handle ResourceOfSize(ResType type, short id, long size, bool& added) {
    Handle h = Get1Resource(type, id);
    added = !h;
    if (added) {
        h = NewHandleClear(size);
        FailNIL(h);
    } else {
        SetHandleSize(h, size);
        FailMemError();
        // Resizing keeps the old contents, which would otherwise show through.
        std::memset(*h, 0, size_t(size));
    }
    return h;
}

void StoreResource(Handle h, ResType type, short id, bool added) {
    if (added) {
        const unsigned char noName[1] = {0};
        AddResource(h, type, id, noName);
    } else {
        ChangedResource(h);
    }
    FailResError();
}
