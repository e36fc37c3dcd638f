// A stage between two others: decoders, encoders, the resampler, the
// demultiplexer and the multiplexer derive from it and override EncodeSelf.
// After its own work it drains its source to the end of data and closes its
// destination with one end-of-data buffer, so that no neighbour waits for
// data that never comes.
#pragma once

#include "src/media/pipeline/CMediaThread.h"

#include <atomic>

class CMediaEncoderBufferQueues;
class CMediaEncoderProgressHandler;

class CMediaEncoder : public CMediaThread {
public:
    OSStatus DoWork() override;
    virtual void SetProgressHandler(CMediaEncoderProgressHandler* handler) { fProgress = handler; }
    virtual void SetSrcQueues(CMediaEncoderBufferQueues* queues) { fSrc = queues; }
    virtual void SetDstQueues(CMediaEncoderBufferQueues* queues) { fDst = queues; }
    virtual SInt32 GetEncoderType() const { return 0; }
    virtual SInt32 GetEncoderSubType() const { return 0; }
    virtual bool IsEncoding() const { return fEncoding.load(); }
    // Asks the stage to end with the code at its next buffer; does not wait,
    // since a stage may be waiting on its queues for as long as its
    // neighbours take.
    virtual void StopEncoding(SInt32 code) { fStopCode.store(code); }
    virtual OSStatus Encode();
    virtual OSStatus EncodeSelf();

    SInt32 GetStopCode() const { return fStopCode.load(); }

protected:
    // Takes and frees source buffers until the end of data.
    void DrainSource();

    CMediaEncoderBufferQueues* fSrc = nullptr;
    CMediaEncoderBufferQueues* fDst = nullptr;
    CMediaEncoderProgressHandler* fProgress = nullptr;
    std::atomic<SInt32> fStopCode{0};
    std::atomic<bool> fEncoding{true};
    // The source's end of data has been seen.
    bool fDone = false;
};
