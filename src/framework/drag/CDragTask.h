// One outgoing drag: its items and flavours, the outline the mouse drags
// (global coordinates) and, where image drags are available, a translucent
// image. Subclasses add the flavours and the outline; DoDrag runs the drag.
// Drag Manager failures are thrown with their status.
#pragma once

#include "carbon/drag/Drag.h"
#include "corefoundation/CFString.h"

class CScreenBuffer;

class CDragTask {
public:
    explicit CDragTask(const EventRecord& event);
    virtual ~CDragTask();
    CDragTask(const CDragTask&) = delete;
    CDragTask& operator=(const CDragTask&) = delete;

    // AddFlavors, then, when the drag has items, MakeDragRegion and the
    // tracking.
    virtual void DoDrag();
    virtual void AddFlavors(DragRef) {}
    virtual void MakeDragRegion(DragRef, RgnHandle) {}

    void AddFlavor(ItemReference item, FlavorType type, const void* data, Size size, FlavorFlags flags);
    // 'utxt' with the UTF-16 characters and, when the text converts to a
    // traditional encoding, 'TEXT' with its bytes.
    void AddString(ItemReference item, CFStringRef text, FlavorFlags flags);
    // The region's 1-pixel outline, in global coordinates, joins the drag's
    // outline, and its bounds become the item's. The caller keeps region.
    void SetItemRegion(ItemReference item, RgnHandle region);
    // A buffer over the rectangle (global) for the drag image; null when
    // image drags are unavailable or the buffer cannot be made.
    CScreenBuffer* AllocateScreenBuffer(const Rect& rect);
    // The task keeps mask from now on; nothing without a buffer.
    void SetDragImage(Point offset, RgnHandle mask, DragImageFlags flags);

    // 0 when the count fails.
    UInt16 CountItems();
    bool DraggedToTrash();
    DragRef GetDragReference() const { return fDrag; }

private:
    static bool ImageDragsAvailable();

    DragRef fDrag = nullptr;
    RgnHandle fOutline = nullptr;
    EventRecord fEvent;
    CScreenBuffer* fBuffer = nullptr;
    RgnHandle fMask = nullptr;
};
