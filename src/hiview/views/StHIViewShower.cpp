/*
 * Mirrors StHIViewHider: fView is set only if the view was shown here, so only then is it hidden
 * again.
 */
#include "src/hiview/views/StHIViewShower.h"

StHIViewShower::StHIViewShower(const CHIView& view) {
    if (view.IsNull() || HIViewIsLatentlyVisible(view)) return;
    CHIView(view).Show();
    fView = view;
}

StHIViewShower::~StHIViewShower() {
    if (!fView.IsNull()) HIViewSetVisible(fView, false);
}
