#include "src/hiview/attachments/CHIViewFSDropTarget.h"

#include "src/foundation/core/Fail.h"
#include "src/hiview/attachments/HIViewFSDropTarget.h"

namespace {

// Views of other classes answer the same control data with objects of
// their own, so the answer is taken only when it is a well.
HIViewFSDropTarget* FindDropTarget(HIViewRef view) {
    if (!view) Fail(kNilObjectErr);
    TView* object = nullptr;
    Size actual = 0;
    OSStatus status = GetControlData(view, kControlNoPart, HIViewFSDropTarget::kThisTag, sizeof object, &object,
                                     &actual);
    auto* target = status == noErr ? dynamic_cast<HIViewFSDropTarget*>(object) : nullptr;
    if (!target) Fail(kNilObjectErr);
    return target;
}

} // namespace

CHIViewFSDropTarget::CHIViewFSDropTarget(HIViewRef view) : CHIView(view), fDropTarget(FindDropTarget(view)) {}

void CHIViewFSDropTarget::SetFSSpec(const TFSSpec& file) { fDropTarget->SetFSSpec(file); }

const TFSSpec& CHIViewFSDropTarget::GetFSSpec() const { return fDropTarget->GetFSSpec(); }
