// The bevel button view behind the bevel procedures (32 to 47), shared by the
// Control Manager calls of this module only.
#pragma once

#include "carbon/hiview/HIView.h"

namespace carbon_internal {

// A bevel button in the window's content view at bounds in the window's
// local coordinates, visible, with the title.
OSStatus CreateBevelButtonView(WindowRef window, const Rect* bounds, CFStringRef title,
                               ControlRef* outControl);
bool IsBevelButton(ControlRef control);

} // namespace carbon_internal
