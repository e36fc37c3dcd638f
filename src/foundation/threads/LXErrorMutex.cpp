/*
 * Guards one error code with a mutex, so DoSetError's test and write cannot interleave with
 * another thread's.
 */
#include "src/foundation/threads/LXErrorMutex.h"

#include "src/foundation/threads/StXMutex.h"

SInt32 LXErrorMutex::DoSetError(SInt32 error, SInt32 expected) {
    StXMutex hold(fMutex);
    if (fError == 0 || fError == expected) fError = error;
    return fError;
}

SInt32 LXErrorMutex::GetError() {
    StXMutex hold(fMutex);
    return fError;
}
