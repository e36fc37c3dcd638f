#include "src/foundation/messages/CThreadSafeProgressIndicator.h"

#include "src/foundation/threads/StXMutex.h"
#include "src/foundation/threads/StXTaskLevel.h"

CThreadSafeProgressIndicator::CThreadSafeProgressIndicator(CProgressIndicator* indicator)
    : fIndicator(indicator) {
    StartRepeating();
}

CThreadSafeProgressIndicator::~CThreadSafeProgressIndicator() {
    StXTaskLevel taskLevel;
    StopRepeating();
    UpdateProgressIndicator();
}

// --- Recorded for the next pass

void CThreadSafeProgressIndicator::SetTotalToDo(long total) {
    StXMutex lock(fMutex);
    fPending.total = SInt32(total);
    fPending.delay = false;
    fPending.dirty = true;
}

void CThreadSafeProgressIndicator::UpdateProgress(long amount) {
    StXMutex lock(fMutex);
    fPending.progressIncrement += SInt32(amount);
    fPending.dirty = true;
}

void CThreadSafeProgressIndicator::SetProgress(long amount) {
    StXMutex lock(fMutex);
    fPending.progress = SInt32(amount);
    fPending.progressIncrement = 0;
    fPending.dirty = true;
}

void CThreadSafeProgressIndicator::DelayProgressUpdate() {
    StXMutex lock(fMutex);
    fPending.delay = true;
    fPending.dirty = true;
}

void CThreadSafeProgressIndicator::SetString(const TCFString& text) {
    StXMutex lock(fMutex);
    fText = text;
    fPending.listID = 0;
    fPending.delay = false;
    fPending.dirty = true;
}

void CThreadSafeProgressIndicator::SetIndString(short listID, short item) {
    StXMutex lock(fMutex);
    fPending.listID = listID;
    fPending.item = item;
    fText = TCFString();
    fPending.delay = false;
    fPending.dirty = true;
}

void CThreadSafeProgressIndicator::StartCounting(long first, long second) {
    StXMutex lock(fMutex);
    fPending.countFirst = SInt32(first);
    fPending.countSecond = SInt32(second);
    fPending.dirty = true;
}

void CThreadSafeProgressIndicator::SetCounter(long value) {
    StXMutex lock(fMutex);
    fPending.counter = SInt32(value);
    fPending.counterIncrement = 0;
    fPending.dirty = true;
}

void CThreadSafeProgressIndicator::UpdateCounter(long amount) {
    StXMutex lock(fMutex);
    fPending.counterIncrement += SInt32(amount);
    fPending.dirty = true;
}

void CThreadSafeProgressIndicator::SetTimer(long value) {
    StXMutex lock(fMutex);
    fPending.timer = SInt32(value);
    fPending.dirty = true;
}

// --- Forwarded at once

void CThreadSafeProgressIndicator::CheckCancelCondition() {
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
    StXMutex lock(fMutex);
    StXTaskLevel taskLevel;
    fIndicator->Push();
}

void CThreadSafeProgressIndicator::Pop() {
    StXMutex lock(fMutex);
    StXTaskLevel taskLevel;
    fIndicator->Pop();
    fPending.total = 0;
    fPending.progressIncrement = 0;
    fPending.progress = 0;
}

// --- Applied on the main thread

void CThreadSafeProgressIndicator::SpendTime(const EventRecord&) {
    UpdateProgressIndicator();
}

void CThreadSafeProgressIndicator::UpdateProgressIndicator() {
    Pending values;
    TCFString text;
    {
        StXMutex lock(fMutex);
        if (!fPending.dirty) return;
        values = fPending;
        text = fText;
        fPending = Pending();
        fText = TCFString();
    }
    Apply(values, text);
}

void CThreadSafeProgressIndicator::Apply(const Pending& values, const TCFString& text) {
    if (values.total) fIndicator->SetTotalToDo(values.total);
    if (values.progress) fIndicator->SetProgress(values.progress);
    if (!text.IsEmpty()) fIndicator->SetString(text);
    if (values.listID) fIndicator->SetIndString(values.listID, values.item);
    if (values.delay) fIndicator->DelayProgressUpdate();
    if (values.progressIncrement) fIndicator->UpdateProgress(values.progressIncrement);
    if (values.countSecond) fIndicator->StartCounting(values.countFirst, values.countSecond);
    if (values.counter) fIndicator->SetCounter(values.counter);
    if (values.counterIncrement) fIndicator->UpdateCounter(values.counterIncrement);
    if (values.timer) fIndicator->SetTimer(values.timer);
}
