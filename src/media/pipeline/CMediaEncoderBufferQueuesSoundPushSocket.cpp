/*
 * Turns frame writes into byte appends on the queue pair, all tagged with the socket's one buffer
 * type; a flush pushes on what the pair still buffers.
 */
#include "src/media/pipeline/CMediaEncoderBufferQueuesSoundPushSocket.h"

#include "src/foundation/core/LException.h"
#include "src/media/pipeline/CMediaEncoderBufferQueues.h"

void CMediaEncoderBufferQueuesSoundPushSocket::Write(const void* data, SInt32 frames, SInt32 position) {
    if (position != kCurrentPosition) LException::Throw('asrt');
    // Frames become bytes here: 100 frames of 4 bytes append 400.
    if (frames > 0) fQueues->WriteData(data, long(frames) * GetFrameSize(), fType, false);
}

// What the queue pair holds back reaches the next stage.
void CMediaEncoderBufferQueuesSoundPushSocket::Flush(bool) {
    fQueues->FlushWriteBuffer();
}
