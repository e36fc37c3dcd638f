// What a standard alert or sheet looks like before a user: a window of its
// own with the message, the explanation below it and the buttons along the
// bottom, the default one framed thicker. Only a presenter with a display
// asks for it; headless, alerts stay windows without pixels. Module-private.
#pragma once

#include "carbon/dialogs/DialogRecord.h"
#include "carbon/dialogs/StandardAlerts.h"

namespace carbon_internal {
// Sizes and draws the alert's window and places its buttons; an alert goes
// a third of the way down the main screen, a sheet below its parent's title
// bar. The window takes the message as its title, so that the desktop names
// it.
void GiveAlertFace(DialogRef alert, WindowRef parent);
// The button under a point of the alert's content (local); 0 for none.
DialogItemIndex AlertButtonAt(DialogRef alert, Point local);
} // namespace carbon_internal
