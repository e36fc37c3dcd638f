// Progress from worker threads: the values reported are kept under a mutex
// and applied to the wrapped indicator on the main thread, once per pass of
// the event loop, so a worker never waits for the interface to report. Many
// reports between two passes collapse into one: the last total, text and
// absolute values win, increments add up, and zero means "nothing pending".
// Cancel checks and nesting need the real indicator at once: they are
// forwarded at task level.
//
// The values are guarded by a plain mutex, never by one of the thread
// library's: waiting for that one would hand the main thread's turn to
// whichever worker waits for it, and a worker may end the indicator with
// that turn while the main thread is still inside it. The plain mutex is
// held only to copy values, never around a call that could yield.
#pragma once

#include "src/foundation/messages/CProgressIndicator.h"
#include "src/foundation/core/LPeriodical.h"
#include <mutex>

class CThreadSafeProgressIndicator : public CProgressIndicator, public LPeriodical {
public:
    // The indicator is not owned and must outlive the wrapper. Main thread.
    explicit CThreadSafeProgressIndicator(CProgressIndicator* indicator);
    // Applies what is still pending. Main thread.
    ~CThreadSafeProgressIndicator() override;

    void CheckCancelCondition() override;
    void Cancel() override;
    void SetTotalToDo(long total) override;
    void UpdateProgress(long amount) override;
    void SetProgress(long amount) override;
    void DelayProgressUpdate() override;
    void Push() override;
    void Pop() override;
    void SetString(const TCFString& text) override;
    void SetIndString(short listID, short item) override;
    void WaitUntilStringWasVisible() override;
    void StartCounting(long first, long second) override;
    void SetCounter(long value) override;
    void UpdateCounter(long amount) override;
    void StopCounting() override;
    void SetTimer(long value) override;

    // Applies the pending values to the wrapped indicator. Main thread.
    virtual void UpdateProgressIndicator();
    void SpendTime(const EventRecord& event) override;

private:
    struct Pending {
        SInt32 total = 0;
        SInt32 progressIncrement = 0;
        SInt32 progress = 0;
        SInt16 listID = 0;
        SInt16 item = 0;
        SInt32 countFirst = 0;
        SInt32 countSecond = 0;
        SInt32 counterIncrement = 0;
        SInt32 counter = 0;
        SInt32 timer = 0;
        bool delay = false;
        bool dirty = false;
    };

    static void Apply(CProgressIndicator* target, const Pending& values, const TCFString& text);

    std::mutex fMutex;
    CProgressIndicator* fIndicator;
    TCFString fText;
    Pending fPending;
};
