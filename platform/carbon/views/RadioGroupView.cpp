#include "carbon/views/RadioGroupView.h"

#include "base/MacErrors.h"
#include "carbon/views/ControlDefinitions.h"

#include <algorithm>

StandardView* RadioGroupView::Make(HIViewRef view) { return new RadioGroupView(view); }

RadioGroupView* RadioGroupView::OfButton(HIViewRef button) {
    HIViewRef group = HIViewGetSuperview(button);
    return group ? static_cast<RadioGroupView*>(Of(group, kHIRadioGroupClassID)) : nullptr;
}

SInt32 RadioGroupView::NumberOf(HIViewRef button) const {
    auto it = std::find(fButtons.begin(), fButtons.end(), button);
    return it == fButtons.end() ? 0 : SInt32(it - fButtons.begin() + 1);
}

UInt32 RadioGroupView::Features() const { return StandardView::Features() | kControlSupportsEmbedding; }

// Each button follows the group; a button turned on here tells the group
// again, which then has that value already and stops.
void RadioGroupView::ValueChanged() {
    SInt32 chosen = GetControl32BitValue(View());
    std::vector<HIViewRef> buttons = fButtons;
    for (size_t i = 0; i < buttons.size(); ++i)
        SetControl32BitValue(buttons[i], SInt32(i + 1) == chosen ? kControlRadioButtonCheckedValue
                                                                 : kControlRadioButtonUncheckedValue);
}

void RadioGroupView::AddedSubview(HIViewRef subview) {
    if (!Of(subview, kHIRadioButtonClassID)) return;
    fButtons.push_back(subview);
    SetControl32BitMaximum(View(), SInt32(fButtons.size()));
    if (GetControl32BitValue(subview) == kControlRadioButtonCheckedValue)
        SetControl32BitValue(View(), SInt32(fButtons.size()));
}

void RadioGroupView::RemovingSubview(HIViewRef subview) {
    SInt32 number = NumberOf(subview);
    if (number == 0) return;
    SInt32 chosen = GetControl32BitValue(View());
    fButtons.erase(fButtons.begin() + (number - 1));
    // The numbers after the one going move down by one; the value keeps the
    // same button, or none when the one going was on.
    SInt32 next = chosen == number ? 0 : chosen > number ? chosen - 1 : chosen;
    SetControl32BitMaximum(View(), SInt32(fButtons.size()));
    SetControl32BitValue(View(), next);
}

OSStatus CreateRadioGroupControl(WindowRef window, const Rect* boundsRect, ControlRef* outControl) {
    if (!outControl) return paramErr;
    OSStatus status = StandardView::Register(kHIRadioGroupClassID, RadioGroupView::Make);
    if (status != noErr) return status;
    return StandardView::Create(kHIRadioGroupClassID, {kControlKindSignatureApple, kControlKindRadioGroup}, window, boundsRect,
                  outControl);
}
