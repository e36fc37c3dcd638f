/*
 * Groups the reading of several files into one timed stretch at free level, opened by BeginFile
 * and closed by Report.
 */
#include "src/builders/CCachingSlices.h"

#include "src/foundation/messages/CProgressIndicator.h"

CCachingSlices::CCachingSlices(CProgressIndicator* progress) : fProgress(progress) {}

void CCachingSlices::BeginFile() {
    if (fFreeLevel) return;
    fFreeLevel.emplace();
    fSliceEnd = LXTimeStamp::FromNowMilliseconds(kSliceMilliseconds);
}

void CCachingSlices::EndFile(long forks) {
    fUnreported += forks;
    if (fFreeLevel && fSliceEnd.HasPassed()) Report();
}

void CCachingSlices::Finish() { Report(); }

// Back at task level first: the indicator belongs to the main thread's turn.
void CCachingSlices::Report() {
    fFreeLevel.reset();
    if (!fProgress || fUnreported == 0) return;
    long forks = fUnreported;
    // Cleared before the indicator is called, since a cancel throws from there and the same forks
    // must not be counted again.
    fUnreported = 0;
    fProgress->UpdateProgress(forks);
    fProgress->CheckCancelCondition();
}
