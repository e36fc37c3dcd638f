/*
 * Reads whole frames from a queue pair and keeps the position and the end between calls.
 */
#include "src/media/pipeline/CMediaEncoderBufferQueuesSoundPullSocket.h"

#include "src/foundation/core/LException.h"
#include "src/media/pipeline/CMediaEncoderBufferQueues.h"

SInt32 CMediaEncoderBufferQueuesSoundPullSocket::Read(void* out, SInt32 frames, SInt32 position) {
    if (position != kCurrentPosition && position != fPosition) LException::Throw('asrt');
    if (fEnd || frames <= 0) return 0;
    long bytes = long(frames) * GetFrameSize();
    // Remembered, because another read would wait for a buffer after the last.
    if (fQueues->ReadData(out, bytes) != 0) fEnd = true;
    // 10 bytes at 4 a frame count as 2.
    const SInt32 got = SInt32(bytes / GetFrameSize());
    fPosition += got;
    return got;
}
