// Lends the audio tracks of one disc to another for the length of a write;
// the borrower gives them back and keeps the changed mark it had.
#pragma once

#include "src/disc/CDisc.h"

class StLeaseAudioTracks {
public:
    StLeaseAudioTracks(CDisc* lender, CDisc* borrower) : fBorrower(borrower), fWasChanged(borrower->IsChanged()) {
        fBorrower->LeaseAudioTracks(lender);
        fBorrower->SetChanged(fWasChanged);
    }
    ~StLeaseAudioTracks() {
        fBorrower->RemoveAudioTracks();
        fBorrower->SetChanged(fWasChanged);
    }
    StLeaseAudioTracks(const StLeaseAudioTracks&) = delete;
    StLeaseAudioTracks& operator=(const StLeaseAudioTracks&) = delete;

private:
    CDisc* fBorrower;
    bool fWasChanged;
};
