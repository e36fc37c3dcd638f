// A stage at one end of the pass: it serves exactly one queue pair.
#pragma once

#include "src/media/pipeline/CMediaThread.h"

class CMediaEncoderBufferQueues;

class CMediaLeafThread : public CMediaThread {
public:
    virtual void SetQueues(CMediaEncoderBufferQueues* queues) { fQueues = queues; }

protected:
    CMediaEncoderBufferQueues* fQueues = nullptr;
};
