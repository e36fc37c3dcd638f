// One movie's share of the progress of a whole write: the converter counts
// in its own units from zero, the write's indicator in the encoder's, where a
// movie takes a fixed span. Cancel checks go through to the write's
// indicator, so a cancel of the write ends the conversion.
#pragma once

#include "src/foundation/messages/CProgressIndicator.h"

class CMovieProgress : public CProgressIndicator {
public:
    CMovieProgress(CProgressIndicator* outer, long base, long span) : fOuter(outer), fBase(base), fSpan(span) {}
    void SetTotalToDo(long total) override { fTotal = total > 0 ? total : 1; }
    void SetProgress(long amount) override;
    void UpdateProgress(long amount) override { SetProgress(fDone + amount); }
    void CheckCancelCondition() override;

private:
    CProgressIndicator* fOuter;
    long fBase, fSpan, fTotal = 1, fDone = 0;
};
