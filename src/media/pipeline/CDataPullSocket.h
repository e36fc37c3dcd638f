// A producer of frames, read at a position (or the current one).
#pragma once

#include "src/media/pipeline/CDataPushSocket.h"

class CDataPullSocket : public CDataSocket {
public:
    using CDataSocket::CDataSocket;

    // Frames read; fewer than asked only at the end.
    virtual SInt32 Read(void* out, SInt32 frames, SInt32 position) = 0;
    // Total frames, or kUnknownLength.
    virtual SInt32 GetFrameCount() const = 0;
    // Copies every frame into the push socket in steps of about stepBytes;
    // frame sizes must be equal (-50).
    virtual void PushDataTo(const TRackPtr<CDataPushSocket>& push, SInt32 stepBytes, Progress* progress);
};
