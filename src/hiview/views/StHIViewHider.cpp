/*
 * Tests the view's own visibility flag, whatever its superviews do; fView stays null when nothing
 * was hidden.
 */
#include "src/hiview/views/StHIViewHider.h"

StHIViewHider::StHIViewHider(const CHIView& view) {
    if (view.IsNull() || !HIViewIsLatentlyVisible(view)) return;
    CHIView(view).Hide();
    fView = view;
}

StHIViewHider::~StHIViewHider() {
    if (!fView.IsNull()) HIViewSetVisible(fView, true);
}
