// The join between two neighbouring stages: a fixed set of buffers made once
// and circulating between a free and a full queue. One stage writes, one
// reads. A tee file, when given, receives a copy of everything written; a
// dummy pair passes nothing on and only feeds its tee.
#pragma once

#include "src/foundation/threads/LXSharedQueue.h"
#include "src/media/pipeline/CMediaEncoderBuffer.h"

#include <atomic>
#include <memory>
#include <vector>

class CBigFile;
class TFSSpec;

class CMediaEncoderBufferQueues {
public:
    // Makes count zeroed buffers of capacity bytes and the given type, all
    // free; with a tee spec a file object on it (opened at the first write,
    // cut to teeOffset).
    CMediaEncoderBufferQueues(SInt32 capacity, SInt32 count, MediaEncoderBufferType type,
                              const TFSSpec* teeSpec = nullptr, SInt32 teeOffset = 0);
    virtual ~CMediaEncoderBufferQueues();
    CMediaEncoderBufferQueues(const CMediaEncoderBufferQueues&) = delete;
    CMediaEncoderBufferQueues& operator=(const CMediaEncoderBufferQueues&) = delete;

    virtual void SetIsDummyQueue(bool dummy) { fDummy = dummy; }
    virtual MediaEncoderBufferType GetQueueBufferType() const { return fType; }
    virtual SInt32 GetQueueBufferSize() const { return fCapacity; }
    virtual bool IsEmpty() const { return fFull.IsEmpty(); }
    virtual bool IsFull() const { return fFree.IsEmpty(); }
    // The next full or free buffer, waiting as long as it takes (the main
    // thread waits in slices and keeps yielding).
    virtual CMediaEncoderBuffer* GetBuffer();
    virtual CMediaEncoderBuffer* GetFreeBuffer();
    virtual void PutBuffer(CMediaEncoderBuffer* buffer);
    virtual void PutFreeBuffer(CMediaEncoderBuffer* buffer);
    // Exactly n bytes unless the end of data comes first; n becomes the count
    // delivered. Answers 1 when the end of data was met, else 0.
    virtual long ReadData(void* dst, long& n);
    virtual void WriteData(const void* src, long n, MediaEncoderBufferType type, bool flush);
    virtual void FlushWriteBuffer();
    virtual void WriteEOD();
    virtual void DumpStatus() {}
    virtual SInt32 GetBytesLeftInReadBuffer() const { return fReadBuffer ? fReadBuffer->GetBytesLeft() : 0; }

    // Ends every wait on the pair, now and later, with userCanceledErr: the
    // pass is being ended.
    virtual void Abort() { fAborted.store(true); }

    // Whether queue pairs describe themselves; switched off.
    static bool DoDumpQueues() { return false; }

private:
    static constexpr SInt64 kAbortCheckNanos = 50000000;

    CMediaEncoderBuffer* PopBuffer(LXSharedQueue& queue);
    void Tee(const void* src, long n);
    bool OpenTee();

    bool fDummy = false;
    std::atomic<bool> fAborted{false};
    MediaEncoderBufferType fType;
    SInt32 fCapacity;
    std::vector<std::unique_ptr<CMediaEncoderBuffer>> fBuffers;
    LXSharedQueue fFull;
    LXSharedQueue fFree;
    CMediaEncoderBuffer* fReadBuffer = nullptr;
    CMediaEncoderBuffer* fWriteBuffer = nullptr;
    std::unique_ptr<CBigFile> fTee;
    SInt32 fTeeOffset;
};
