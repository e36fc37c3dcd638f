/*
 * Turns an icon code into the title, enabled state and hilite of one control. The code is kept
 * also while no control is attached, and SetButton then shows it. SetActiveState changes the
 * enabled state alone, and the next new code sets it again from the table.
 */
#include "src/assets/dv/Z6CameraTransportButton.h"

#include "carbon/controls/Controls.h"
#include "src/foundation/text/TCFString.h"

namespace {

// The hilite of a pressed Z6Button.
constexpr ControlPartCode kLitPart = 10;

} // namespace

Z6CameraTransportButton::Look Z6CameraTransportButton::LookOf(int icon) {
    static const Look kLooks[] = {
        {"Z6FR", false, false},  {"Z6FR", true, true},     {"Z6FR", true, false},   {"Z6Stop", false, false},
        {"Z6Stop", true, false}, {"Z6Play", false, false}, {"Z6Pause", true, false}, {"Z6Pause", true, true},
        {"Z6Play", true, false}, {"Z6FF", false, false},   {"Z6FF", true, true},     {"Z6FF", true, false},
    };
    // Codes count from 1: code 4 reads kLooks[3], the disabled, unlit "Z6Stop". Another code, 0 or
    // 13 say, gets an empty title on an enabled, unlit button.
    if (icon >= 1 && icon <= 12) return kLooks[icon - 1];
    return {"", true, false};
}

void Z6CameraTransportButton::SetIcon(const int& icon) {
    if (icon == fIcon) return;
    fIcon = icon;
    IconCodeChanged();
}

void Z6CameraTransportButton::SetActiveState(bool active) {
    if (!fControl) return;
    if (active) EnableControl(fControl);
    else DisableControl(fControl);
}

void Z6CameraTransportButton::SetButton(ControlRef control) {
    fControl = control;
    IconCodeChanged();
}

void Z6CameraTransportButton::IconCodeChanged() {
    if (!fControl) return;
    const Look look = LookOf(fIcon);
    TCFString title(look.image);
    SetControlTitleWithCFString(fControl, title.StringRef());
    if (look.enabled) EnableControl(fControl);
    else DisableControl(fControl);
    HiliteControl(fControl, look.lit ? kLitPart : 0);
    HIViewSetNeedsDisplay(fControl, true);
}
