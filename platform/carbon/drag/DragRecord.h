// What the Drag Manager keeps of one drag, shared by the files of this room
// only.
#pragma once

#include "carbon/drag/Drag.h"

#include <vector>

struct DragFlavor {
    FlavorType type = 0;
    FlavorFlags flags = 0;
    std::vector<UInt8> data;
};

struct DragItem {
    DragItemRef ref = 0;
    std::vector<DragFlavor> flavors;
    Rect bounds{};
};

struct OpaqueDragRef {
    std::vector<DragItem> items;
    // Made outside the program: its sender-only flavours are not ours to see.
    bool foreign = false;
    DragAttributes attributes = 0;
    WindowRef senderWindow = nullptr;
    Point origin{};
    Point mouse{};
    SInt16 modifiers = 0;
    SInt16 downModifiers = 0;
    SInt16 upModifiers = 0;
    StandardDropLocation standardDropLocation = kDragStandardDropLocationUnknown;
    AEDesc dropLocation{typeNull, nullptr};
    bool hasImage = false;
    // The hilite: window-local, in hiliteWindow; null when none is shown.
    RgnHandle hilite = nullptr;
    WindowRef hiliteWindow = nullptr;
    bool hiliteInside = false;
};

namespace carbon_internal {

// The drag when it is a live one made by NewDrag, else null.
OpaqueDragRef* LiveDrag(DragRef drag);
// Draws the drag's hilite into its window's port.
void DrawDragHilite(OpaqueDragRef& drag);
// Invalidates where the hilite is drawn and forgets it.
void ForgetDragHilite(OpaqueDragRef& drag);

} // namespace carbon_internal
