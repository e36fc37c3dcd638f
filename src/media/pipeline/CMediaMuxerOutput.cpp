/*
 * Appends each chunk to the destination pair as multiplexed data and answers 0 whether or not
 * there is one.
 */
#include "src/media/pipeline/CMediaMuxerOutput.h"

#include "src/media/pipeline/CMediaEncoderBufferQueues.h"

long CMediaMuxerOutput::PutData(const void* data, long count) {
    if (fQueues) fQueues->WriteData(data, count, kMediaBufferMultiplexed, false);
    return 0;
}
