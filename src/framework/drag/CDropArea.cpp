/*
 * Turns the Drag Manager's two callbacks into calls on the registered areas. Tracking messages
 * pick the area under the mouse and keep it in sCurrentDropArea, calling EnterDropArea,
 * InsideDropArea and LeaveDropArea as it changes; the receive handler looks nothing up and
 * delivers to the area that tracking left current. An area must be given its window through
 * IDropArea after construction before it can be found. Exceptions from the areas' methods end here
 * as status codes.
 */
#include "src/framework/drag/CDropArea.h"

#include "base/Clock.h"
#include "base/Gestalt.h"
#include "base/MacErrors.h"
#include "src/foundation/collections/CArray.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/framework/drag/CAutoScrollArea.h"
#include "src/framework/drag/CDropChore.h"
#include "src/framework/drag/CDropData.h"
#include "src/framework/navigation/StDropAreaSuppressDrops.h"
#include "src/framework/views/CView.h"

#include <algorithm>
#include <exception>

CArray* CDropArea::sDropAreaList = nullptr;
CDropArea* CDropArea::sCurrentDropArea = nullptr;
CDropArea* CDropArea::sCurrentAutoscrollArea = nullptr;
UInt32 CDropArea::sAutoscrollTimer = 0;
// Decides whether the next area entered is hilited: taken from the drag's attributes when tracking
// starts, then set by LeaveCurrent until the next drag.
bool CDropArea::sDragHasLeftSender = false;

namespace {

bool DragManagerPresent() {
    SInt32 response = 0;
    return Gestalt(gestaltDragMgrAttr, &response) == noErr && (response & (1 << gestaltDragMgrPresent));
}

bool IsSheet(WindowRef window) {
    WindowClass windowClass = 0;
    GetWindowClass(window, &windowClass);
    return windowClass == kSheetWindowClass || windowClass == kSheetAlertWindowClass;
}

bool IsModal(WindowRef window) {
    WindowClass windowClass = 0;
    GetWindowClass(window, &windowClass);
    switch (windowClass) {
    case kAlertWindowClass:
    case kMovableAlertWindowClass:
    case kModalWindowClass:
    case kMovableModalWindowClass:
    case kSheetWindowClass:
    case kSheetAlertWindowClass:
        return true;
    default:
        return false;
    }
}

bool HasSheet(WindowRef window) {
    for (WindowRef w = GetWindowList(); w; w = GetNextWindow(w)) {
        WindowRef parent = nullptr;
        if (IsSheet(w) && IsWindowVisible(w) && GetSheetWindowParent(w, &parent) == noErr && parent == window)
            return true;
    }
    return false;
}

// Restores the port however a handler ends, since FocusDropArea and the other hooks may change it.
class PortSaver {
public:
    PortSaver() {
        GetPort(&fPort);
        CView::ForceNextPrepare();
    }
    ~PortSaver() {
        SetPort(fPort);
        CView::ForceNextPrepare();
    }

private:
    GrafPtr fPort = nullptr;
};

} // namespace

CDropArea::CDropArea() {
    InstallHandlersOnce();
    if (!sDropAreaList) sDropAreaList = new CArray(sizeof(Entry), 3);
}

CDropArea::~CDropArea() {
    if (sDropAreaList) {
        for (long i = sDropAreaList->GetNumItems(); i >= 1; --i) {
            Entry entry{};
            sDropAreaList->GetArrayItem(&entry, i);
            if (entry.area == this) {
                sDropAreaList->DeleteItem(i);
                break;
            }
        }
    }
    // An area can be destroyed in mid-drag; the next message would otherwise call into it.
    if (sCurrentDropArea == this) sCurrentDropArea = nullptr;
    if (sCurrentAutoscrollArea == this) sCurrentAutoscrollArea = nullptr;
    // A drop read for this area and not yet delivered goes nowhere.
    CDropChore::ForgetArea(this);
}

void CDropArea::InstallHandlersOnce() {
    static bool installed = false;
    if (installed || !DragManagerPresent()) return;
    FailOSErr(InstallTrackingHandler(HandleDragTracking, nullptr, nullptr));
    OSErr err = InstallReceiveHandler(HandleDragReceive, nullptr, nullptr);
    if (err != noErr) {
        // Both handlers or neither: with the tracking handler left in, the next construction would
        // try to install it again.
        RemoveTrackingHandler(HandleDragTracking, nullptr);
        FailOSErr(err);
    }
    installed = true;
}

void CDropArea::IDropArea(WindowRef window, bool registerArea) {
    fWindow = window;
    if (registerArea && window && DragManagerPresent()) {
        Entry entry{this, window};
        sDropAreaList->Add(&entry);
    }
    // Called here because a virtual call from the constructor would not reach a subclass's table.
    InitFlavorTable();
}

void CDropArea::AcceptFlavors(const OSType* types, short count) {
    // Codes past the fifth are dropped without notice: 7 become 5, and a negative count becomes 0.
    count = std::clamp<short>(count, 0, kMaxFlavors);
    std::copy(types, types + count, fFlavors);
    fFlavorCount = count;
}

void CDropArea::SuppressDrops() { StDropAreaSuppressDrops::SuppressDrops(); }

void CDropArea::ContinueDrops() { StDropAreaSuppressDrops::ContinueDrops(); }

// --- Acceptance

bool CDropArea::DragIsAcceptable(DragRef drag) {
    if (!CircumstancesAreAcceptable()) return false;
    UInt16 count = 0;
    if (CountDragItems(drag, &count) != noErr) return false;
    for (UInt16 i = 1; i <= count; ++i) {
        ItemReference item = 0;
        if (GetDragItemReferenceNumber(drag, i, &item) == noErr && ItemIsAcceptable(drag, item)) return true;
    }
    return false;
}

// A window under a sheet refuses drops, though the sheet itself may take them. Behind a modal
// front window only areas in sheets accept; behind any other, or with no front window, an area
// accepts.
bool CDropArea::CircumstancesAreAcceptable() {
    if (!fWindow || StDropAreaSuppressDrops::IsSuppressing()) return false;
    if (!IsSheet(fWindow) && HasSheet(fWindow)) return false;
    WindowRef front = FrontWindow();
    if (front == fWindow) return true;
    if (front && IsModal(front)) return IsSheet(fWindow);
    return true;
}

bool CDropArea::ItemIsAcceptable(DragRef drag, ItemReference item) {
    FlavorFlags flags = 0;
    for (short i = 0; i < fFlavorCount; ++i) {
        // Asking for the flags tests for the flavour without fetching its data. With an empty
        // table nothing matches, so an area that reads its own items must override this or
        // DragIsAcceptable.
        if (GetFlavorFlags(drag, item, fFlavors[i], &flags) == noErr) return true;
        // Files from the desktop come as file URLs: an area that takes files
        // takes them too, as the drop itself does.
        if (fFlavors[i] == kDragFlavorTypeHFS &&
            (GetFlavorFlags(drag, item, kDragFlavorTypePromiseHFS, &flags) == noErr ||
             GetFlavorFlags(drag, item, typeFileURL, &flags) == noErr))
            return true;
    }
    return false;
}

// --- Entering and leaving

void CDropArea::EnterDropArea(DragRef drag, bool hilite) {
    if (hilite) {
        FocusDropArea();
        // Set before the hook because the base HiliteDropArea clears it again, which tells
        // LeaveDropArea that there is nothing to unhilite.
        fHilited = true;
        HiliteDropArea(drag);
    }
    fInsertionShown = true;
    ShowInsertionPoint();
}

void CDropArea::LeaveDropArea(DragRef drag) {
    if (fInsertionShown) {
        fInsertionShown = false;
        HideInsertionPoint();
    }
    if (fHilited) {
        FocusDropArea();
        fHilited = false;
        UnhiliteDropArea(drag);
    }
    fInArea = false;
}

// --- The handlers

OSErr CDropArea::StatusOf(std::exception_ptr failure) {
    // Rethrowing lets the catch clauses sort the failure by type; one that carries no code is
    // reported as a refused drag.
    try {
        std::rethrow_exception(failure);
    } catch (const LException& e) {
        return OSErr(e.GetErrorCode());
    } catch (SInt32 code) {
        return OSErr(code);
    } catch (...) {
        return dragNotAcceptedErr;
    }
}

OSErr CDropArea::HandleDragTracking(DragTrackingMessage message, WindowRef window, void*, DragRef drag) {
    PortSaver port;
    try {
        switch (message) {
        case kDragTrackingEnterHandler:
            StartTracking(drag);
            break;
        case kDragTrackingInWindow:
            InTrackingWindow(window, drag);
            break;
        case kDragTrackingLeaveWindow:
            LeaveCurrent(drag);
            sCurrentAutoscrollArea = nullptr;
            CAutoScrollArea::ResetCurrent();
            break;
        default:
            break;
        }
    } catch (...) {
        return StatusOf(std::current_exception());
    }
    return noErr;
}

void CDropArea::StartTracking(DragRef drag) {
    DragAttributes attributes = 0;
    GetDragAttributes(drag, &attributes);
    sDragHasLeftSender = (attributes & kDragHasLeftSenderWindow) != 0;
    sCurrentDropArea = nullptr;
    sCurrentAutoscrollArea = nullptr;
    CAutoScrollArea::ResetCurrent();
}

void CDropArea::LeaveCurrent(DragRef drag) {
    CDropArea* current = sCurrentDropArea;
    // Cleared first, so that an exception from LeaveDropArea cannot leave the area current.
    sCurrentDropArea = nullptr;
    if (current) current->LeaveDropArea(drag);
    // Set even with no current area, so a drag that crosses empty window space gets its hilite on
    // return.
    sDragHasLeftSender = true;
}

void CDropArea::InTrackingWindow(WindowRef window, DragRef drag) {
    Point mouse{};
    GetDragMouse(drag, &mouse, nullptr);

    CAutoScrollArea::TrackDrag(drag, mouse);

    if (CDropArea* area = FindDropArea(window, mouse, drag)) {
        // Stays set while the mouse is in the autoscroll zone outside the area, so a release there
        // still drops into it.
        area->fInArea = true;
        if (area != sCurrentDropArea) {
            // Coming from nowhere is not leaving: a drag that starts over
            // its own area stays unhilited there.
            if (sCurrentDropArea) LeaveCurrent(drag);
            sCurrentDropArea = area;
            sCurrentAutoscrollArea = nullptr;
            area->EnterDropArea(drag, sDragHasLeftSender);
        }
        area->InsideDropArea(drag);
        return;
    }
    CDropArea* current = sCurrentDropArea;
    if (current && current->PointInAutoscrollArea(mouse)) {
        if (current == sCurrentAutoscrollArea) {
            if (TickCount() > sAutoscrollTimer) current->Autoscroll(drag, mouse);
        } else {
            sCurrentAutoscrollArea = current;
            // The first message in the zone only starts the wait: at tick 1000 the timer is 1010,
            // and messages from tick 1011 on each scroll one step.
            sAutoscrollTimer = TickCount() + kAutoscrollDelay;
        }
        return;
    }
    LeaveCurrent(drag);
}

CDropArea* CDropArea::FindDropArea(WindowRef window, Point global, DragRef drag) {
    if (!sDropAreaList) return nullptr;
    // From the end, so the latest registered of overlapping areas wins; one that refuses the drag
    // is passed over and an earlier one may take it.
    for (long i = sDropAreaList->GetNumItems(); i >= 1; --i) {
        Entry entry{};
        sDropAreaList->GetArrayItem(&entry, i);
        if (entry.window == window && entry.area->PointInDropArea(global) && entry.area->DragIsAcceptable(drag))
            return entry.area;
    }
    return nullptr;
}

OSErr CDropArea::HandleDragReceive(WindowRef, void*, DragRef drag) {
    CDropArea* area = sCurrentDropArea;
    if (!area || !area->fInArea) return dragNotAcceptedErr;
    PortSaver port;
    try {
        area->DoDragReceive(drag);
    } catch (...) {
        return StatusOf(std::current_exception());
    }
    return noErr;
}

void CDropArea::DoDragReceive(DragRef drag) {
    // With a table, the data is read now, while the drag is still valid, and delivered later by a
    // chore.
    if (fFlavorCount > 0) {
        CreateDropChore(drag);
        return;
    }
    DragAttributes attributes = 0;
    GetDragAttributes(drag, &attributes);
    UInt16 count = 0;
    CountDragItems(drag, &count);
    for (UInt16 i = 1; i <= count; ++i) {
        ItemReference item = 0;
        if (GetDragItemReferenceNumber(drag, i, &item) != noErr) continue;
        // ReceiveDragItem may change the port, so each item is focused afresh; the conversion
        // below depends on it.
        CView::ForceNextPrepare();
        FocusDropArea();
        Rect bounds{};
        GetDragItemBounds(drag, item, &bounds);
        // A Point is v then h. The bounds are global: with the port's origin at h 100, v 50, left
        // 120 and top 70 become 20 and 20.
        Point topLeft{bounds.top, bounds.left};
        Point bottomRight{bounds.bottom, bounds.right};
        GlobalToLocal(&topLeft);
        GlobalToLocal(&bottomRight);
        Rect local{topLeft.v, topLeft.h, bottomRight.v, bottomRight.h};
        ReceiveDragItem(drag, attributes, item, local);
    }
}

void CDropArea::CreateDropChore(DragRef drag) {
    // The chore owns the data from here; null means nothing to deliver, and no chore is made.
    if (CDropData* data = CreateDropData(drag)) CDropChore::Assign(this, data);
}
