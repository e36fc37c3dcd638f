/*
 * Passes queued bytes to the data consumer and returns each buffer to the free queue, on a throw
 * too, until the end-of-data buffer is handled.
 */
#include "src/media/pipeline/CMediaConsumerCallback.h"

#include "src/media/pipeline/CMediaConverterDataConsumer.h"
#include "src/media/pipeline/CMediaEncoderBufferQueues.h"

OSStatus CMediaConsumerCallback::Consume() {
    SetThreadName("CMediaConsumerCallback");
    bool ended = false;
    while (!ended) {
        CMediaEncoderBuffer* buffer = fQueues->GetBuffer();
        // Noted before the buffer is given back; bytes in the last one are still delivered.
        ended = buffer->GetBufferType() == kMediaBufferEndOfData;
        try {
            if (buffer->GetBufferSize() > 0 && fConsumer) fConsumer->ConsumeData(buffer->Peek(), buffer->GetBufferSize());
        } catch (...) {
            fQueues->PutFreeBuffer(buffer);
            throw;
        }
        fQueues->PutFreeBuffer(buffer);
    }
    return 0;
}
