#include "src/media/pipeline/CMediaConverterSupervisor.h"

#include "src/foundation/threads/LXThreadController.h"
#include "src/media/pipeline/CMediaEncoderBufferQueues.h"

// The controller goes first: the threads it kills still use the queues. The
// queues are aborted before, so that no stage waits on them any longer.
CMediaConverterSupervisor::~CMediaConverterSupervisor() {
    for (SInt32 i = 0; i < fCount; ++i)
        fQueues[i]->Abort();
    if (fController) {
        try {
            fController->DeleteSelf();
        } catch (...) {
        }
    }
    for (SInt32 i = 0; i < fCount; ++i)
        delete fQueues[i];
}

CMediaEncoderBufferQueues* CMediaConverterSupervisor::MakeNewQueue(SInt32 capacity, SInt32 count,
                                                                   MediaEncoderBufferType type,
                                                                   const TFSSpec* teeSpec, SInt32 teeOffset) {
    auto* queues = new CMediaEncoderBufferQueues(capacity, count, type, teeSpec, teeOffset);
    AddQueue(queues);
    return queues;
}

void CMediaConverterSupervisor::DumpStatus() {
    if (!CMediaEncoderBufferQueues::DoDumpQueues()) return;
    for (SInt32 i = 0; i < fCount; ++i)
        fQueues[i]->DumpStatus();
}

void CMediaConverterSupervisor::AddQueue(CMediaEncoderBufferQueues* queues) {
    if (fCount < kMaxQueues) fQueues[fCount++] = queues;
}
