#include "src/hiview/attachments/CHITabsViewAttachment.h"

#include "src/foundation/core/Fail.h"

CHITabsViewAttachment::CHITabsViewAttachment(const CHIView& view) : HIViewAttachment(view, kSignature) {
    FailOSErr(AddOneType(kEventClassControl, kEventControlValueFieldChanged));
    FailOSErr(AddOneType(kEventClassControl, kEventControlGetPartRegion));
    ShowSelectedTabOnly();
}

// Hidden before disabled, so a pane going away never draws dimmed first.
void CHITabsViewAttachment::ShowSelectedTabOnly() {
    CHIView tabs = GetView();
    SInt32 selected = tabs.GetValue();
    CHIView shown;
    for (SInt32 n = 1; n <= tabs.GetMaximum(); ++n) {
        CHIView pane = tabs.FindSubviewByID(kPaneSignature, n, false);
        if (pane.IsNull()) continue;
        if (n == selected) {
            pane.Enable();
            pane.Show();
            shown = pane;
        } else {
            pane.Hide();
            pane.Disable();
        }
    }
    if (!shown.IsNull()) HIViewAdvanceFocus(shown, 0);
    tabs.Invalidate();
}

OSStatus CHITabsViewAttachment::ProcessOtherEvent(EventHandlerCallRef callRef, TCarbonEvent& event) {
    if (event.GetClass() != kEventClassControl) return eventNotHandledErr;
    switch (event.GetKind()) {
    case kEventControlValueFieldChanged:
        ShowSelectedTabOnly();
        return eventNotHandledErr;
    case kEventControlGetPartRegion:
        return AddTabRowToStructure(callRef, event);
    default:
        return eventNotHandledErr;
    }
}

OSStatus CHITabsViewAttachment::AddTabRowToStructure(EventHandlerCallRef callRef, TCarbonEvent& event) {
    ControlPartCode part = kControlNoPart;
    event.GetParameter(kEventParamControlPart, typeControlPartCode, sizeof part, &part);
    if (part != kControlStructureMetaPart) return eventNotHandledErr;
    OSStatus status = CallNextEventHandler(callRef, event);
    RgnHandle region = nullptr;
    if (event.GetParameter(kEventParamControlRegion, &region) != noErr || !region) return status;
    HIRect bounds = GetView().Bounds();
    Rect row{short(bounds.origin.y), short(bounds.origin.x), short(short(bounds.origin.y) + kTabRowHeight),
             short(bounds.origin.x + bounds.size.width)};
    RgnHandle rowRegion = NewRgn();
    RectRgn(rowRegion, &row);
    UnionRgn(region, rowRegion, region);
    DisposeRgn(rowRegion);
    return status;
}
