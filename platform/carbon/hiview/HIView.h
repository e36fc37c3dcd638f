// HIView: the views of a window as one tree of controls. A view is a control
// (HIViewRef and ControlRef are one type): the classic control calls and the
// view calls work on the same object. Every window has a root view, made on
// first asking, covering the window's content with its origin at the
// content's top-left (the window port's local coordinates); the content view
// (kHIViewWindowContentID) lies in it at the same place and size. A view's
// frame is in its superview's coordinates, in floating point; its bounds
// origin (0,0 unless set) is where its own coordinates start. Subviews are
// kept in z-order, the first subview frontmost; a new subview goes in front.
//
// A view takes part in Carbon events: its target's parent is its superview's
// target, then the window's. The view calls send a view the control events
// its handlers expect (ControlEvents.h): value, title, hilite, activation,
// enabling, visibility and bounds changes after the change, the control data
// questions, hit tests, tracking and hits for clicks, focus parts, drags.
//
// Drawing: a view draws when asked ('cntl' 4 with a Core Graphics context).
// In a compositing window (kWindowCompositingAttribute) HIViewSetNeedsDisplay
// only marks the view's area: the area is redrawn, in z-order from the root
// down and back to front, into the window's backing store at EventAvail and
// at each pass of the event loop, or at once with HIViewRender. In another
// window the area becomes part of the window's update region.
//
// Views live as long as their references: HIObjectCreate gives one, the
// "creation reference", which stays with the view for its life in a
// superview; whoever takes a view out of its superview for good releases it
// once more. A window's disposal releases its root view, which releases its
// subviews. A view kept by another reference outlives its window, out of any
// tree. Main thread only.
#pragma once

#include "base/MacTypes.h"
#include "carbon/controls/Controls.h"
#include "carbon/drawing/Appearance.h"
#include "carbon/drawing/QuickDraw.h"
#include "carbon/events/Events.h"
#include "carbon/hiview/ControlEvents.h"
#include "carbon/hiview/CoreGraphics.h"
#include "carbon/hiview/HIGeometry.h"
#include "carbon/hiview/HIObject.h"
#include "carbon/menus/Menus.h"
#include "carbon/windows/HelpTags.h"
#include "carbon/windows/MacWindows.h"
#include "carbon/windows/Sheets.h"
#include "corefoundation/CFString.h"

// HIViewRef and HIViewPartCode are declared with the sheets (Sheets.h).

struct ControlID {
    OSType signature;
    SInt32 id;
};
using HIViewID = ControlID;

// The content view of every window.
inline constexpr HIViewID kHIViewWindowContentID = {'wind', 1};

struct ControlKind {
    OSType signature;
    OSType kind;
};

enum : OSType {
    kControlKindSignatureApple = 'appl',
    kControlKindHIView = 'hivw',
    kControlKindUserPane = 'upan',
    kControlKindPushButton = 'push',
    kControlKindCheckBox = 'cbox',
    kControlKindRadioButton = 'rdio',
    kControlKindRadioGroup = 'rgrp',
    kControlKindStaticText = 'stxt',
    kControlKindEditUnicodeText = 'eutx',
    kControlKindProgressBar = 'prgb',
    kControlKindTabs = 'tabs',
    kControlKindPopupButton = 'popb',
    kControlKindGroupBox = 'grpb',
    kControlKindImageView = 'imag',
    kControlKindHIScrollView = 'scrl',
    kControlKindBevelButton = 'bevl',
};

// Control data tags that every view answers when its handlers do not.
enum : ResType {
    // The view's kind, 8 bytes (read only).
    kControlKindTag = 'kind',
    // A CFStringRef: setting keeps a copy, getting gives a new reference.
    kControlStaticTextCFStringTag = 'cfst',
    kControlEditTextCFStringTag = 'cfst',
    // A ControlFontStyleRec, 24 bytes.
    kControlFontStyleTag = 'font',
    // A TruncCode, 2 bytes.
    kControlStaticTextTruncTag = 'trun',
    // A ControlTabInfoRecV1 for the tab of the part (1 up).
    kControlTabInfoTag = 'tabi',
    // A ControlButtonContentInfo.
    kControlBevelButtonContentTag = 'cont',
    kControlImageViewContentTag = 'cont',
    // A MenuRef.
    kControlPopupButtonMenuHandleTag = 'mhan',
};

inline constexpr OSStatus errMessageNotSupported = -30580;
inline constexpr OSStatus errDataNotSupported = -30581;
inline constexpr OSStatus errControlDoesntSupportFocus = -30582;
inline constexpr OSStatus errUnknownControl = -30584;
inline constexpr OSStatus errCouldntSetFocus = -30585;
inline constexpr OSStatus errNoRootControl = -30586;
inline constexpr OSStatus errRootAlreadyExists = -30587;
inline constexpr OSStatus errInvalidPartCode = -30588;
inline constexpr OSStatus errControlIsNotEmbedder = -30590;
inline constexpr OSStatus errDataSizeMismatch = -30591;
inline constexpr OSStatus errControlHiddenOrDisabled = -30592;
inline constexpr OSStatus errCantEmbedIntoSelf = -30594;
inline constexpr OSStatus errCantEmbedRoot = -30595;
inline constexpr OSStatus dragNotAcceptedErr = -1857;

// The font of a view's text: which fields count is said by flags.
enum : SInt16 {
    kControlUseFontMask = 0x0001,
    kControlUseFaceMask = 0x0002,
    kControlUseSizeMask = 0x0004,
    kControlUseForeColorMask = 0x0008,
    kControlUseBackColorMask = 0x0010,
    kControlUseModeMask = 0x0020,
    kControlUseJustMask = 0x0040,
    // The fields flagged are laid over the view's own font, not in its place.
    kControlAddToMetaFontMask = 0x0080,
};

// Theme fonts stand as negative font numbers.
enum : SInt16 {
    kControlFontBigSystemFont = -1,
    kControlFontSmallSystemFont = -2,
    kControlFontSmallBoldSystemFont = -3,
    kControlFontViewSystemFont = -4,
};

struct ControlFontStyleRec {
    SInt16 flags;
    SInt16 font;
    SInt16 size;
    SInt16 style;
    SInt16 mode;
    SInt16 just;
    RGBColor foreColor;
    RGBColor backColor;
};
static_assert(sizeof(ControlFontStyleRec) == 24);

using ControlContentType = SInt16;
enum : ControlContentType {
    kControlContentTextOnly = 0,
    kControlContentIconSuiteHandle = 129,
    kControlContentIconRef = 132,
    kControlContentCGImageRef = 134,
};

struct ControlButtonContentInfo {
    ControlContentType contentType;
    union {
        SInt16 resID;
        CGImageRef imageRef;
        void* iconRef;
        Handle iconSuite;
    } u;
};

struct ControlTabInfoRecV1 {
    SInt16 version; // 1
    SInt16 iconSuiteID;
    CFStringRef name;
};

// A command sent from a view, menu or window.
enum : UInt32 {
    kHICommandFromMenu = 1 << 0,
    kHICommandFromControl = 1 << 1,
    kHICommandFromWindow = 1 << 2,
};

struct HICommandExtended {
    UInt32 attributes;
    UInt32 commandID;
    union {
        ControlRef control;
        WindowRef window;
        struct {
            MenuRef menuRef;
            MenuItemIndex menuItemIndex;
        } menu;
    } source;
};

// --- The tree

HIViewRef HIViewGetRoot(WindowRef inWindow);
// The root of a window that has one; errNoRootControl otherwise.
OSErr GetRootControl(WindowRef inWindow, ControlRef* outControl);
// The root, made now; errRootAlreadyExists when there is one.
OSErr CreateRootControl(WindowRef inWindow, ControlRef* outControl);
// paramErr when the subview has a superview already; errCantEmbedIntoSelf
// into itself or one of its subviews; errCantEmbedRoot for a window's root.
// The new subview goes in front of its siblings; the superview hears
// 'cntl' 152 and the subview 'cntl' 159 when its window changed.
OSStatus HIViewAddSubview(HIViewRef inNewParent, HIViewRef inNewChild);
// The view keeps its references: the caller releases it when it is done.
OSStatus HIViewRemoveFromSuperview(HIViewRef inView);
HIViewRef HIViewGetSuperview(HIViewRef inView);
HIViewRef HIViewGetFirstSubview(HIViewRef inView);
HIViewRef HIViewGetLastSubview(HIViewRef inView);
// The sibling behind, or in front of, the view.
HIViewRef HIViewGetNextView(HIViewRef inView);
HIViewRef HIViewGetPreviousView(HIViewRef inView);
OSErr EmbedControl(ControlRef inControl, ControlRef inContainer);
OSErr GetSuperControl(ControlRef inControl, ControlRef* outParent);
OSErr CountSubControls(ControlRef inControl, UInt16* outNumChildren);
// Index 1 is the frontmost subview.
OSErr GetIndexedSubControl(ControlRef inControl, UInt16 inIndex, ControlRef* outSubControl);

using HIViewZOrderOp = UInt32;
enum : HIViewZOrderOp {
    kHIViewZOrderAbove = 1,
    kHIViewZOrderBelow = 2,
};
// Above or below inOther, a sibling; null: above or below all siblings.
OSStatus HIViewSetZOrder(HIViewRef inView, HIViewZOrderOp inOp, HIViewRef inOther);

// The view with the id below the start view, at any depth, the start view
// included; errUnknownControl when none.
OSStatus HIViewFindByID(HIViewRef inStartView, HIViewID inID, HIViewRef* outView);
OSStatus GetControlByID(WindowRef inWindow, const ControlID* inID, ControlRef* outControl);

// --- Geometry

OSStatus HIViewGetFrame(HIViewRef inView, HIRect* outRect);
// Sends 'cntl' 154 when the frame changed, redraws old and new areas.
OSStatus HIViewSetFrame(HIViewRef inView, const HIRect* inRect);
OSStatus HIViewMoveBy(HIViewRef inView, CGFloat inDX, CGFloat inDY);
OSStatus HIViewPlaceInSuperviewAt(HIViewRef inView, CGFloat inX, CGFloat inY);
// The view's own coordinates: its bounds origin and its frame's size.
OSStatus HIViewGetBounds(HIViewRef inView, HIRect* outRect);
// Scrolls what the view shows: subviews and drawing move by the opposite.
OSStatus HIViewSetBoundsOrigin(HIViewRef inView, CGFloat inX, CGFloat inY);
// From one view's coordinates to another's in the same window; null stands
// for the window's root view.
OSStatus HIViewConvertPoint(HIPoint* ioPoint, HIViewRef inSourceView, HIViewRef inDestView);
OSStatus HIViewConvertRect(HIRect* ioRect, HIViewRef inSourceView, HIViewRef inDestView);
OSStatus HIViewConvertRegion(RgnHandle ioRgn, HIViewRef inSourceView, HIViewRef inDestView);

// The frontmost visible subview whose frame holds the point (the view's
// coordinates); with inDeep the deepest such view below it. Null (noErr)
// when none.
OSStatus HIViewGetSubviewHit(HIViewRef inView, const HIPoint* inPoint, Boolean inDeep, HIViewRef* outView);
// The view that a mouse event is for: the deepest visible view at or below
// inView under the event's window mouse location ('wmou', root coordinates),
// inView itself when no subview is there.
OSStatus HIViewGetViewForMouseEvent(HIViewRef inView, EventRef inEvent, HIViewRef* outView);
// The part the view answers to its hit test ('cntl' 3), 0 when unanswered.
OSStatus HIViewGetPartHit(HIViewRef inView, const HIPoint* inPoint, HIViewPartCode* outPart);
// The deepest visible view under a point of the window's content (local
// coordinates) and its part; null when the point is outside the content.
ControlRef FindControlUnderMouse(Point inWhere, WindowRef inWindow, ControlPartCode* outPart);

// The view's preferred size ('cntl' 1003): its frame moved to the optimal
// size, and the baseline offset.
OSErr GetBestControlRect(ControlRef inControl, Rect* outRect, SInt16* outBaseLineOffset);
OSStatus HIViewGetSizeConstraints(HIViewRef inView, HISize* outMinSize, HISize* outMaxSize);
// The part's region ('cntl' 101) in the window's local coordinates.
OSStatus GetControlRegion(ControlRef inControl, ControlPartCode inPart, RgnHandle outRegion);

// --- Drawing

OSStatus HIViewSetNeedsDisplay(HIViewRef inView, Boolean inNeedsDisplay);
OSStatus HIViewSetNeedsDisplayInRect(HIViewRef inView, const HIRect* inRect, Boolean inNeedsDisplay);
OSStatus HIViewSetNeedsDisplayInRegion(HIViewRef inView, RgnHandle inRgn, Boolean inNeedsDisplay);
Boolean HIViewGetNeedsDisplay(HIViewRef inView);
// Redraws what needs it of the view's window now (compositing windows).
OSStatus HIViewRender(HIViewRef inView);
// The view tree of a window drawn into its port: the whole of it, or the
// part within the region (local coordinates), for windows that do not
// composite.
void DrawControls(WindowRef theWindow);
void UpdateControls(WindowRef inWindow, RgnHandle inUpdateRegion);
// A picture of the view and its subviews as they draw now, and its frame.
OSStatus HIViewCreateOffscreenImage(HIViewRef inView, OptionBits inOptions, HIRect* outFrame,
                                    CGImageRef* outImage);

// --- Visibility and state

// Showing or hiding sends 'cntl' 157 and redraws the view's area.
OSStatus HIViewSetVisible(HIViewRef inView, Boolean inVisible);
// Visible with all its superviews; IsControlVisible answers the same.
Boolean HIViewIsVisible(HIViewRef inView);
// The view's own flag, whatever its superviews'.
Boolean HIViewIsLatentlyVisible(HIViewRef inView);
// Active and enabled with all superviews; the latent state is the view's own.
Boolean HIViewIsActive(HIViewRef inView, Boolean* outIsLatentActive);
Boolean HIViewIsEnabled(HIViewRef inView, Boolean* outIsLatentEnabled);
OSErr EnableControl(ControlRef inControl);
OSErr DisableControl(ControlRef inControl);
Boolean IsControlEnabled(ControlRef inControl);
Boolean IsControlHilited(ControlRef inControl);

// 32-bit values: setting one keeps value within minimum..maximum and sends
// 'cntl' 151 when the value changed.
SInt32 GetControl32BitValue(ControlRef theControl);
void SetControl32BitValue(ControlRef theControl, SInt32 newValue);
SInt32 GetControl32BitMinimum(ControlRef theControl);
void SetControl32BitMinimum(ControlRef theControl, SInt32 newMinimum);
SInt32 GetControl32BitMaximum(ControlRef theControl);
void SetControl32BitMaximum(ControlRef theControl, SInt32 newMaximum);

// The title; setting sends 'cntl' 158. A copy is a new reference, an empty
// string for a view without title.
OSStatus SetControlTitleWithCFString(ControlRef inControl, CFStringRef inString);
OSStatus CopyControlTitleAsCFString(ControlRef inControl, CFStringRef* outString);

OSStatus GetControlID(ControlRef inControl, ControlID* outID);
OSStatus SetControlID(ControlRef inControl, const ControlID* inID);
// A view with a command sends it ('cmds' 1, from a control) when hit.
OSStatus SetControlCommandID(ControlRef inControl, UInt32 inCommandID);
OSStatus GetControlCommandID(ControlRef inControl, UInt32* outCommandID);
// The 'kind' its handlers answer, else the view's own kind.
OSStatus GetControlKind(ControlRef inControl, ControlKind* outControlKind);
OSStatus GetControlFeatures(ControlRef inControl, UInt32* outFeatures);
OSStatus HIViewChangeFeatures(HIViewRef inView, UInt32 inFeaturesToSet, UInt32 inFeaturesToClear);

// Control data by part and tag: asked of the view's handlers first ('cntl'
// 104 and 103), then answered for the tags above. A buffer of the wrong size
// answers errDataSizeMismatch (the size needed in actualSize, the buffer
// untouched); an unknown tag errDataNotSupported. Addresses are 8 bytes.
OSErr GetControlData(ControlRef inControl, ControlPartCode inPart, ResType inTagName, Size inBufferSize,
                     void* inBuffer, Size* outActualSize);
OSErr SetControlData(ControlRef inControl, ControlPartCode inPart, ResType inTagName, Size inSize,
                     const void* inData);
OSErr GetControlDataSize(ControlRef inControl, ControlPartCode inPart, ResType inTagName, Size* outMaxSize);
MenuRef GetControlPopupMenuHandle(ControlRef control);
void SetControlPopupMenuHandle(ControlRef control, MenuRef popupMenu);

// --- Clicks and keys

// A click at a point of the view's window (local coordinates) in the view:
// the click interception ('cntl' 16, with the mouse event as 'evnt') goes up
// from the view's superview, and a handled one ends the click; then the hit
// test, tracking ('cntl' 51, else the part is hilited while the button is
// down and counts where it comes up) and, on a part, the hit ('cntl' 1) and
// the view's command. Answers the part hit, 0 for none. An inactive, disabled
// or hidden view takes no click.
ControlPartCode HandleControlClick(ControlRef inControl, Point inWhere, EventModifiers inModifiers,
                                   ControlActionUPP inAction);
// A key for the view: 'text' 2 with the text and the raw key event. Answers
// the part focused afterwards, 0 when the view did not take the key.
ControlPartCode HandleControlKey(ControlRef inControl, SInt16 inKeyCode, SInt16 inCharCode,
                                 EventModifiers inModifiers);

// Keyboard focus per window: the focused view hears 'cntl' 7 with its new
// part, the view losing focus with part 0.
OSErr SetKeyboardFocus(WindowRef inWindow, ControlRef inControl, ControlPartCode inPart);
OSErr GetKeyboardFocus(WindowRef inWindow, ControlRef* outControl);
OSErr ClearKeyboardFocus(WindowRef inWindow);
// To the next (previous) visible, enabled view that supports focus, in tree
// order, wrapping round.
OSErr AdvanceKeyboardFocus(WindowRef inWindow);
OSErr ReverseKeyboardFocus(WindowRef inWindow);
// The same within the views below and including inRootForFocus: from the
// focused view when it is among them, else from the first (the last with
// shiftKey, which goes backwards). paramErr for a view in no window.
OSStatus HIViewAdvanceFocus(HIViewRef inRootForFocus, EventModifiers inModifiers);

// The window's default and cancel buttons, views of the window or none. The
// default button draws as such ('dflt'); the one it replaces no longer does.
// A view of another window is refused with errUnknownControl.
OSStatus SetWindowDefaultButton(WindowRef inWindow, ControlRef inControl);
OSStatus SetWindowCancelButton(WindowRef inWindow, ControlRef inControl);
OSStatus GetWindowDefaultButton(WindowRef inWindow, ControlRef* outControl);
OSStatus GetWindowCancelButton(WindowRef inWindow, ControlRef* outControl);

// --- Drag tracking
//
// A drag over a window with automatic drag tracking goes to the deepest view
// under it that has drag tracking on: 'cntl' 18 when it enters (the view
// takes the drag when it answers 'cldg' true), 19 as it moves within, 20
// when it leaves, 21 when dropped. The Drag Manager drives it.
using DragRef = struct OpaqueDragRef*;
using DragTrackingMessage = SInt16;
enum : DragTrackingMessage {
    kDragTrackingEnterHandler = 1,
    kDragTrackingEnterWindow = 2,
    kDragTrackingInWindow = 3,
    kDragTrackingLeaveWindow = 4,
    kDragTrackingLeaveHandler = 5,
};
OSStatus SetControlDragTrackingEnabled(ControlRef theControl, Boolean tracks);
OSStatus IsControlDragTrackingEnabled(ControlRef theControl, Boolean* tracks);
OSStatus SetAutomaticControlDragTrackingEnabledForWindow(WindowRef theWindow, Boolean tracks);
OSStatus IsAutomaticControlDragTrackingEnabledForWindow(WindowRef theWindow, Boolean* tracks);
// The drag's step over the window, the mouse at a local point: finds the view
// under it and sends the view events. noErr when a view takes the drag.
OSStatus HandleControlDragTracking(WindowRef inWindow, DragTrackingMessage inMessage, DragRef inDrag, Point inWhere);
// The drop at a local point: the view under it receives it; dragNotAcceptedErr
// when no view took the drag.
OSStatus HandleControlDragReceive(WindowRef inWindow, DragRef inDrag, Point inWhere);

// --- Mouse tracking regions
//
// A region of a window (local coordinates) whose target hears 'mous' 8 when
// the mouse comes into it and 'mous' 9 when it leaves, with 'mtrf' the
// region. The mouse is looked at in each pass of the event loop and at
// EventAvail. A region lives until released or until its window goes.
using MouseTrackingRef = struct OpaqueMouseTrackingRef*;
using MouseTrackingOptions = UInt32;
enum : MouseTrackingOptions {
    kMouseTrackingOptionsLocalClip = 0,
    kMouseTrackingOptionsGlobalClip = 1,
    kMouseTrackingOptionsStandard = kMouseTrackingOptionsLocalClip,
};
struct MouseTrackingRegionID {
    OSType signature;
    SInt32 id;
};
OSStatus CreateMouseTrackingRegion(WindowRef inWindow, RgnHandle inRegion, RgnHandle inClip,
                                   MouseTrackingOptions inOptions, MouseTrackingRegionID inID, void* inRefCon,
                                   EventTargetRef inTargetToNotify, MouseTrackingRef* outTrackingRef);
OSStatus RetainMouseTrackingRegion(MouseTrackingRef inMouseRef);
OSStatus ReleaseMouseTrackingRegion(MouseTrackingRef inMouseRef);
OSStatus ChangeMouseTrackingRegion(MouseTrackingRef inMouseRef, RgnHandle inRegion, RgnHandle inClip);
OSStatus GetMouseTrackingRegionID(MouseTrackingRef inMouseRef, MouseTrackingRegionID* outID);
OSStatus GetMouseTrackingRegionRefCon(MouseTrackingRef inMouseRef, void** outRefCon);
OSStatus SetMouseTrackingRegionEnabled(MouseTrackingRef inMouseRef, Boolean inEnabled);

// --- Help tags of views
//
// A view's tag: its content callback when it has one, else the content set
// for it. The presenter asks for the tag of the deepest view under the mouse.
using HMControlContentProcPtr = OSStatus (*)(ControlRef inControl, Point inGlobalMouse, HMContentRequest inRequest,
                                             HMContentProvidedType* outContentProvided,
                                             HMHelpContentRec* ioHelpContent);
using HMControlContentUPP = HMControlContentProcPtr;
inline HMControlContentUPP NewHMControlContentUPP(HMControlContentProcPtr proc) { return proc; }
inline void DisposeHMControlContentUPP(HMControlContentUPP) {}
OSStatus HMInstallControlContentCallback(ControlRef inControl, HMControlContentUPP inContentUPP);
OSStatus HMGetControlContentCallback(ControlRef inControl, HMControlContentUPP* outContentUPP);
// The texts are retained while set.
OSStatus HMSetControlHelpContent(ControlRef inControl, const HMHelpContentRec* inContent);
// The texts as set, not retained again.
OSStatus HMGetControlHelpContent(ControlRef inControl, HMHelpContentRec* outContent);
// The tag of the view under a global point of the window: kHMContentProvided
// with the content filled, handed back with HMDisposeControlTag.
HMContentProvidedType HMCopyControlTag(WindowRef inWindow, Point inGlobalMouse, HMHelpContentRec* outContent);
void HMDisposeControlTag(WindowRef inWindow, Point inGlobalMouse, HMHelpContentRec* ioContent);
