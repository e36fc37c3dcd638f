// A mutex with the first error of a job: threads report into it, and the
// first error recorded stays unless a caller names the one it replaces.
#pragma once

#include "base/MacTypes.h"
#include "src/foundation/threads/LXMutex.h"

class LXErrorMutex {
public:
    // Sets the error when none is set or the current one equals expected;
    // answers the error in force afterwards.
    SInt32 DoSetError(SInt32 error, SInt32 expected = 0);
    SInt32 GetError();

private:
    LXMutex fMutex;
    SInt32 fError = 0;
};
