/*
 * Feeds the multiplexer with one stream's frames and keeps account of the decoder's buffer.
 * Prepare creates a single frame object; queries about the frame then go through CheckNextFrame,
 * which refills it once its bytes are used up, so a mere query can read from the stream. Times and
 * duration of one frame are handed to the Fill of the next. Separately, bytes are booked in with
 * AddToStdBuffer and released with CleanupStdBuffer as time passes, and GetStdBufferNeedsData
 * judges from the balance.
 */
#include "src/media/streams/CMuxerInput.h"

#include "src/media/streams/CMuxerDataStream.h"

#include <algorithm>

CMuxerInput::CMuxerInput(CMuxerDataStream* stream, long streamID, long stdBufferScale, long stdBufferSize,
                         long sectorSize, long paddingSize)
    : fDataStream(stream), fSectorSize(sectorSize), fPaddingSize(paddingSize), fStreamID(streamID),
      fSTDBufferScale(stdBufferScale), fSTDBufferSize(stdBufferSize),
      fSTDBufferBytes(stdBufferSize * (stdBufferScale ? 1024 : 128)), fSTDAvailable(fSTDBufferBytes) {}

CMuxerInput::~CMuxerInput() = default;

CMuxerFrame* CMuxerInput::CreateFrameSelf() { return new CMuxerFrame(fSTDBufferBytes); }

long CMuxerInput::Prepare() {
    fMaxDTS = fMaxPTS = 0;
    // Delay gathered through AddSCRDelay before this call becomes the start time.
    fNextDTS = fNextPTS = fSCRDelay;
    fNeedsStdBuffer = true;
    // Created here and not in the constructor, where the virtual call would reach the base class
    // version.
    fFrame.reset(CreateFrameSelf());
    return CheckNextFrame(true);
}

long CMuxerInput::CheckNextFrame(bool) {
    if (!fFrame) return -39;
    // Once the stream ended, it is not asked again.
    if (fFrame->GetBytesLeft() <= 0 && fLastResult == 0) {
        long result = fFrame->Fill(fDataStream, fNextDTS, fNextPTS, fLastDuration);
        if (result != 0) {
            fLastResult = result;
            return result;
        }
        fFrameCount += 1;
        fLastDuration = fFrame->GetDuration();
        fNextDTS = fFrame->GetDTS() + fFrame->GetDuration();
        // The other pictures of a GOP count their PTS from this value.
        if (fFrame->IsKeyFrame()) fNextPTS = fFrame->GetDTS();
    }
    fMaxDTS = std::max(fMaxDTS, fFrame->GetDTS());
    fMaxPTS = std::max(fMaxPTS, fFrame->GetPTS());
    return fLastResult;
}

void CMuxerInput::AddToStdBuffer(long bytes, SInt64 dts) {
    // A frame sent in several packets makes a single entry: 2000 and 500 bytes with the same DTS
    // add up to 2500.
    if (!fSTDEntries.empty() && fSTDEntries.back().dts == dts)
        fSTDEntries.back().bytes += bytes;
    else
        fSTDEntries.push_back({dts, bytes});
    fSTDAvailable -= bytes;
}

void CMuxerInput::CleanupStdBuffer(SInt64 now) {
    // A frame's bytes leave the buffer together at its decoding time. The loop stops at the first
    // later entry, so entries must be added in DTS order.
    while (!fSTDEntries.empty() && fSTDEntries.front().dts <= now) {
        fSTDAvailable += fSTDEntries.front().bytes;
        fSTDEntries.pop_front();
    }
}

bool CMuxerInput::GetStdBufferNeedsData() {
    // With 2048-byte sectors, 2036 free bytes are enough. Below that, only the rest of a frame
    // with a sequence end code is let in, provided it fits.
    if (fSTDAvailable > fSectorSize - 13) return true;
    CheckNextFrame(false);
    long left = fFrame ? fFrame->GetBytesLeft() : 0;
    return fFrame && fFrame->HasSequenceEnd() && left > 0 && left <= fSTDAvailable;
}

bool CMuxerInput::FrameIsVirgin() { return CheckNextFrame(false), fFrame && fFrame->IsVirgin(); }
bool CMuxerInput::FrameIsKeyFrame() { return CheckNextFrame(false), fFrame && fFrame->IsKeyFrame(); }
long CMuxerInput::GetIPBFrameType() { return CheckNextFrame(false), fFrame ? fFrame->GetIPBFrameType() : 0; }
long CMuxerInput::GetTemporalReference() {
    return CheckNextFrame(false), fFrame ? fFrame->GetTemporalReference() : 0;
}
bool CMuxerInput::FrameHasSceneChange() { return CheckNextFrame(false), fFrame && fFrame->HasSceneChange(); }
bool CMuxerInput::FrameHasSequenceEnd() { return CheckNextFrame(false), fFrame && fFrame->HasSequenceEnd(); }
bool CMuxerInput::FrameNeedsNewSector() { return CheckNextFrame(false), fFrame && fFrame->NeedsNewSector(); }
bool CMuxerInput::FrameNeedsDTS() { return CheckNextFrame(false), fFrame && fFrame->NeedsDTS(); }
bool CMuxerInput::FrameNeedsPTS() { return CheckNextFrame(false), fFrame && fFrame->NeedsPTS(); }
// Turns negative once reading has passed the frame's start offset: with offset 30 and 10 bytes
// read it is 20, with 40 read it is -10.
long CMuxerInput::GetDistanceToFrameStartOffset() {
    return CheckNextFrame(false), fFrame ? fFrame->GetFrameStartOffset() - fFrame->GetBytesRead() : -1;
}
long CMuxerInput::GetFrameSize() { return CheckNextFrame(false), fFrame ? fFrame->GetFrameSize() : 0; }
SInt64 CMuxerInput::GetNextDataDTS() { return CheckNextFrame(false), fFrame ? fFrame->GetDTS() : 0; }
SInt64 CMuxerInput::GetNextDataPTS() { return CheckNextFrame(false), fFrame ? fFrame->GetPTS() : 0; }
SInt64 CMuxerInput::GetCurrentDTS() { return GetNextDataDTS(); }
SInt64 CMuxerInput::GetCurrentPTS() { return GetNextDataPTS(); }
long CMuxerInput::GetCurrentDuration() { return CheckNextFrame(false), fFrame ? fFrame->GetDuration() : 0; }

long CMuxerInput::GetNextData(void* buffer, long& count) {
    long result = CheckNextFrame(false);
    if (!fFrame) {
        count = 0;
        return result;
    }
    // Data stops at the frame's end: asking for 2000 with 500 left gives 500, and the next call
    // loads the following frame.
    count = std::max(0L, std::min(count, fFrame->GetBytesLeft()));
    fFrame->GetData(buffer, count);
    fNeedsStdBuffer = false;
    return result;
}

// The refill comes first, so a used-up frame does not count as the end while another can be
// filled.
bool CMuxerInput::IsFinished() {
    CheckNextFrame(false);
    return !fFrame || fFrame->IsFinished();
}

void CMuxerInput::AdjustTimeStamps(SInt64 delta) {
    fSCRDelay += delta;
    fNextDTS += delta;
    fNextPTS += delta;
    if (fFrame) fFrame->AdjustTimeStamps(delta);
}
