/*
 * Pumps frames from a pull socket into a push socket, then flushes without calling the data final,
 * so more may follow.
 */
#include "src/media/pipeline/CDataPullSocket.h"

#include "src/foundation/core/LException.h"

#include <algorithm>
#include <vector>

void CDataPullSocket::PushDataTo(const TRackPtr<CDataPushSocket>& push, SInt32 stepBytes, Progress* progress) {
    if (!push || push->GetFrameSize() != GetFrameSize() || GetFrameSize() <= 0 || stepBytes <= 0)
        LException::Throw(-50);
    const SInt32 frameSize = GetFrameSize();
    // Rounded up, so that even a tiny step moves one frame: 1000 bytes at 300 a frame give 4.
    const SInt32 framesPerStep = (stepBytes - 1) / frameSize + 1;
    std::vector<UInt8> buffer(size_t(framesPerStep) * size_t(frameSize));
    const SInt32 total = GetFrameCount();
    // With an unknown length, reading starts where the source stands and a short read ends it.
    SInt32 position = total == kUnknownLength ? kCurrentPosition : 0;
    for (;;) {
        SInt32 wanted = framesPerStep;
        if (total != kUnknownLength) {
            if (position >= total) break;
            wanted = std::min(framesPerStep, total - position);
        }
        const SInt32 got = Read(buffer.data(), wanted, position);
        if (got > 0) push->Write(buffer.data(), got, position);
        if (progress) progress->Advance(got);
        if (position != kCurrentPosition) position += got;
        if (got < wanted) break;
    }
    push->Flush(false);
}
