/*
 * Styles one control at a time: one helper replaces its font, the other climbs the view hierarchy
 * to learn whether a tab pane lies behind it.
 */
#include "src/ui/volumedialogs/CardControls.h"

#include "carbon/drawing/Fonts.h"
#include "carbon/hiview/HIView.h"
#include "src/foundation/graphics/CBackgroundEnvirons.h"
#include "src/framework/dialogs/CTabsControl.h"
#include "src/framework/views/CControl.h"

namespace {

constexpr short kSmallSize = 10;

} // namespace

void UseSmallSystemFont(CControl* control) {
    ControlFontStyleRec style{};
    style.flags = kControlUseFontMask | kControlUseSizeMask;
    style.font = applFont;
    style.size = kSmallSize;
    control->SetFontStyleRec(style);
}

void UseCardBackground(CControl* control, CView* panel) {
    // The walk begins with panel itself and ends at the nearest tabs control, so nested tabs still
    // add one background; a null panel adds none.
    for (CView* view = panel; view; view = view->GetEnclosure())
        if (dynamic_cast<CTabsControl*>(view)) {
            control->AppendEnvirons(
                new CBackgroundEnvirons(control, CBackgroundEnvirons::kTabPaneBackground));
            return;
        }
}
