// What the presenters give the Drag Manager: the way the mouse goes during
// the program's own drags, drags that come from outside the program, and the
// drag hilite they show. Not for the system's own code.
#pragma once

#include "carbon/drag/Drag.h"

#include <string>
#include <vector>

namespace carbon_internal {

// The next TrackDrag follows the path (global points), one tracking message
// at each point and a tick of the clock from one point to the next, and lets
// go at the last point, or on the trash.
void QueueDragPath(std::vector<Point> path, bool toTrash);
bool IsDragPathQueued();
// Carries a drag made outside the program along the path (global points)
// and drops it at the last point; TrackDrag's answer.
OSErr CarryForeignDrag(DragRef drag, const std::vector<Point>& path);
// A drag made outside the program whose mouse the presenter reports as it
// moves: begun at its first point over the program's windows, moved, then
// dropped (TrackDrag's answer) or abandoned when it leaves them. One at a
// time, and never during a drag the program tracks (paramErr).
OSErr BeginForeignDrag(DragRef drag, Point global);
OSErr MoveForeignDrag(Point global);
OSErr DropForeignDrag();
void AbandonForeignDrag();
bool IsForeignDragLive();
// One item per URL (reference numbers from 1 on), each with a 'furl' flavour
// of the URL's bytes.
OSErr AddFileURLItems(DragRef drag, const std::vector<std::string>& urls);
// Whether the drag shows a hilite now, and its bounds (window-local).
bool GetDragHiliteBounds(DragRef drag, Rect* bounds);

} // namespace carbon_internal
