/*
 * Passes progress calls on to an optional display and works out, on the way, the fraction that
 * goes into the job's shared result. SetTotalToDo, UpdateProgress and SetProgress keep the counts
 * in fLevel, and the last two end in Report, which writes the result. Push and Pop stack those
 * counts in fSaved, so a nested step counts for itself and the outer count comes back unchanged.
 */
#include "src/app/hub/CServerWriteProgress.h"

#include <algorithm>

namespace {

// The whole is reported by the write's end, which knows how it went.
constexpr double kShortOfWhole = 0.99;

} // namespace

CServerWriteProgress::CServerWriteProgress(CProgressIndicator* shown,
                                           const TRackPtr<CSizzlevoireCommandResult>& result)
    : fShown(shown), fResult(result) {}

// Only the outermost work is the client's measure: a nested step's own
// count says nothing of the whole.
void CServerWriteProgress::Report() {
    if (!fSaved.empty() || fLevel.total <= 0) return;
    // With a total of 200, 50 done gives 0.25, while 200 done gives 1.0 and is cut to 0.99. A
    // count below 0 becomes 0.
    double fraction = std::clamp(double(fLevel.done) / double(fLevel.total), 0.0, kShortOfWhole);
    // A count set back or a larger total gives a smaller fraction, which is dropped, so a client
    // that polls does not see the progress fall.
    if (fraction <= fReported) return;
    fReported = fraction;
    if (fResult) fResult->SetProgress(fraction);
}

void CServerWriteProgress::CheckCancelCondition() {
    if (fShown) fShown->CheckCancelCondition();
}

void CServerWriteProgress::Cancel() {
    if (fShown) fShown->Cancel();
}

void CServerWriteProgress::SetTotalToDo(long total) {
    fLevel = Level{total, 0};
    if (fShown) fShown->SetTotalToDo(total);
}

void CServerWriteProgress::UpdateProgress(long amount) {
    fLevel.done += amount;
    Report();
    if (fShown) fShown->UpdateProgress(amount);
}

void CServerWriteProgress::SetProgress(long amount) {
    fLevel.done = amount;
    Report();
    if (fShown) fShown->SetProgress(amount);
}

void CServerWriteProgress::DelayProgressUpdate() {
    if (fShown) fShown->DelayProgressUpdate();
}

void CServerWriteProgress::Push() {
    fSaved.push_back(fLevel);
    fLevel = Level{};
    if (fShown) fShown->Push();
}

void CServerWriteProgress::Pop() {
    // A Pop without a Push leaves the counts alone but is still passed to the display.
    if (!fSaved.empty()) {
        fLevel = fSaved.back();
        fSaved.pop_back();
    }
    if (fShown) fShown->Pop();
}

void CServerWriteProgress::SetString(const TCFString& text) {
    if (fShown) fShown->SetString(text);
}

void CServerWriteProgress::SetIndString(short listID, short item) {
    if (fShown) fShown->SetIndString(listID, item);
}

void CServerWriteProgress::SetPrefixString(const TCFString& prefix) {
    if (fShown) fShown->SetPrefixString(prefix);
}

void CServerWriteProgress::WaitUntilStringWasVisible() {
    if (fShown) fShown->WaitUntilStringWasVisible();
}

void CServerWriteProgress::StartCounting(long first, long second) {
    if (fShown) fShown->StartCounting(first, second);
}

void CServerWriteProgress::SetCounter(long value) {
    if (fShown) fShown->SetCounter(value);
}

void CServerWriteProgress::UpdateCounter(long amount) {
    if (fShown) fShown->UpdateCounter(amount);
}

void CServerWriteProgress::StopCounting() {
    if (fShown) fShown->StopCounting();
}

void CServerWriteProgress::SetTimer(long value) {
    if (fShown) fShown->SetTimer(value);
}

void CServerWriteProgress::BringUp() {
    if (fShown) fShown->BringUp();
}

void CServerWriteProgress::BringDown() {
    if (fShown) fShown->BringDown();
}
