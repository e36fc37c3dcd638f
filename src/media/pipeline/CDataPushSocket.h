// A consumer of frames.
#pragma once

#include "src/media/pipeline/CDataSocket.h"

class CDataPushSocket : public CDataSocket {
public:
    using CDataSocket::CDataSocket;

    virtual void Write(const void* data, SInt32 frames, SInt32 position) = 0;
    // Hands on what is held back; final when no more frames follow.
    virtual void Flush(bool /*final*/) {}
};
