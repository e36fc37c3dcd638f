/*
 * Reads one AC-3 frame by first taking a few header bytes, from which length, duration and byte
 * order are worked out, then completing the frame to that length.
 */
#include "src/media/streams/CMuxerFrameAC3Audio.h"

#include "src/foundation/core/LException.h"
#include "src/media/streams/CMPEGTool.h"
#include "src/media/streams/CMuxerDataStream.h"

#include <utility>

namespace {
constexpr SInt32 kUnreadableAudioHeader = -18775;
}

long CMuxerFrameAC3Audio::Fill(CMuxerDataStream* stream, SInt64 nextDTS, SInt64, long) {
    Reset();
    long held = 16;
    stream->GetData(Data(), held);
    if (held < 9) return -39;
    BitIO io(Data(), static_cast<unsigned long>(held));
    MPEGTool_AC3AudioFrameInfo info;
    CMPEGTool::GetAC3AudioInfo(&io, &info);
    if (info.frameDuration == 0) LException::Throw(kUnreadableAudioHeader);
    TakeFrame(stream, held, 0, info.frameBytes);
    // Swapping waits until TakeFrame has returned any surplus, so those bytes go back to the
    // stream in their original order. A frame starting 77 0B then starts 0B 77.
    if (info.byteSwapped)
        for (long i = 0; i + 1 < fFrameSize; i += 2) std::swap(Data()[i], Data()[i + 1]);
    SetTimes(nextDTS, info.exactDuration, info.frameDuration);
    return 0;
}
