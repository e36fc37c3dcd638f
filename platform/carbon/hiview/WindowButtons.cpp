// The default and cancel buttons of a window.
#include "carbon/hiview/HIView.h"

#include "base/MacErrors.h"
#include "carbon/hiview/ViewRecord.h"
#include "carbon/hiview/WindowViews.h"
#include "carbon/views/ControlDefinitions.h"

namespace {

// Accepts null, so Choose can pass the old and the new button without checking whether either
// exists.
void ShowAsDefault(ControlRef button, Boolean isDefault) {
    if (button) SetControlData(button, kControlEntireControl, kControlPushButtonDefaultTag, sizeof isDefault, &isDefault);
}

// Stores button in the field that slot points to, so both setters share one set of checks. A null
// button clears the choice; any other must already be in this window's tree, or the call fails and
// the earlier choice stays.
OSStatus Choose(WindowRef window, ControlRef button, ControlRef WindowViews::*slot, bool isDefault) {
    if (!window) return paramErr;
    if (button && (!carbon_internal::IsView(button) || carbon_internal::ViewWindow(button) != window))
        return errUnknownControl;
    WindowViews& views = carbon_internal::MakeWindowViews(window);
    ControlRef old = views.*slot;
    views.*slot = button;
    // Choosing the same button again sends nothing. Otherwise the old button is told to drop the
    // default look before the new one is told to take it.
    if (isDefault && old != button) {
        ShowAsDefault(old, false);
        ShowAsDefault(button, true);
    }
    return noErr;
}

OSStatus Read(WindowRef window, ControlRef* out, ControlRef WindowViews::*slot) {
    if (!window || !out) return paramErr;
    // Looks up without making a record: a window that has none answers null with noErr.
    WindowViews* views = carbon_internal::FindWindowViews(window);
    *out = views ? views->*slot : nullptr;
    return noErr;
}

} // namespace

OSStatus SetWindowDefaultButton(WindowRef inWindow, ControlRef inControl) {
    return Choose(inWindow, inControl, &WindowViews::defaultButton, true);
}

OSStatus SetWindowCancelButton(WindowRef inWindow, ControlRef inControl) {
    return Choose(inWindow, inControl, &WindowViews::cancelButton, false);
}

OSStatus GetWindowDefaultButton(WindowRef inWindow, ControlRef* outControl) {
    return Read(inWindow, outControl, &WindowViews::defaultButton);
}

OSStatus GetWindowCancelButton(WindowRef inWindow, ControlRef* outControl) {
    return Read(inWindow, outControl, &WindowViews::cancelButton);
}
