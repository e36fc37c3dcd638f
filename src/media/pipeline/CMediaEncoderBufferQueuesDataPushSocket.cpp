/*
 * Turns frames into bytes for a queue pair, which may hold a partly filled buffer until Flush.
 */
#include "src/media/pipeline/CMediaEncoderBufferQueuesDataPushSocket.h"

#include "src/foundation/core/LException.h"
#include "src/media/pipeline/CMediaEncoderBufferQueues.h"

void CMediaEncoderBufferQueuesDataPushSocket::Write(const void* data, SInt32 frames, SInt32 position) {
    if (position != kCurrentPosition) LException::Throw('asrt');
    // Not flushed, so that small writes of one type share a buffer.
    if (frames > 0) fQueues->WriteData(data, long(frames) * GetFrameSize(), fType, false);
}

// What the queue pair holds back reaches the next stage.
void CMediaEncoderBufferQueuesDataPushSocket::Flush(bool) {
    fQueues->FlushWriteBuffer();
}
