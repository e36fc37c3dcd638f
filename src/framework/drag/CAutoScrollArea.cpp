#include "src/framework/drag/CAutoScrollArea.h"

#include "base/Clock.h"
#include "src/foundation/collections/CVoidPtrArray.h"

#include <algorithm>

namespace {

// Never freed: areas that outlive the program's statics still take
// themselves off it.
CVoidPtrArray& AutoScrollAreas() {
    static auto* areas = new CVoidPtrArray(3);
    return *areas;
}

double Now() { return double(MicrosecondsNow()) / 1e6; }

} // namespace

CAutoScrollArea* CAutoScrollArea::sCurrent = nullptr;

CAutoScrollArea::CAutoScrollArea() { AutoScrollAreas().Add(this); }

CAutoScrollArea::~CAutoScrollArea() {
    AutoScrollAreas().Remove(this);
    if (sCurrent == this) sCurrent = nullptr;
}

void CAutoScrollArea::AutoScrollBegin() { fLastTime = Now(); }

// One step for each tracking message: the presenter moves the mouse only
// between messages, so a loop here waiting for it to move would never end.
void CAutoScrollArea::AutoScrollMouseDragged(Point global) {
    double now = Now();
    double elapsed = std::min(now - fLastTime, kMaxStepSeconds);
    fLastTime = now;
    TimedAutoscroll(global, elapsed);
}

CAutoScrollArea* CAutoScrollArea::FindAutoScrollArea(DragRef drag, Point global) {
    CVoidPtrArray& areas = AutoScrollAreas();
    for (long i = 1; i <= areas.GetNumItems(); ++i) {
        auto* area = static_cast<CAutoScrollArea*>(areas.NthItem(i));
        if (area->InsideAutoScrollArea(drag, global)) return area;
    }
    return nullptr;
}

void CAutoScrollArea::TrackDrag(DragRef drag, Point global) {
    if (CAutoScrollArea* claimed = FindAutoScrollArea(drag, global)) {
        if (!sCurrent) claimed->AutoScrollBegin();
        sCurrent = claimed;
    }
    if (sCurrent) sCurrent->AutoScrollMouseDragged(global);
}
