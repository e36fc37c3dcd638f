/*
 * Turns counts of work into a bar value and a remaining-time text. SetTotalToDo starts a run;
 * AbsoluteUpdate and IncrementalUpdate record progress in fDone and, while fImmediateUpdate is
 * set, pass it to UpdateThermometer, which moves the bar and refreshes the time. SetTotalToDo also
 * switches the timer off, so SetTimer has to follow it.
 */
#include "src/ui/CThermometer.h"

#include <cstdio>

// Leaves out one pixel at either side: a rectangle 202 wide gives 200 columns.
CThermometer::CThermometer(const Rect* bounds) : fBarWidth(bounds->right - bounds->left - 2) {}

CThermometer::~CThermometer() {
    // Undo the stage shift before the views go.
    SetStageString(TCFString());
}

void CThermometer::DrawThermometer(Rect*) {}

void CThermometer::SetTimer(short rate) {
    fTimerRate = rate;
    fTimerVisible = true;
    fTimerOn = true;
    // No accepted time is negative, so the first one is sure to differ and be shown.
    fLastSeconds = -1;
}

void CThermometer::UpdateThermometer(long total, long done) {
    long column = fBarWidth;
    // With 200 columns, 250 of 1000 gives column 50 and a bar value of 500; 251 still gives column
    // 50 and changes nothing.
    if (total != 0) column = done * fBarWidth / total;
    if (column > fBarWidth) column = fBarWidth;
    // Only a change the eye can see moves the bar.
    if (column != fLastBarPosition) {
        fBarValue = total == 0 ? kBarMaximum : long(double(kBarMaximum) * double(done) / double(total));
        // The bar control keeps its value within its range.
        if (fBarValue > kBarMaximum) fBarValue = kBarMaximum;
        if (fBarValue < 0) fBarValue = 0;
        fLastBarPosition = short(column);
    }
    // The rate divides here, so 0 must be kept out. 600 units left at a rate of 5 are 120 seconds,
    // shown as "02:00".
    if (fTimerOn && fTimerRate != 0) ShowTimer(short((total - done) / fTimerRate));
}

void CThermometer::ShowTimer(long seconds) {
    if (seconds == fLastSeconds || seconds < 0) return;
    char text[32];
    std::snprintf(text, sizeof text, "%02ld:%02ld", seconds / 60, seconds % 60);
    fTimerText = TCFString(text);
    fLastSeconds = short(seconds);
}

void CThermometer::AbsoluteUpdate(long done) {
    fDone = SInt32(done);
    if (fImmediateUpdate) UpdateThermometer(fTotal, fDone);
}

void CThermometer::IncrementalUpdate(long delta) {
    // An indeterminate run has no total to measure against, so increments are not counted.
    if (fTotal < 0) return;
    fDone = SInt32(fDone + delta);
    if (fImmediateUpdate) UpdateThermometer(fTotal, fDone);
}

void CThermometer::SetTotalToDo(long total) {
    fImmediateUpdate = true;
    fTotal = SInt32(total);
    fDone = 0;
    fLastBarPosition = 0;
    fTimerOn = false;
    fTimerVisible = false;
    fTimerText = TCFString();
    fIndeterminate = total < 0;
    if (total >= 0) fBarValue = total == 0 ? kBarMaximum : 0;
}

void CThermometer::SetString(const TCFString& text) {
    fText = text;
    fImmediateUpdate = true;
}

void CThermometer::DelayIncrementalUpdate() {
    fImmediateUpdate = false;
}

void CThermometer::SetStageString(const TCFString& text) {
    fStageText = text;
    fStageVisible = text.Length() != 0;
    if (fStageVisible && fStageShift == 0) fStageShift = kStageShift;
    else if (!fStageVisible && fStageShift != 0) fStageShift = 0;
}

void CThermometer::HideThermometer() {
    fHidden = true;
}

void CThermometer::ShowThermometer() {
    fHidden = false;
}
