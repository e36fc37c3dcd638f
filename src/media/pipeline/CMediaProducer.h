// The first stage of a chain: it reads a source into its queue pair.
#pragma once

#include "src/media/pipeline/CMediaLeafThread.h"

class CMediaEncoderProgressHandler;

class CMediaProducer : public CMediaLeafThread {
public:
    OSStatus DoWork() override { return Produce(); }
    virtual SInt64 GetMaxPosition() { return 0; }
    virtual void SetProgressHandler(CMediaEncoderProgressHandler* handler) { fProgress = handler; }
    virtual OSStatus Produce() = 0;

protected:
    CMediaEncoderProgressHandler* fProgress = nullptr;
};
