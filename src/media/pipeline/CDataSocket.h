// The base of the reference-counted sockets through which media conversion
// moves frames: a producer offers a pull socket, a consumer a push socket.
// Positions and counts are in frames; kCurrentPosition stands for where the
// socket stands now, and as a frame count for an unknown length.
#pragma once

#include "base/MacTypes.h"
#include "src/foundation/core/CRack.h"

#include <climits>

class CDataSocket : public CRack {
public:
    static constexpr SInt32 kCurrentPosition = INT32_MIN;
    static constexpr SInt32 kUnknownLength = INT32_MIN;

    // Told the frames of each step of a pump.
    class Progress {
    public:
        virtual ~Progress() = default;
        virtual void Advance(SInt32 frames) = 0;
    };

    explicit CDataSocket(SInt32 frameSize = 1) : fFrameSize(frameSize) {}

    SInt32 GetFrameSize() const { return fFrameSize; }

protected:
    void SetFrameSize(SInt32 frameSize) { fFrameSize = frameSize; }

private:
    SInt32 fFrameSize;
};
