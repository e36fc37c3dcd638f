// What a comparer tells the one who shows its work. The window's director
// is one; each call but UserRequestedStop takes the task level itself, so a
// comparer calls them from its worker thread without locks of its own.
#pragma once

#include "src/ui/compare/tMismatch.h"

class CCompareReporter {
public:
    virtual ~CCompareReporter() = default;

    // The job's size in progress units, at most 32767.
    virtual void SetTotalToDo(long total) = 0;
    virtual void UpdateProgress(long increment) = 0;
    // Only reads a flag.
    virtual bool UserRequestedStop() const = 0;
    virtual void SetCurrentFile(const TFSSpec& item) = 0;
    virtual void SetItemsCompleted(long done, long total) = 0;
    // May end the comparison by throwing.
    virtual void AddMismatch(const tMismatch& mismatch) = 0;
};
