/*
 * Shows an icon reference that arrives as bevel button content: SetData keeps it and invalidates
 * the view, and Draw plots it afterwards. The reference is neither retained nor released here, so
 * its giver must keep it valid while it is shown.
 */
#include "src/ui/iteminfo/CInfoIconView.h"

#include "carbon/hiview/HIView.h"
#include "src/hiview/views/TViewRegistrar.h"

#include <cstring>

void CInfoIconView::Register() {
    // The static's initializer runs at the first call, so later calls don't register the class
    // again.
    static const OSStatus status = RegisterTViewPlusClass(TViewRegistrar<CInfoIconView>::ClassID(),
                                                          TViewRegistrar<CInfoIconView>::Construct);
    (void)status;
}

void CInfoIconView::Draw(RgnHandle, CGContextRef context) {
    if (!fIconRef) return;
    CGRect bounds = Bounds();
    IconTransformType transform = IsActive() ? IconTransformType(kTransformNone) : IconTransformType(kTransformDisabled);
    PlotIconRefInContext(context, &bounds, kAlignNone, transform, nullptr, kPlotIconRefNormalFlags, fIconRef);
}

// Other content is kept by the view system as for any view, and not drawn.
OSStatus CInfoIconView::SetData(OSType tag, ControlPartCode part, Size size, const void* buffer) {
    if (tag == kControlBevelButtonContentTag && buffer && size == Size(sizeof(ControlButtonContentInfo))) {
        ControlButtonContentInfo content;
        std::memcpy(&content, buffer, sizeof content);
        // Any other content type clears the reference, so Draw can't go on using one whose giver
        // may since have released it.
        fIconRef = content.contentType == kControlContentIconRef ? static_cast<IconRef>(content.u.iconRef) : nullptr;
        Invalidate();
    }
    return TViewPlus::SetData(tag, part, size, buffer);
}
