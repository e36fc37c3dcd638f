// The progress interface of every long operation. Every operation does
// nothing here; the thermometer pane, the progress dialog and sheet, and the
// thread-safe wrapper give them their meaning.
#pragma once

#include "src/foundation/text/TCFString.h"

class CProgressIndicator {
public:
    CProgressIndicator() = default;
    virtual ~CProgressIndicator() = default;
    CProgressIndicator(const CProgressIndicator&) = delete;
    CProgressIndicator& operator=(const CProgressIndicator&) = delete;

    // Raises the failure of code 1 when the user has cancelled.
    virtual void CheckCancelCondition() {}
    virtual void Cancel() {}
    // -1 for work of unknown size.
    virtual void SetTotalToDo(long /*total*/) {}
    // Adds to the amount done.
    virtual void UpdateProgress(long /*amount*/) {}
    virtual void SetProgress(long /*amount*/) {}
    // Postpones the next visible update.
    virtual void DelayProgressUpdate() {}
    // Saves the current progress and starts a nested one; Pop restores it.
    virtual void Push() {}
    virtual void Pop() {}
    virtual void SetString(const TCFString& /*text*/) {}
    virtual void SetIndString(short /*listID*/, short /*item*/) {}
    // Put before the texts that follow; an empty one puts nothing.
    virtual void SetPrefixString(const TCFString& /*prefix*/) {}
    // Returns once the last text has been visible long enough to read.
    virtual void WaitUntilStringWasVisible() {}
    virtual void StartCounting(long /*first*/, long /*second*/) {}
    virtual void SetCounter(long /*value*/) {}
    virtual void UpdateCounter(long /*amount*/) {}
    virtual void StopCounting() {}
    virtual void SetTimer(long /*value*/) {}
    virtual void BringUp() {}
    virtual void BringDown() {}
};
