/*
 * DoWork runs Encode between the two progress calls; Encode runs EncodeSelf, then drains the rest
 * of the source and closes the destination. fDone carries the end of data from one step to the
 * next, so that no buffer is awaited after it.
 */
#include "src/media/pipeline/CMediaEncoder.h"

#include "src/media/pipeline/CMediaEncoderBufferQueues.h"
#include "src/media/pipeline/CMediaEncoderProgressHandler.h"

namespace {

// The flag falls when the work ends, however it ends.
struct StEncoding {
    std::atomic<bool>& flag;
    ~StEncoding() { flag.store(false); }
};

} // namespace

OSStatus CMediaEncoder::DoWork() {
    StEncoding encoding{fEncoding};
    if (fProgress) fProgress->EncodingStarted();
    OSStatus result = Encode();
    if (fProgress) fProgress->EncodingFinished();
    return result;
}

OSStatus CMediaEncoder::Encode() {
    OSStatus result = UpdateCallbackError(EncodeSelf());
    if (result != 0) return result;
    // An override of EncodeSelf may succeed before the end of data.
    if (!fDone) DrainSource();
    if (fDst) {
        // The partly filled buffer goes first, or its bytes would follow the end of data.
        fDst->FlushWriteBuffer();
        fDst->WriteEOD();
    }
    return 0;
}

OSStatus CMediaEncoder::EncodeSelf() {
    SetThreadName("CMediaEncoder");
    OSStatus result = fProgress ? fProgress->ProgressChanged(0, 0) : 0;
    DrainSource();
    // The handler's error wins over the stop code.
    return result != 0 ? result : GetStopCode();
}

void CMediaEncoder::DrainSource() {
    if (!fSrc) {
        fDone = true;
        return;
    }
    while (!fDone) {
        CMediaEncoderBuffer* buffer = fSrc->GetBuffer();
        fDone = buffer->GetBufferType() == kMediaBufferEndOfData;
        fSrc->PutFreeBuffer(buffer);
    }
}
