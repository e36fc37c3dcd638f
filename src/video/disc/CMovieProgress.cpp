/*
 * Scales the converter's count into the movie's span: 1000 of 4000 units with base 300 and span
 * 100 reports 325.
 */
#include "src/video/disc/CMovieProgress.h"

#include <algorithm>

void CMovieProgress::SetProgress(long amount) {
    fDone = std::clamp(amount, 0L, fTotal);
    if (fOuter) fOuter->SetProgress(fBase + long(static_cast<long long>(fDone) * fSpan / fTotal));
}

void CMovieProgress::CheckCancelCondition() {
    if (fOuter) fOuter->CheckCancelCondition();
}
