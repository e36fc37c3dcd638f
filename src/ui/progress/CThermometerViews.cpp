#include "src/ui/progress/CThermometerViews.h"

#include "carbon/controls/Controls.h"
#include "carbon/events/Events.h"
#include "carbon/views/ControlDefinitions.h"
#include "src/framework/views/CPane.h"

namespace {

struct tLayout {
    Rect bar, text, stage, timer;
};

// Where the views stand around a bar at barBounds, before any stage shift.
tLayout LayoutAround(const Rect& bar) {
    tLayout layout;
    layout.bar = bar;
    layout.text = Rect{short(bar.top - CThermometerViews::kTextAboveBar), short(bar.left + 1),
                       short(bar.top - CThermometerViews::kTextGap),
                       short(bar.right - CThermometerViews::kTimerWidth)};
    layout.stage = layout.text;
    OffsetRect(&layout.stage, 0, CThermometerViews::kStageDrop);
    layout.timer = Rect{layout.text.top, layout.text.right, layout.text.bottom,
                        short(layout.text.right + CThermometerViews::kTimerWidth)};
    return layout;
}

HIViewRef NewText(WindowRef window, const Rect& bounds, SInt16 flags, SInt16 just) {
    ControlFontStyleRec style{};
    style.flags = flags;
    style.font = kControlFontSmallSystemFont;
    style.just = just;
    ControlRef view = nullptr;
    // The status of view creation is not the progress's business: a view
    // that could not be made stays null and is skipped.
    CreateStaticTextControl(window, &bounds, TCFString::EmptyCFString(), &style, &view);
    return view;
}

void Truncate(HIViewRef view) {
    if (!view) return;
    TruncCode middle = truncMiddle;
    SetControlData(view, kControlNoPart, kControlStaticTextTruncTag, sizeof middle, &middle);
}

void SetText(HIViewRef view, const TCFString& text) {
    if (!view) return;
    CFStringRef string = text.StringRef();
    SetControlData(view, kControlNoPart, kControlStaticTextCFStringTag, sizeof string, &string);
    HIViewSetNeedsDisplay(view, true);
}

void SetFrame(HIViewRef view, const Rect& r, long shift) {
    if (!view) return;
    HIRect frame = CGRectMake(r.left, r.top + shift, r.right - r.left, r.bottom - r.top);
    HIViewSetFrame(view, &frame);
}

void SetVisible(HIViewRef view, bool visible) {
    if (view && bool(HIViewIsVisible(view)) != visible) HIViewSetVisible(view, visible);
}

// Our own reference keeps a view whose window went first.
HIViewRef Keep(HIViewRef view) {
    if (view) CFRetain(view);
    return view;
}

void Dispose(HIViewRef view) {
    if (!view) return;
    if (HIViewGetSuperview(view)) DisposeControl(view);
    CFRelease(view);
}

} // namespace

CThermometerViews::CThermometerViews(const Rect* barBounds, CPane* pane) : CThermometer(barBounds) {
    WindowRef window = GetWindowFromPort(pane->GetMacPort());
    tLayout layout = LayoutAround(*barBounds);
    CreateProgressBarControl(window, &layout.bar, 0, 0, kBarMaximum, false, &fBar);
    Keep(fBar);
    fText = Keep(NewText(window, layout.text, kControlUseFontMask, 0));
    Truncate(fText);
    fStage = Keep(NewText(window, layout.stage, kControlUseFontMask, 0));
    Truncate(fStage);
    SetVisible(fStage, false);
    fTimer = Keep(NewText(window, layout.timer, kControlUseFontMask | kControlUseJustMask, teJustRight));
    SetVisible(fTimer, false);
}

CThermometerViews::~CThermometerViews() {
    // The attached view stays in the window: it must be back where it was.
    SetStageString(TCFString());
    for (HIViewRef view : {fBar, fText, fStage, fTimer}) Dispose(view);
}

void CThermometerViews::SetTimer(short rate) {
    CThermometer::SetTimer(rate);
    fHasRate = rate != 0;
    ShowTime();
    ShowVisibility();
}

void CThermometerViews::UpdateThermometer(long total, long done) {
    CThermometer::UpdateThermometer(total, done);
    ShowBar();
    ShowTime();
}

void CThermometerViews::SetTotalToDo(long total) {
    CThermometer::SetTotalToDo(total);
    ShowBar();
    ShowTime();
    ShowVisibility();
}

void CThermometerViews::SetString(const TCFString& text) {
    CThermometer::SetString(text);
    SetText(fText, text);
    // A text set before a long step must be on screen before the step.
    EventRecord ignored;
    EventAvail(0, &ignored);
}

void CThermometerViews::SetStageString(const TCFString& text) {
    CThermometer::SetStageString(text);
    SetText(fStage, text);
    ApplyShift();
    ShowVisibility();
}

void CThermometerViews::HideThermometer() {
    CThermometer::HideThermometer();
    ShowVisibility();
}

void CThermometerViews::ShowThermometer() {
    CThermometer::ShowThermometer();
    ShowVisibility();
}

void CThermometerViews::Place(const Rect* barBounds) {
    tLayout layout = LayoutAround(*barBounds);
    SetFrame(fBar, layout.bar, fAppliedShift);
    SetFrame(fText, layout.text, fAppliedShift);
    SetFrame(fTimer, layout.timer, fAppliedShift);
    SetFrame(fStage, layout.stage, 0);
}

// Progress comes for every sector: the views change only when what they
// show does.
void CThermometerViews::ShowBar() {
    if (!fBar) return;
    if (IsIndeterminate() != fShownIndeterminate) {
        Boolean indeterminate = IsIndeterminate();
        SetControlData(fBar, kControlNoPart, kControlProgressBarIndeterminateTag, sizeof indeterminate,
                       &indeterminate);
        fShownIndeterminate = IsIndeterminate();
    }
    if (GetBarValue() != fShownBarValue) {
        SetControl32BitValue(fBar, SInt32(GetBarValue()));
        fShownBarValue = GetBarValue();
    }
}

void CThermometerViews::ShowTime() {
    if (GetTimerText() == fShownTimerText) return;
    SetText(fTimer, GetTimerText());
    fShownTimerText = GetTimerText();
}

// The bar, its texts and the attached view move together by the change of
// the stage shift; the stage line itself stays.
void CThermometerViews::ApplyShift() {
    long change = GetStageShift() - fAppliedShift;
    if (change == 0) return;
    for (HIViewRef view : {fBar, fText, fTimer, fAttached})
        if (view) HIViewMoveBy(view, 0, CGFloat(change));
    fAppliedShift = GetStageShift();
}

void CThermometerViews::ShowVisibility() {
    bool shown = !IsHidden();
    SetVisible(fBar, shown);
    SetVisible(fText, shown);
    SetVisible(fTimer, shown && IsTimerVisible() && fHasRate);
    SetVisible(fStage, shown && IsStageVisible());
}
