// A receiver of drags in a window. One tracking handler and one receive
// handler, installed for all windows on the first construction, find the
// registered area under the mouse (the most recently registered first) that
// accepts the drag, tell it when the drag enters, moves within and leaves
// it, and have it receive the drop. An area with a table of accepted
// flavours reads the drop into a CDropData that an urgent chore hands to
// DropData at the next turn of the event loop, never inside the Drag
// Manager's callback; one without reads the items itself (ReceiveDragItem).
//
// A drag that starts over an area is not hilited there until it has once
// been elsewhere, so a list dragged from does not show itself as the target.
// Near an area that auto-scrolls, outside it, the drag scrolls it after 10
// ticks, one step per tracking message.
#pragma once

#include "carbon/drag/Drag.h"

#include <exception>

class CArray;
class CDropData;

class CDropArea {
public:
    static constexpr short kMaxFlavors = 5;
    // Ticks the drag waits near an area before it scrolls it.
    static constexpr UInt32 kAutoscrollDelay = 10;

    CDropArea();
    virtual ~CDropArea();
    CDropArea(const CDropArea&) = delete;
    CDropArea& operator=(const CDropArea&) = delete;

    void IDropArea(WindowRef window, bool registerArea);
    void SetDragWindow(WindowRef window) { fWindow = window; }
    WindowRef GetDragWindow() const { return fWindow; }

    virtual bool PointInDropArea(Point global) = 0;
    virtual bool PointInAutoscrollArea(Point) { return false; }
    virtual void Autoscroll(DragRef, Point) {}
    virtual void FocusDropArea() {}
    // At most kMaxFlavors codes, in the order they are preferred.
    virtual void AcceptFlavors(const OSType* types, short count);
    // The owner's hook for a drop; the caller frees the data afterwards.
    virtual void DropData(CDropData*) {}
    virtual void InitFlavorTable() { fFlavorCount = 0; }
    virtual void ShowInsertionPoint() {}
    virtual void HideInsertionPoint() {}
    virtual void TrackInsertionPoint(DragRef) {}
    virtual long FindInsertionPosition(DragRef) { return 0; }
    virtual void CreateDropChore(DragRef drag);
    // Null when the drag has no items, no acceptable flavour or its size is 0.
    virtual CDropData* CreateDropData(DragRef drag);
    virtual bool FindAcceptableFlavor(DragRef drag, OSType* flavor, Size* size);
    virtual void HiliteDropArea(DragRef) { fHilited = false; }
    virtual void UnhiliteDropArea(DragRef drag) { HideDragHilite(drag); }
    virtual bool DragIsAcceptable(DragRef drag);
    virtual bool CircumstancesAreAcceptable();
    virtual bool ItemIsAcceptable(DragRef drag, ItemReference item);
    virtual void EnterDropArea(DragRef drag, bool hilite);
    virtual void LeaveDropArea(DragRef drag);
    virtual void InsideDropArea(DragRef drag) { TrackInsertionPoint(drag); }
    virtual void DoDragReceive(DragRef drag);
    virtual void ReceiveDragItem(DragRef, DragAttributes, ItemReference, Rect&) {}

    bool IsInArea() const { return fInArea; }
    bool IsHilited() const { return fHilited; }
    bool IsInsertionShown() const { return fInsertionShown; }
    short GetFlavorCount() const { return fFlavorCount; }

    // Drops are refused while suppressed; the calls nest.
    static void SuppressDrops();
    static void ContinueDrops();

    static OSErr HandleDragTracking(DragTrackingMessage message, WindowRef window, void* refCon, DragRef drag);
    static OSErr HandleDragReceive(WindowRef window, void* refCon, DragRef drag);

protected:
    bool fInArea = false;
    bool fHilited = false;
    bool fInsertionShown = false;
    OSType fFlavors[kMaxFlavors]{};
    short fFlavorCount = 0;

private:
    struct Entry {
        CDropArea* area;
        WindowRef window;
    };

    static void InstallHandlersOnce();
    static void StartTracking(DragRef drag);
    static void InTrackingWindow(WindowRef window, DragRef drag);
    static CDropArea* FindDropArea(WindowRef window, Point global, DragRef drag);
    static void LeaveCurrent(DragRef drag);
    static OSErr StatusOf(std::exception_ptr failure);
    bool ReadFiles(DragRef drag, ItemReference item, OSType flavor, CDropData& data);
    bool ReadItem(DragRef drag, ItemReference item, OSType flavor, void* buffer, Size size);

    WindowRef fWindow = nullptr;

    static CArray* sDropAreaList;
    static CDropArea* sCurrentDropArea;
    static CDropArea* sCurrentAutoscrollArea;
    static UInt32 sAutoscrollTimer;
    static bool sDragHasLeftSender;
};
