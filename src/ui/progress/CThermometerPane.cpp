/*
 * Runs the progress of nested operations on one strip. Calls that set text, totals or counts go
 * through GetThermometer, which makes the thermometer on first use. Push hides it and sets it
 * aside in fSaved, and Pop destroys the inner one and shows the outer again. Visibility and
 * position are copied from the pane after it changes, because the system views are not drawn as
 * part of it. Cancel only sets a flag; the two check methods, called from the working loop, turn
 * it into a failure.
 */
#include "src/ui/progress/CThermometerPane.h"

#include "base/Clock.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/system/UEvents.h"
#include "src/foundation/threads/LXThread.h"
#include "src/framework/core/CApplication.h"
#include "src/ui/progress/CThermometerViews.h"

namespace {

// Event-loop passes are run when more than this many ticks have gone by.
constexpr UInt32 kEventPassInterval = 2;

} // namespace

CThermometerPane::CThermometerPane() = default;

CThermometerPane::~CThermometerPane() {
    // Thermometers go before the attached view is released: their destructor clears the stage line
    // and may move that view back, so it must still exist.
    fCurrent.reset();
    while (fDepth > 0) fSaved[--fDepth].reset();
    fDockBar.Destroy(nullptr);
    if (fAttachedView) CFRelease(fAttachedView);
}

void CThermometerPane::IThermometerPane(CView* enclosure, CBureaucrat* supervisor, short width, short height,
                                        short hPlace, short vPlace, SizingOption hSizing, SizingOption vSizing) {
    IPane(enclosure, supervisor, width, height, hPlace, vPlace, hSizing, vSizing);
}

// --- CPane

void CThermometerPane::Draw(Rect* area) {
    if (fCurrent) fCurrent->DrawThermometer(area);
}

void CThermometerPane::CalcAperture() {
    CPane::CalcAperture();
    PlaceThermometers();
}

// Saved thermometers are moved along with the current one, so that an outer one stands in the
// right place when Pop shows it. An unchanged rectangle ends the work early.
void CThermometerPane::PlaceThermometers() {
    Rect bar = BarBounds();
    if (bar.top == fPlacedBar.top && bar.left == fPlacedBar.left && bar.bottom == fPlacedBar.bottom &&
        bar.right == fPlacedBar.right)
        return;
    fPlacedBar = bar;
    if (fCurrent) fCurrent->Place(&bar);
    for (short level = 0; level < fDepth; ++level)
        if (fSaved[level]) fSaved[level]->Place(&bar);
}

void CThermometerPane::Show() {
    // The base class goes first here and in the three methods below, since ShowAsPaneShows asks
    // ReallyVisible for the state that results.
    CPane::Show();
    ShowAsPaneShows();
}

void CThermometerPane::Hide() {
    CPane::Hide();
    ShowAsPaneShows();
}

void CThermometerPane::SuperShow() {
    CPane::SuperShow();
    ShowAsPaneShows();
}

void CThermometerPane::SuperHide() {
    CPane::SuperHide();
    ShowAsPaneShows();
}

void CThermometerPane::ShowAsPaneShows() {
    if (!fCurrent) return;
    if (ReallyVisible())
        fCurrent->ShowThermometer();
    else
        fCurrent->HideThermometer();
}

// --- The progress interface

// A program that is ending stops what shows progress, as the cancel button
// would, even before the progress has begun counting.
void CThermometerPane::CheckCancelCondition() {
    if (fCancelled || (gApplication && gApplication->IsTerminating())) Fail(kSilentErr);
    // The flag and program end are tested on every call, the queue only when more than 30 ticks
    // have passed: after a look at tick 100, tick 130 returns and tick 131 looks again. The
    // unsigned difference stays right when the tick count wraps.
    UInt32 now = TickCount();
    if (now - fLastCancelCheck <= kCancelCheckInterval) return;
    if (UEvents::AbortInQueue()) Fail(kSilentErr);
    fLastCancelCheck = now;
}

void CThermometerPane::Cancel() {
    fCancelled = true;
}

void CThermometerPane::SetTotalToDo(long total) {
    GetThermometer()->SetTotalToDo(total);
    // The flag belongs to the operation before; left set, it would fail the new one at its first
    // check.
    fCancelled = false;
    UpdateDock();
}

void CThermometerPane::UpdateProgress(long delta) {
    GetThermometer()->IncrementalUpdate(delta);
    UpdateDock();
}

void CThermometerPane::SetProgress(long value) {
    CThermometer* thermometer = GetThermometer();
    Prepare();
    thermometer->AbsoluteUpdate(value);
    UpdateDock();
}

void CThermometerPane::DelayProgressUpdate() {
    GetThermometer()->DelayIncrementalUpdate();
}

void CThermometerPane::Push() {
    if (fDepth >= kMaxSaved) return;
    if (fCurrent) fCurrent->HideThermometer();
    // The move leaves fCurrent null, so the GetThermometer call below makes the inner thermometer
    // at once. If there was no current one, a null is saved and Pop restores that null.
    fSaved[fDepth++] = std::move(fCurrent);
    fDockBar.Destroy(GetThermometer());
}

void CThermometerPane::Pop() {
    if (fDepth == 0) return;
    // Still goes to the inner thermometer, which the next assignment destroys.
    SetString(TCFString());
    fCurrent = std::move(fSaved[--fDepth]);
    // Push hid the outer thermometer, so it must be shown again, but only if the pane itself is
    // visible.
    ShowAsPaneShows();
    Prepare();
    fDockBar.Create(fCurrent.get());
    Refresh();
}

void CThermometerPane::SetString(const TCFString& text) {
    TCFString shown = fPrefix.IsEmpty() ? text : fPrefix + TCFString(" ") + text;
    CThermometer* thermometer = GetThermometer();
    thermometer->SetString(shown);
    Refresh();
    // Starts the time that WaitUntilStringWasVisible measures.
    fStringTime = TickCount();
    fDockBar.SetDockMenuString(thermometer, shown);
}

void CThermometerPane::SetIndString(short listID, short item) {
    SetString(TCFString(listID, item));
}

void CThermometerPane::WaitUntilStringWasVisible() {
    // A text set at tick 1000 holds the caller until tick 1020; if that has already passed, there
    // is no wait.
    while (TickCount() - fStringTime < kStringVisibleTicks) {
        // Other threads work on while the text is read; without the thread
        // library there is nobody to yield to.
        if (LXThread::GetCurrentThread())
            LXThreadYield();
        else
            Delay(1, nullptr);
    }
}

void CThermometerPane::SetTimer(long rate) {
    GetThermometer()->SetTimer(short(rate));
}

// --- Its own

CThermometer* CThermometerPane::GetThermometer() {
    if (fCurrent) return fCurrent.get();
    Prepare();
    // Remembered so that PlaceThermometers can tell a later move from no move.
    fPlacedBar = BarBounds();
    fCurrent = std::make_unique<CThermometerViews>(&fPlacedBar, this);
    // The attached view must be known before the stage text is set: setting the text applies the
    // shift, and a view attached afterwards would miss it.
    fCurrent->SetAttachedView(fAttachedView);
    fCurrent->SetStageString(fStageText);
    ShowAsPaneShows();
    Refresh();
    return fCurrent.get();
}

void CThermometerPane::DeleteThermometer() {
    if (!fCurrent) return;
    fCurrent.reset();
    Prepare();
    Refresh();
    fDockBar.Destroy(nullptr);
}

void CThermometerPane::SetPrefixString(short listID, short item) {
    SetPrefixString(TCFString(listID, item));
}

void CThermometerPane::SetPrefixString(const TCFString& prefix) {
    fPrefix = prefix;
}

void CThermometerPane::SetStageString(const TCFString& text) {
    // Kept here as well, so that thermometers made later start with the same stage line.
    fStageText = text;
    GetThermometer()->SetStageString(text);
}

void CThermometerPane::PeriodicCheck() {
    UInt32 now = TickCount();
    if (now - fLastEventPass > kEventPassInterval) {
        if (gApplication) {
            // With no sleep time the pass does not hold up the work while no event waits.
            gSleepTime = 0;
            gApplication->Process1Event();
        }
        // Read anew, so that time spent handling the event does not count towards the next
        // interval.
        fLastEventPass = TickCount();
    }
    // Tested after the pass, which may itself have led to Cancel. In the background a cancel stays
    // pending, while a program that is ending fails in either case.
    if (!gInBackground && fCancelled) Fail(kSilentErr);
    if (gApplication && gApplication->IsTerminating()) Fail(kSilentErr);
}

void CThermometerPane::SetAttachedView(HIViewRef view) {
    // Retained before the old one is released, so that passing the same view again cannot free it
    // in between.
    if (view) CFRetain(view);
    if (fAttachedView) CFRelease(fAttachedView);
    fAttachedView = view;
    if (fCurrent) fCurrent->SetAttachedView(view);
}

CThermometer* CThermometerPane::PeekThermometer() const {
    return fCurrent.get();
}

Rect CThermometerPane::BarBounds() {
    LongRect frame;
    GetFrame(&frame);
    // Only the top moves, so the bar fills the rest of the pane: a frame from 0 to 40 gives a bar
    // from 20 to 40.
    frame.top += kBarOffset;
    Rect bar;
    FrameToWindR(&frame, &bar);
    return bar;
}

void CThermometerPane::UpdateDock() {
    fDockBar.Update(fCurrent.get());
}
