/*
 * Collects a worker's reports in fPending and fText and replays them on the wrapped indicator
 * later. The setters only lock fMutex, record a value and set dirty; SpendTime, called while the
 * object is repeating, leads to UpdateProgressIndicator, which takes the whole record in one step
 * and hands it to Apply. Calls whose effect or failure the worker needs at once bypass the record
 * and go straight to the indicator under StXTaskLevel. The destructor stops the repeating first
 * and then delivers what is left.
 */
#include "src/foundation/messages/CThreadSafeProgressIndicator.h"

#include <mutex>
#include "src/foundation/core/LException.h"
#include "src/foundation/threads/StXTaskLevel.h"

CThreadSafeProgressIndicator::CThreadSafeProgressIndicator(CProgressIndicator* indicator)
    : fIndicator(indicator) {
    // Comes last, when the members that SpendTime reads are already set up.
    StartRepeating();
}

CThreadSafeProgressIndicator::~CThreadSafeProgressIndicator() {
    StXTaskLevel taskLevel;
    // Must precede the final update, so that no periodic pass runs on an object that is going
    // away.
    StopRepeating();
    // The indicator may refuse the last values with the user's stop, often
    // while the worker's own stop is already unwinding through here; nothing
    // may leave a destructor, and that stop is the caller's to see anyway.
    try {
        // Inside a destructor the virtual call resolves to this class's own version, even if a
        // derived class overrides it.
        UpdateProgressIndicator();
    } catch (const LException&) {
    }
}

// --- Recorded for the next pass

void CThreadSafeProgressIndicator::SetTotalToDo(long total) {
    std::lock_guard<std::mutex> lock(fMutex);
    fPending.total = SInt32(total);
    // A new total cancels a delay asked for earlier in the same pass, as a new text does; a delay
    // asked for afterwards still holds.
    fPending.delay = false;
    fPending.dirty = true;
}

void CThreadSafeProgressIndicator::UpdateProgress(long amount) {
    std::lock_guard<std::mutex> lock(fMutex);
    fPending.progressIncrement += SInt32(amount);
    fPending.dirty = true;
}

void CThreadSafeProgressIndicator::SetProgress(long amount) {
    std::lock_guard<std::mutex> lock(fMutex);
    fPending.progress = SInt32(amount);
    // An absolute value makes earlier increments obsolete. UpdateProgress(5), SetProgress(40),
    // UpdateProgress(3) leaves 40 and 3, which Apply replays in that order, giving 43.
    fPending.progressIncrement = 0;
    fPending.dirty = true;
}

void CThreadSafeProgressIndicator::DelayProgressUpdate() {
    std::lock_guard<std::mutex> lock(fMutex);
    fPending.delay = true;
    fPending.dirty = true;
}

void CThreadSafeProgressIndicator::SetString(const TCFString& text) {
    std::lock_guard<std::mutex> lock(fMutex);
    fText = text;
    // A literal text and a list item exclude each other: each setter clears the other's record, so
    // the later call wins and Apply sends one text at most.
    fPending.listID = 0;
    fPending.delay = false;
    fPending.dirty = true;
}

void CThreadSafeProgressIndicator::SetIndString(short listID, short item) {
    std::lock_guard<std::mutex> lock(fMutex);
    fPending.listID = listID;
    fPending.item = item;
    fText = TCFString();
    fPending.delay = false;
    fPending.dirty = true;
}

void CThreadSafeProgressIndicator::StartCounting(long first, long second) {
    std::lock_guard<std::mutex> lock(fMutex);
    fPending.countFirst = SInt32(first);
    fPending.countSecond = SInt32(second);
    fPending.dirty = true;
}

void CThreadSafeProgressIndicator::SetCounter(long value) {
    std::lock_guard<std::mutex> lock(fMutex);
    fPending.counter = SInt32(value);
    fPending.counterIncrement = 0;
    fPending.dirty = true;
}

void CThreadSafeProgressIndicator::UpdateCounter(long amount) {
    std::lock_guard<std::mutex> lock(fMutex);
    fPending.counterIncrement += SInt32(amount);
    fPending.dirty = true;
}

void CThreadSafeProgressIndicator::SetTimer(long value) {
    std::lock_guard<std::mutex> lock(fMutex);
    fPending.timer = SInt32(value);
    fPending.dirty = true;
}

// --- Forwarded at once

void CThreadSafeProgressIndicator::CheckCancelCondition() {
    // The level is held for the length of the call and given up on unwinding too, so a cancel
    // failure reaches the worker directly.
    StXTaskLevel taskLevel;
    fIndicator->CheckCancelCondition();
}

void CThreadSafeProgressIndicator::Cancel() {
    StXTaskLevel taskLevel;
    fIndicator->Cancel();
}

void CThreadSafeProgressIndicator::WaitUntilStringWasVisible() {
    StXTaskLevel taskLevel;
    fIndicator->WaitUntilStringWasVisible();
}

void CThreadSafeProgressIndicator::StopCounting() {
    StXTaskLevel taskLevel;
    fIndicator->StopCounting();
}

void CThreadSafeProgressIndicator::Push() {
    StXTaskLevel taskLevel;
    fIndicator->Push();
}

// The inner level's progress goes with it. The main thread applies nothing
// while this thread has its turn.
void CThreadSafeProgressIndicator::Pop() {
    StXTaskLevel taskLevel;
    {
        // The task level is taken before the mutex, so nothing waits for a turn with fMutex held.
        // Text, counter and timer values stay pending; only the progress amounts belong to the
        // level being left.
        std::lock_guard<std::mutex> lock(fMutex);
        fPending.total = 0;
        fPending.progressIncrement = 0;
        fPending.progress = 0;
    }
    fIndicator->Pop();
}

// --- Applied on the main thread

void CThreadSafeProgressIndicator::SpendTime(const EventRecord&) {
    UpdateProgressIndicator();
}

void CThreadSafeProgressIndicator::UpdateProgressIndicator() {
    Pending values;
    TCFString text;
    {
        std::lock_guard<std::mutex> lock(fMutex);
        if (!fPending.dirty) return;
        // Copying and resetting happen under one lock: a report that arrives in between would
        // otherwise be wiped without having been applied.
        values = fPending;
        text = fText;
        fPending = Pending();
        fText = TCFString();
    }
    Apply(fIndicator, values, text);
}

// Touches nothing of this object: the wrapped indicator may yield while it
// draws, and a worker may end the wrapper meanwhile.
void CThreadSafeProgressIndicator::Apply(CProgressIndicator* target, const Pending& values, const TCFString& text) {
    // The order matters: the total comes before the amounts measured against it, absolute values
    // come before increments, and the delay follows the texts it is meant to hold back.
    if (values.total) target->SetTotalToDo(values.total);
    if (values.progress) target->SetProgress(values.progress);
    if (!text.IsEmpty()) target->SetString(text);
    if (values.listID) target->SetIndString(values.listID, values.item);
    if (values.delay) target->DelayProgressUpdate();
    if (values.progressIncrement) target->UpdateProgress(values.progressIncrement);
    // The second value alone decides whether a count is pending, so a first value of 0 is still
    // passed on.
    if (values.countSecond) target->StartCounting(values.countFirst, values.countSecond);
    if (values.counter) target->SetCounter(values.counter);
    if (values.counterIncrement) target->UpdateCounter(values.counterIncrement);
    if (values.timer) target->SetTimer(values.timer);
}
