// Told by a stage how far its work has come.
#pragma once

#include "base/MacTypes.h"

class CMediaEncoderProgressHandler {
public:
    virtual OSStatus Initialize() { return 0; }
    virtual OSStatus Finalize() { return 0; }
    virtual void EncodingStarted() {}
    virtual void EncodingFinished() {}
    virtual OSStatus ProgressChanged(SInt64 done, SInt64 total) = 0;

protected:
    ~CMediaEncoderProgressHandler() = default;
};
