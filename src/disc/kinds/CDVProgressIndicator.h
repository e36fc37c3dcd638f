// One slice of a parent indicator: an item of a longer job counts its own
// progress against its own total, and the parent sees it as the part of its
// span done, from the slice's base.
#pragma once

#include "src/foundation/messages/CProgressIndicator.h"

class CDVProgressIndicator : public CProgressIndicator {
public:
    CDVProgressIndicator(CProgressIndicator* parent, long total, long base, long progress);

    void CheckCancelCondition() override;
    void Cancel() override;
    void SetString(const TCFString& text) override;
    void SetTotalToDo(long total) override { fTotal = total; }
    void SetProgress(long amount) override;
    // A negative amount counts as none.
    void UpdateProgress(long amount) override;

    // The parent's units this slice covers, and where it starts.
    void SetSpan(long span) { fSpan = span; }
    void SetBase(long base) { fBase = base; }
    long GetSpan() const { return fSpan; }
    long GetBase() const { return fBase; }

private:
    void ShowInParent();

    CProgressIndicator* fParent;
    long fTotal;
    long fSpan = 0;
    long fBase;
    long fProgress;
};
