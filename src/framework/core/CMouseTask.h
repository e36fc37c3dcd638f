// An undoable task that follows the mouse while the button is down: a pane's
// TrackMouse calls it when tracking begins, at every move and when the button
// comes up, with points in the pane's frame coordinates.
#pragma once

#include "src/foundation/graphics/LongPt.h"
#include "src/framework/core/CTask.h"

class CMouseTask : public CTask {
public:
    explicit CMouseTask(short nameIndex = 0) : CTask(nameIndex) {}

    virtual void BeginTracking(LongPt* /*start*/) {}
    virtual void KeepTracking(LongPt* /*current*/, LongPt* /*previous*/, LongPt* /*start*/) {}
    virtual void EndTracking(LongPt* /*current*/, LongPt* /*previous*/, LongPt* /*start*/) {}
};
