#include "src/media/pipeline/CMediaEncoderBufferQueues.h"

#include "base/MacErrors.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/CBigFile.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/foundation/threads/LXThread.h"

#include <algorithm>

CMediaEncoderBufferQueues::CMediaEncoderBufferQueues(SInt32 capacity, SInt32 count, MediaEncoderBufferType type,
                                                     const TFSSpec* teeSpec, SInt32 teeOffset)
    : fType(type), fCapacity(capacity), fTeeOffset(teeOffset) {
    fBuffers.reserve(size_t(std::max(count, SInt32(0))));
    for (SInt32 i = 0; i < count; ++i) {
        fBuffers.push_back(std::make_unique<CMediaEncoderBuffer>(type, capacity));
        fFree.NextPut(fBuffers.back().get());
    }
    if (teeSpec) fTee = std::make_unique<CBigFile>(*teeSpec, false);
}

// The buffers belong to the list, not to the queues that may still hold them.
CMediaEncoderBufferQueues::~CMediaEncoderBufferQueues() {
    if (fTee && fTee->IsOpen()) {
        try {
            fTee->Close();
        } catch (...) {
        }
    }
}

// The main thread never blocks on a queue: requests that the workers queue
// for it must go on running while it waits.
CMediaEncoderBuffer* CMediaEncoderBufferQueues::PopBuffer(LXSharedQueue& queue) {
    if (LXLink* link = queue.Next(LXTimeStamp::sNever)) return static_cast<CMediaEncoderBuffer*>(link);
    if (!LXThreadInMainThread()) {
        // A worker waits in slices, so that a pass that is being ended
        // (Abort) frees it even when it let a kill pass by.
        for (;;) {
            LXTimeStamp deadline(LXTimeStamp::CurrentTime().Nanos() + kAbortCheckNanos);
            if (LXLink* link = queue.Next(deadline)) return static_cast<CMediaEncoderBuffer*>(link);
            if (fAborted.load()) LException::Throw(userCanceledErr);
        }
    }
    for (;;) {
        LXThreadYield();
        LXTimeStamp deadline(LXTimeStamp::CurrentTime().Nanos() + 1000000);
        if (LXLink* link = queue.Next(deadline)) return static_cast<CMediaEncoderBuffer*>(link);
    }
}

CMediaEncoderBuffer* CMediaEncoderBufferQueues::GetBuffer() {
    return PopBuffer(fFull);
}

CMediaEncoderBuffer* CMediaEncoderBufferQueues::GetFreeBuffer() {
    return PopBuffer(fFree);
}

void CMediaEncoderBufferQueues::PutBuffer(CMediaEncoderBuffer* buffer) {
    fFull.NextPut(buffer);
}

void CMediaEncoderBufferQueues::PutFreeBuffer(CMediaEncoderBuffer* buffer) {
    fFree.NextPut(buffer);
}

long CMediaEncoderBufferQueues::ReadData(void* dst, long& n) {
    long wanted = n;
    long result = 0;
    auto* out = static_cast<unsigned char*>(dst);
    n = 0;
    while (wanted > 0) {
        if (!fReadBuffer) fReadBuffer = GetBuffer();
        if (fReadBuffer->GetBufferType() == kMediaBufferEndOfData) {
            wanted = 0;
            result = 1;
            fReadBuffer->Clear();
        } else {
            SInt32 count = fReadBuffer->Read(out, SInt32(std::min<long>(wanted, fReadBuffer->GetBufferSize())));
            if (out) out += count;
            n += count;
            wanted -= count;
        }
        if (fReadBuffer->GetBufferSize() == 0) {
            PutFreeBuffer(fReadBuffer);
            fReadBuffer = nullptr;
        }
    }
    return result;
}

void CMediaEncoderBufferQueues::WriteData(const void* src, long n, MediaEncoderBufferType type, bool flush) {
    if (fTee) Tee(src, n);
    if (!fDummy) {
        const auto* in = static_cast<const unsigned char*>(src);
        while (n > 0) {
            if (!fWriteBuffer || fWriteBuffer->GetBufferSize() >= fWriteBuffer->GetBufferMax()) {
                if (fWriteBuffer) PutBuffer(fWriteBuffer);
                fWriteBuffer = GetFreeBuffer();
                fWriteBuffer->SetBufferType(type);
                fWriteBuffer->Clear();
            }
            SInt32 count = fWriteBuffer->Write(in, SInt32(std::min<long>(n, 0x7FFFFFFF)));
            in += count;
            n -= count;
        }
    }
    if (flush) FlushWriteBuffer();
}

void CMediaEncoderBufferQueues::FlushWriteBuffer() {
    if (!fWriteBuffer) return;
    PutBuffer(fWriteBuffer);
    fWriteBuffer = nullptr;
}

void CMediaEncoderBufferQueues::WriteEOD() {
    CMediaEncoderBuffer* buffer = GetFreeBuffer();
    buffer->SetBufferType(kMediaBufferEndOfData);
    buffer->Clear();
    PutBuffer(buffer);
}

// A tee that cannot be opened stays closed, and the stream goes on without it.
bool CMediaEncoderBufferQueues::OpenTee() {
    if (fTee->IsOpen()) return true;
    try {
        if (!fTee->ExistsOnDisk()) fTee->CreateNew(0, 0);
        fTee->Open(fsRdWrPerm);
        fTee->SetLength(fTeeOffset);
        fTee->SetMark(fTeeOffset);
    } catch (const LException&) {
        try {
            if (fTee->IsOpen()) fTee->Close();
        } catch (...) {
        }
        // A kill that arrived while the file was opened ends the stage: it
        // comes only once.
        if (LXThread* self = LXThread::GetCurrentThread(); self && !self->IsMainThread() && self->GetError() != 0)
            throw;
        return false;
    }
    return true;
}

// A full disk ends the pass with its code: the converted-items folder offers
// no way yet to let the user make room and try again.
void CMediaEncoderBufferQueues::Tee(const void* src, long n) {
    if (n <= 0 || !OpenTee()) return;
    fTee->WriteSome(const_cast<void*>(src), n);
}
