/*
 * Gives video encoders their input either as a copied frame or as the source's own buffer. Both
 * ways set fDone at the end of the data.
 */
#include "src/media/conversion/CVideoMediaEncoder.h"

#include "src/media/pipeline/CMediaEncoderBufferQueues.h"

bool CVideoMediaEncoder::ReadFrame(void* data) {
    if (fDone) return false;
    long n = GetFrameSize();
    // A complete last frame still counts as read, even when the source ends with it; a partial one
    // answers false.
    if (fSrc->ReadData(data, n) != 0) fDone = true;
    return n == GetFrameSize();
}

CMediaEncoderBuffer* CVideoMediaEncoder::GetNextFrameBuffer() {
    if (fDone) return nullptr;
    CMediaEncoderBuffer* buffer = fSrc->GetBuffer();
    if (buffer->GetBufferType() == kMediaBufferEndOfData) {
        fDone = true;
        fSrc->PutFreeBuffer(buffer);
        return nullptr;
    }
    // The caller now holds the buffer and has to return it to fSrc.
    return buffer;
}
