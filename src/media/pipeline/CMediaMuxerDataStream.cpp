/*
 * Forwards reads to the queue pair until it answers 1, then reports zero bytes without asking it
 * again.
 */
#include "src/media/pipeline/CMediaMuxerDataStream.h"

#include "src/media/pipeline/CMediaEncoderBufferQueues.h"

long CMediaMuxerDataStream::ReadData(void* buffer, long& count) {
    if (fEnded) {
        count = 0;
        return 0;
    }
    if (fQueues->ReadData(buffer, count) == 1) fEnded = true;
    return 0;
}
