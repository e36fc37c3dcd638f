/*
 * Cuts audio frames out of the stream and gives them times. Fill reads a little, gets the sizes
 * from the header, and lets TakeFrame complete the frame or return the surplus before SetTimes
 * stamps it. The fraction of a tick left by rounding survives Reset, so it adds up across frames.
 */
#include "src/media/streams/CMuxerFrameMPEG1Audio.h"

#include "src/foundation/core/LException.h"
#include "src/media/streams/CMPEGTool.h"
#include "src/media/streams/CMuxerDataStream.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr SInt32 kUnreadableAudioHeader = -18775;
}

void CMuxerFrameMPEG1Audio::TakeFrame(CMuxerDataStream* stream, long held, long skip, long frameBytes) {
    if (skip > 0) {
        std::memmove(Data(), Data() + skip, static_cast<size_t>(held - skip));
        held -= skip;
    }
    // With 16 bytes held and a frame of 576, 560 more are read; if the stream ends early, the
    // frame is just shorter.
    frameBytes = std::min(frameBytes, Capacity());
    if (held < frameBytes) {
        long count = frameBytes - held;
        stream->GetData(Data() + held, count);
        held += std::max(0L, count);
    } else if (held > frameBytes) {
        stream->UngetData(Data() + frameBytes, held - frameBytes);
        held = frameBytes;
    }
    fFrameSize = held;
}

void CMuxerFrameMPEG1Audio::SetTimes(SInt64 nextDTS, double exact, long rounded) {
    fDuration = rounded;
    // An exact 1000.25 rounded to 1000 leaves 0.25 per frame, so the fourth frame starts one tick
    // later.
    fFraction += exact - rounded;
    SInt64 carry = 0;
    if (fFraction >= 1) {
        carry = static_cast<SInt64>(fFraction);
        fFraction -= static_cast<double>(carry);
    }
    fDTS = nextDTS + carry;
    fPTS = fDTS + fDuration;
    fNeedsPTS = true;
}

long CMuxerFrameMPEG1Audio::Fill(CMuxerDataStream* stream, SInt64 nextDTS, SInt64, long) {
    Reset();
    long held = 16;
    stream->GetData(Data(), held);
    if (held < 9) return -39;
    // The mask ignores the ID and protection bits, so FF FD passes as Layer II. Without such a
    // start the buffer is filled, to give the header search more bytes to look through.
    if ((((Data()[0] << 8) | Data()[1]) & 0xFFF6) != 0xFFF4) {
        long count = Capacity() - held;
        stream->GetData(Data() + held, count);
        held += std::max(0L, count);
    }
    BitIO io(Data(), static_cast<unsigned long>(held));
    MPEGTool_AudioFrameInfo info;
    double exact = CMPEGTool::GetAudioInfo(&io, &info);
    if (info.frameDuration == 0) LException::Throw(kUnreadableAudioHeader);
    TakeFrame(stream, held, info.skippedBytes, info.frameLength);
    SetTimes(nextDTS, exact, info.frameDuration);
    return 0;
}
