// The Drag Manager: a drag is a list of items, each with typed flavours of
// data, that TrackDrag carries over the program's windows. The windows hear
// of it through tracking handlers (enter handler, enter window, in window,
// leave window, leave handler) and, where it is let go, through receive
// handlers; a window with automatic drag tracking also passes it to the view
// under the mouse (HIView.h). Handlers installed for one window are called
// before those installed for every window (window null).
//
// Where the mouse goes during a drag is the presenter's: headless, the
// presenter gives TrackDrag a path of points (one tracking message per point,
// a tick of the clock between two points), or carries a drag that started
// outside the program (files from the desktop arrive as 'furl' items holding
// the file's URL in UTF-8, without a terminating zero).
//
// Image drags are available (Gestalt 'drag' bit 3). Main thread only.
#pragma once

#include "appleevents/AEDataModel.h"
#include "base/MacTypes.h"
#include "carbon/drawing/QuickDraw.h"
#include "carbon/events/Events.h"
#include "carbon/hiview/CoreGraphics.h"
#include "carbon/hiview/HIGeometry.h"
#include "carbon/hiview/HIView.h"
#include "carbon/windows/MacWindows.h"

// DragRef, DragTrackingMessage and its values (kDragTrackingEnterHandler 1,
// ...EnterWindow 2, ...InWindow 3, ...LeaveWindow 4, ...LeaveHandler 5) and
// dragNotAcceptedErr (-1857) are declared with the views (HIView.h).

using DragItemRef = UInt32;
using ItemReference = DragItemRef;
using FlavorType = OSType;
using FlavorFlags = UInt32;
using DragAttributes = UInt32;
using DragImageFlags = UInt32;
using StandardDropLocation = OSType;

inline constexpr OSErr badDragRefErr = -1850;
inline constexpr OSErr badDragItemErr = -1851;
inline constexpr OSErr badDragFlavorErr = -1852;
inline constexpr OSErr duplicateFlavorErr = -1853;
inline constexpr OSErr cantGetFlavorErr = -1854;
inline constexpr OSErr duplicateHandlerErr = -1855;
inline constexpr OSErr handlerNotFoundErr = -1856;
inline constexpr OSErr nonDragOriginatorErr = -1862;

// Gestalt 'drag' bits.
enum : SInt32 {
    gestaltDragMgrPresent = 0,
    gestaltDragMgrFloatingWind = 1,
    gestaltPPCDragLibPresent = 2,
    gestaltDragMgrHasImageSupport = 3,
    gestaltCanStartDragInFloatWindow = 4,
    gestaltSetDragImageUpdates = 5,
};

enum : FlavorFlags {
    flavorSenderOnly = 0x0001,
    flavorSenderTranslated = 0x0002,
    flavorNotSaved = 0x0004,
    flavorSystemTranslated = 0x0100,
    flavorDataPromised = 0x0200,
};

enum : DragAttributes {
    kDragHasLeftSenderWindow = 0x0001,
    kDragInsideSenderApplication = 0x0002,
    kDragInsideSenderWindow = 0x0004,
};

enum : DragImageFlags {
    kDragStandardTranslucency = 0,
    kDragDarkTranslucency = 1,
    kDragDarkerTranslucency = 2,
    kDragOpaqueTranslucency = 3,
    kDragRegionAndImage = 0x0010,
};

enum : StandardDropLocation {
    kDragStandardDropLocationTrash = 'trsh',
    kDragStandardDropLocationUnknown = 'unkn',
};

// Flavours the program and the system exchange (a file URL is typeFileURL,
// 'furl', of the descriptors).
enum : FlavorType {
    kDragFlavorTypeHFS = 'hfs ',
    kDragFlavorTypePromiseHFS = 'phfs',
    flavorTypeHFS = kDragFlavorTypeHFS,
    flavorTypePromiseHFS = kDragFlavorTypePromiseHFS,
    kDragPromisedFlavor = 'pHFS',
    kDragPromisedFlavorFindFile = 'rWm1',
};

using DragTrackingHandlerProcPtr = OSErr (*)(DragTrackingMessage message, WindowRef theWindow, void* handlerRefCon,
                                             DragRef theDrag);
using DragReceiveHandlerProcPtr = OSErr (*)(WindowRef theWindow, void* handlerRefCon, DragRef theDrag);
using DragTrackingHandlerUPP = DragTrackingHandlerProcPtr;
using DragReceiveHandlerUPP = DragReceiveHandlerProcPtr;
inline DragTrackingHandlerUPP NewDragTrackingHandlerUPP(DragTrackingHandlerProcPtr p) { return p; }
inline DragReceiveHandlerUPP NewDragReceiveHandlerUPP(DragReceiveHandlerProcPtr p) { return p; }
inline void DisposeDragTrackingHandlerUPP(DragTrackingHandlerUPP) {}
inline void DisposeDragReceiveHandlerUPP(DragReceiveHandlerUPP) {}

// --- Handlers. A handler is one procedure for one window (or all, null);
// installing the same pair twice is duplicateHandlerErr, removing one that
// is not there handlerNotFoundErr.
OSErr InstallTrackingHandler(DragTrackingHandlerUPP trackingHandler, WindowRef theWindow, void* handlerRefCon);
OSErr InstallReceiveHandler(DragReceiveHandlerUPP receiveHandler, WindowRef theWindow, void* handlerRefCon);
OSErr RemoveTrackingHandler(DragTrackingHandlerUPP trackingHandler, WindowRef theWindow);
OSErr RemoveReceiveHandler(DragReceiveHandlerUPP receiveHandler, WindowRef theWindow);

// --- Drags, items and flavours. Items are found by their reference number,
// given by the sender; a new reference adds an item at the end. A drag not
// made by NewDrag (or already disposed of) is badDragRefErr.
OSErr NewDrag(DragRef* theDrag);
OSErr DisposeDrag(DragRef theDrag);
// data may be null: the flavour is promised (its data comes later through
// SetDragItemFlavorData).
OSErr AddDragItemFlavor(DragRef theDrag, DragItemRef theItemRef, FlavorType theType, const void* dataPtr,
                        Size dataSize, FlavorFlags theFlags);
OSErr SetDragItemFlavorData(DragRef theDrag, DragItemRef theItemRef, FlavorType theType, const void* dataPtr,
                            Size dataSize, UInt32 dataOffset);
OSErr CountDragItems(DragRef theDrag, UInt16* numItems);
// index from 1; badDragItemErr outside the items.
OSErr GetDragItemReferenceNumber(DragRef theDrag, UInt16 index, DragItemRef* theItemRef);
OSErr CountDragItemFlavors(DragRef theDrag, DragItemRef theItemRef, UInt16* numFlavors);
// index from 1; badDragFlavorErr outside the flavours.
OSErr GetFlavorType(DragRef theDrag, DragItemRef theItemRef, UInt16 index, FlavorType* theType);
// badDragFlavorErr when the item has no such flavour; a sender-only flavour
// is hidden from a drag that came from outside the program.
OSErr GetFlavorFlags(DragRef theDrag, DragItemRef theItemRef, FlavorType theType, FlavorFlags* theFlags);
OSErr GetFlavorDataSize(DragRef theDrag, DragItemRef theItemRef, FlavorType theType, Size* dataSize);
// Copies at most *dataSize bytes from dataOffset and sets *dataSize to the
// count copied (0 at or beyond the end).
OSErr GetFlavorData(DragRef theDrag, DragItemRef theItemRef, FlavorType theType, void* dataPtr, Size* dataSize,
                    UInt32 dataOffset);
// Global coordinates.
OSErr SetDragItemBounds(DragRef theDrag, DragItemRef theItemRef, const Rect* itemBounds);
OSErr GetDragItemBounds(DragRef theDrag, DragItemRef theItemRef, Rect* itemBounds);

// --- Images
OSErr SetDragImage(DragRef theDrag, PixMapHandle imagePixMap, RgnHandle imageRgn, Point imageOffsetPt,
                   DragImageFlags theImageFlags);
OSStatus SetDragImageWithCGImage(DragRef inDrag, CGImageRef inCGImage, const HIPoint* inImageOffset,
                                 DragImageFlags inImageFlags);

// --- Tracking. Runs the drag from the mouse-down of theEvent until the
// button comes up. noErr when a receive handler took the drop or the drag
// ended on the trash; userCanceledErr when nothing took it. The outline
// region is in global coordinates.
OSErr TrackDrag(DragRef theDrag, const EventRecord* theEvent, RgnHandle theRegion);
// After a mouse-down at initialGlobalMouse: whether the mouse moved before
// the button came up (a drag begins).
Boolean WaitMouseMoved(Point initialGlobalMouse);

// --- Asking about a drag under way, from the handlers
OSErr GetDragAttributes(DragRef theDrag, DragAttributes* flags);
// Both global; the pinned mouse is the mouse.
OSErr GetDragMouse(DragRef theDrag, Point* mouse, Point* globalPinnedMouse);
OSErr SetDragMouse(DragRef theDrag, Point globalPinnedMouse);
OSErr GetDragOrigin(DragRef theDrag, Point* globalInitialMouse);
OSErr GetDragModifiers(DragRef theDrag, SInt16* modifiers, SInt16* mouseDownModifiers, SInt16* mouseUpModifiers);
// Where the drag was dropped: the trash ('trsh') or unknown ('unkn').
OSErr GetStandardDropLocation(DragRef theDrag, StandardDropLocation* outDropLocation);
OSErr SetStandardDropLocation(DragRef theDrag, StandardDropLocation dropLocation);
// A copy of the drop location's descriptor (null descriptor when none).
OSErr GetDropLocation(DragRef theDrag, AEDesc* dropLocation);
OSErr SetDropLocation(DragRef theDrag, const AEDesc* dropLocation);

// --- Hilite: one region per drag, in the local coordinates of the window
// the drag is over, drawn into the current port as a frame 2 pixels wide
// inside the region (inside) or outside it, and taken away by
// HideDragHilite, which invalidates where it was.
OSErr ShowDragHilite(DragRef theDrag, RgnHandle hiliteFrame, Boolean inside);
OSErr HideDragHilite(DragRef theDrag);
// Around a scroll of the hilited contents by (dH, dV) pixels.
OSErr DragPreScroll(DragRef theDrag, SInt16 dH, SInt16 dV);
OSErr DragPostScroll(DragRef theDrag);
OSErr UpdateDragHilite(DragRef theDrag, RgnHandle updateRgn);
OSErr GetDragHiliteColor(WindowRef window, RGBColor* color);
