// The registry of one pass: its controller (borrowed) and the queue pairs
// made for its stages (owned). Deleting it ends the pass's threads before the
// queues they use go away.
#pragma once

#include "base/MacTypes.h"
#include "src/media/pipeline/MediaEncoderBufferType.h"

class CMediaEncoderBufferQueues;
class LXThreadController;
class TFSSpec;

class CMediaConverterSupervisor {
public:
    static constexpr SInt32 kMaxQueues = 31;

    explicit CMediaConverterSupervisor(LXThreadController* controller) : fController(controller) {}
    virtual ~CMediaConverterSupervisor();
    CMediaConverterSupervisor(const CMediaConverterSupervisor&) = delete;
    CMediaConverterSupervisor& operator=(const CMediaConverterSupervisor&) = delete;

    virtual CMediaEncoderBufferQueues* MakeNewQueue(SInt32 capacity, SInt32 count, MediaEncoderBufferType type,
                                                    const TFSSpec* teeSpec = nullptr, SInt32 teeOffset = 0);
    virtual void DumpStatus();
    // A queue pair beyond the last slot is not registered: its maker keeps it.
    virtual void AddQueue(CMediaEncoderBufferQueues* queues);

    LXThreadController* GetController() const { return fController; }
    SInt32 GetQueueCount() const { return fCount; }

private:
    LXThreadController* fController;
    CMediaEncoderBufferQueues* fQueues[kMaxQueues] = {};
    SInt32 fCount = 0;
};
