// The progress bar. An indeterminate one animates from an event-loop timer,
// so its stripes move whenever the loop runs and only while it is shown: a
// hidden bar stops its timer, and drawing starts it again, so a bar that
// waits unseen never wakes the program.
#include "carbon/views/ControlDefinitions.h"
#include "carbon/views/StandardView.h"

#include "base/MacErrors.h"

#include <cstring>

namespace {

constexpr EventTimerInterval kFrameInterval = 50 * kEventDurationMillisecond;
// At 20 frames a second the stripes move 40 units a second. They repeat every 16 units, so one
// cycle takes 8 frames, or 0.4 seconds.
constexpr UInt8 kPhaseStep = 2;

// The timer is handed a plain pointer to this view, so it must never outlive it; that is why the
// destructor stops it. UpdateTimer alone installs it and StopTimer alone removes it, and fTimer is
// null while none runs.
class ProgressBarView : public StandardView {
public:
    using StandardView::StandardView;
    static StandardView* Make(HIViewRef view) { return new ProgressBarView(view); }
    ~ProgressBarView() override { StopTimer(); }

    void SetIndeterminate(bool indeterminate) {
        // Compared before the assignment below, after which the two would be equal and the bar
        // would not be redrawn.
        if (indeterminate != fIndeterminate) Invalidate();
        fIndeterminate = indeterminate;
        UpdateTimer();
    }

protected:
    void Draw(CGContextRef context, CGRect bounds) override {
        // Tick drops the timer of a hidden bar; being drawn again is what brings it back.
        UpdateTimer();
        HIThemeTrackDrawInfo info{};
        info.kind = fIndeterminate ? ThemeTrackKind(kThemeLargeIndeterminateBar) : ThemeTrackKind(kThemeLargeProgressBar);
        info.bounds = bounds;
        info.min = GetControl32BitMinimum(View());
        info.max = GetControl32BitMaximum(View());
        info.value = GetControl32BitValue(View());
        info.attributes = kThemeTrackHorizontal;
        info.enableState = IsActiveAndEnabled() ? kThemeTrackActive : kThemeTrackInactive;
        // The phase matters to the indeterminate kind only; the other is drawn from value, minimum
        // and maximum.
        info.trackInfo.progress.phase = fPhase;
        HIThemeDrawTrack(&info, nullptr, context, kHIThemeOrientationNormal);
    }

    OSStatus GetData(ControlPartCode, ResType tag, Size size, void* buffer, Size* outSize) override {
        Boolean value;
        if (tag == kControlProgressBarIndeterminateTag) value = fIndeterminate;
        else if (tag == kControlProgressBarAnimatingTag) value = fAnimating;
        else return eventNotHandledErr;
        *outSize = sizeof(Boolean);
        // A null buffer asks for the size only, so outSize is set before this test.
        if (!buffer) return noErr;
        if (size != *outSize) return errDataSizeMismatch;
        std::memcpy(buffer, &value, sizeof value);
        return noErr;
    }

    OSStatus SetData(ControlPartCode, ResType tag, Size size, const void* data) override {
        if (tag != kControlProgressBarIndeterminateTag && tag != kControlProgressBarAnimatingTag)
            return eventNotHandledErr;
        if (!data || size != Size(sizeof(Boolean))) return errDataSizeMismatch;
        Boolean value;
        std::memcpy(&value, data, sizeof value);
        if (tag == kControlProgressBarIndeterminateTag) {
            SetIndeterminate(value != 0);
        } else {
            fAnimating = value != 0;
            UpdateTimer();
        }
        return noErr;
    }

    void ActiveStateChanged() override { UpdateTimer(); }

private:
    static void Tick(EventLoopTimerRef, void* userData) {
        auto* bar = static_cast<ProgressBarView*>(userData);
        // A hidden bar stops without asking for a redraw, and its phase stays where it was, so the
        // stripes resume from there.
        if (!HIViewIsVisible(bar->View())) {
            bar->StopTimer();
            return;
        }
        // The cast wraps 254 + 2 to 0. The stripes do not jump, as 256 is a multiple of their
        // period of 16.
        bar->fPhase = UInt8(bar->fPhase + kPhaseStep);
        bar->Invalidate();
    }

    // May be called at any time and as often as wished: a running timer is not installed twice,
    // and stopping without one does nothing. A hidden bar that should animate starts no timer
    // here, and one still running is left for Tick to stop.
    void UpdateTimer() {
        bool wanted = fIndeterminate && fAnimating;
        if (wanted && !fTimer && HIViewIsVisible(View()))
            InstallEventLoopTimer(GetMainEventLoop(), kFrameInterval, kFrameInterval, Tick, this, &fTimer);
        else if (!wanted)
            StopTimer();
    }

    void StopTimer() {
        if (fTimer) RemoveEventLoopTimer(fTimer);
        // Cleared so that a second call does not remove the same timer again and UpdateTimer can
        // install a new one.
        fTimer = nullptr;
    }

    bool fIndeterminate = false;
    // True from the start, so making the bar indeterminate is enough to set it moving.
    bool fAnimating = true;
    UInt8 fPhase = 0;
    EventLoopTimerRef fTimer = nullptr;
};

} // namespace

OSStatus CreateProgressBarControl(WindowRef window, const Rect* boundsRect, SInt32 value, SInt32 minimum,
                                  SInt32 maximum, Boolean indeterminate, ControlRef* outControl) {
    if (!outControl) return paramErr;
    OSStatus status = StandardView::Register(kHIProgressBarClassID, ProgressBarView::Make);
    if (status == noErr)
        status = StandardView::Create(kHIProgressBarClassID, {kControlKindSignatureApple, kControlKindProgressBar},
                                      window, boundsRect, outControl);
    if (status != noErr) return status;
    SetControl32BitMaximum(*outControl, maximum);
    SetControl32BitMinimum(*outControl, minimum);
    // The value follows both limits, so it is set against the final range.
    SetControl32BitValue(*outControl, value);
    // Starts the timer at once if the bar is already visible; otherwise the first drawing does.
    static_cast<ProgressBarView*>(StandardView::Of(*outControl, kHIProgressBarClassID))->SetIndeterminate(indeterminate);
    return noErr;
}
