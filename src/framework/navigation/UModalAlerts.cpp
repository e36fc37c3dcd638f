#include "src/framework/navigation/UModalAlerts.h"

#include "carbon/drawing/QuickDraw.h"
#include "carbon/events/Events.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/core/CSwitchboard.h"
#include "src/framework/views/CView.h"

namespace {
// Events 1 to 5: mouse-down, mouse-up, key-down, key-up, auto-key.
constexpr EventKind kLastInputEvent = autoKey;
} // namespace

void UModalAlerts::ProcessModalEvent(EventRecord& event) {
    GrafPtr savedPort = nullptr;
    GetPort(&savedPort);
    // The dialog drew in between: whatever port a view last prepared is
    // no longer set up for it.
    CView::ForceNextPrepare();
    CSwitchboard* switchboard = gApplication ? gApplication->GetSwitchboard() : nullptr;
    if (switchboard && (event.what == nullEvent || event.what > kLastInputEvent)) switchboard->DispatchEvent(&event);
    CView::ForceNextPrepare();
    SetPort(savedPort);
}
