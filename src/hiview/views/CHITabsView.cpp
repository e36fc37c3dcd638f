/*
 * Gives a tab view its pane-switching attachment when wrapped, and adjusts its tab names and
 * panes. Panes are found by an ID whose number is the tab's, from 1 to the control's maximum, and
 * missing ones are skipped.
 */
#include "src/hiview/views/CHITabsView.h"

#include "src/foundation/core/Fail.h"
#include "src/hiview/attachments/CHITabsViewAttachment.h"

#include "carbon/views/HIThemeControls.h"

CHITabsView::CHITabsView(const CHIView& view) : CHIView(view) {
    if (IsNull() ||
        HIViewAttachment::GetHIViewAttachmentFromControlBySignature(*this, CHITabsViewAttachment::kSignature))
        return;
    // The attachment belongs to the view, which deletes it with itself.
    new CHITabsViewAttachment(*this);
}

void CHITabsView::SetTabName(SInt32 tab, const TCFString& name) {
    ControlTabInfoRecV1 info{1, 0, name.StringRef()};
    FailOSErr(SetControlData(Get(), ControlPartCode(tab), kControlTabInfoTag, sizeof info, &info));
    Invalidate();
}

void CHITabsView::UncoverTabRow() {
    for (SInt32 tab = 1; tab <= GetMaximum(); ++tab) {
        CHIView pane = FindSubviewByID(CHITabsViewAttachment::kPaneSignature, tab, false);
        if (!pane.IsNull()) UncoverTabRow(pane);
    }
}

// The top moves down and the height shrinks by the same amount, so the bottom edge stays put. Each
// call shifts the frame again, so run it once per pane.
void CHITabsView::UncoverTabRow(CHIView pane) {
    HIRect frame = pane.Frame();
    frame.origin.y += kHIThemeTabHeight;
    frame.size.height -= kHIThemeTabHeight;
    pane.SetFrame(frame);
    FailOSErr(HIViewSetBoundsOrigin(pane, 0, kHIThemeTabHeight));
}
