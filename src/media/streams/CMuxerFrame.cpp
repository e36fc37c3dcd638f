/*
 * Holds one frame's bytes and read position for the multiplexer; the base class's own Fill yields
 * no frame, so derived classes override it and begin with Reset.
 */
#include "src/media/streams/CMuxerFrame.h"

#include <algorithm>
#include <cstring>

CMuxerFrame::CMuxerFrame(long capacity) : fData(static_cast<size_t>(capacity > 0 ? capacity : 1)) { Reset(); }

void CMuxerFrame::Reset() {
    fDTS = fPTS = 0;
    fDuration = 0;
    fNeedsDTS = fNeedsPTS = fNeedsNewSector = false;
    fFrameSize = fBytesRead = 0;
    fPictureType = 0;
    fKeyFrame = fSceneChange = fSequenceEnd = false;
    fVirgin = true;
    fFrameStartOffset = 0;
    fTemporalReference = 0;
}

long CMuxerFrame::Fill(CMuxerDataStream*, SInt64, SInt64, long) {
    Reset();
    return -39;
}

long CMuxerFrame::GetData(void* destination, long n) {
    // The result is 0 even when fewer than n bytes were left, so the caller must limit n itself to
    // know how much was copied.
    long count = std::min(n, GetBytesLeft());
    if (count > 0) std::memcpy(destination, fData.data() + fBytesRead, static_cast<size_t>(count));
    if (count > 0) fBytesRead += count;
    fVirgin = false;
    return 0;
}
