// Carbon events as objects: a class, a kind, a time and typed parameters by
// name. The event loop sends and dispatches them; here they are only made,
// shared and read.
//
// The retain count is atomic, so an event may be retained and released from
// any thread; its parameters are read and written by one thread at a time.
#pragma once

#include "appleevents/AEDataModel.h"
#include "base/MacTypes.h"
#include "carbon/windows/WindowRefs.h"
#include "corefoundation/CFBase.h"

using EventRef = struct OpaqueEventRef*;
using EventTime = double; // seconds
using EventAttributes = UInt32;
using EventParamName = OSType;
using EventParamType = OSType;

enum : EventAttributes {
    kEventAttributeNone = 0,
    kEventAttributeUserEvent = 1 << 0,
};

enum : OSType {
    kEventClassKeyboard = 'keyb',
    kEventClassApplication = 'appl',
    kEventClassCommand = 'cmds',
    kEventClassMouse = 'mous',
    kEventClassWindow = 'wind',
    kEventClassMenu = 'menu',
    kEventClassControl = 'cntl',
};

// Application events: the program came to the front or went behind.
enum : UInt32 {
    kEventAppActivated = 1,
    kEventAppDeactivated = 2,
};

// Window events; the size questions answer in kEventParamDimensions.
enum : UInt32 {
    kEventWindowClose = 72,
    kEventWindowZoom = 75,
    kEventWindowGetIdealSize = 80,
    kEventWindowGetMinimumSize = 81,
    kEventWindowGetMaximumSize = 82,
};

// A command event: a menu item or control chose commandID.
enum : UInt32 {
    kEventCommandProcess = 1,
    kEventCommandUpdateStatus = 2,
};

struct HICommand {
    UInt32 attributes;
    UInt32 commandID;
    struct {
        struct OpaqueMenuRef* menuRef;
        UInt16 menuItemIndex;
    } menu;
};

// The mouse wheel turned: its axis, delta and where the mouse was.
enum : UInt32 {
    kEventMouseWheelMoved = 10,
};

enum : UInt32 {
    kEventRawKeyDown = 1,
    kEventRawKeyRepeat = 2,
    kEventRawKeyUp = 3,
    kEventRawKeyModifiersChanged = 4,
};

enum : EventParamName {
    kEventParamDirectObject = '----',
    kEventParamKeyCode = 'kcod',
    kEventParamKeyMacCharCodes = 'kchr',
    kEventParamKeyModifiers = 'kmod',
    // The key's text as UTF-16 units (typeUnicodeText).
    kEventParamKeyUnicodes = 'kuni',
    kEventParamDimensions = 'dims',
    // Bounds changes of windows and views: what changed, the bounds before
    // the change began, before this step, and now.
    kEventParamAttributes = 'attr',
    kEventParamOriginalBounds = 'orct',
    kEventParamPreviousBounds = 'prct',
    kEventParamCurrentBounds = 'crct',
    kEventParamMouseLocation = 'mloc',
    // The mouse in the coordinates of the window's root view.
    kEventParamWindowMouseLocation = 'wmou',
    kEventParamMouseButton = 'mbtn',
    kEventParamMouseWheelAxis = 'mwax',
    kEventParamMouseWheelDelta = 'mwdl',
    kEventParamClickCount = 'ccnt',
    kEventParamRgnHandle = 'rgnh',
    kEventParamCGContextRef = 'cntx',
    kEventParamWindowRef = 'wind',
    kEventParamEventRef = 'evnt',
};

// Parameter types of the view system's events, beside the Apple Event
// Manager's. A rectangle or point asked for in the other geometry ('hirc' and
// 'qdrt', 'hipt' and 'QDpt') is converted, QuickDraw values truncated.
enum : EventParamType {
    typeHIPoint = 'hipt',
    typeHISize = 'hisz',
    typeHIRect = 'hirc',
    typeQDRgnHandle = 'rgnh',
    typeCGContextRef = 'cntx',
    typeWindowRef = 'wind',
    typeEventRef = 'evrf',
    typeControlRef = 'ctrl',
    typeHICommand = 'hcmd',
    typeMouseButton = 'mbtn',
    typeMouseWheelAxis = 'mwax',
    typeVoidPtr = 'void',
};

// Parameter types are the descriptor types of the Apple Event Manager.

inline constexpr OSStatus eventInternalErr = -9868;
inline constexpr OSStatus eventNotHandledErr = -9874;
inline constexpr OSStatus eventAlreadyPostedErr = -9860;
inline constexpr OSStatus eventParameterNotFoundErr = -9870;

// Seconds on the monotonic clock.
EventTime GetCurrentEventTime();

// The allocator is accepted and ignored. The new event has a retain count of 1.
OSStatus CreateEvent(CFAllocatorRef allocator, UInt32 classID, UInt32 kind, EventTime when,
                     EventAttributes flags, EventRef* outEvent);
EventRef RetainEvent(EventRef event);
void ReleaseEvent(EventRef event);
ItemCount GetEventRetainCount(EventRef event);

UInt32 GetEventClass(EventRef event);
UInt32 GetEventKind(EventRef event);
EventTime GetEventTime(EventRef event);

// Stores a copy of the data, replacing a parameter of the same name.
OSStatus SetEventParameter(EventRef event, EventParamName name, EventParamType type, ByteCount size,
                           const void* data);

// Copies the parameter's data into the buffer, at most bufferSize bytes;
// actualSize receives the parameter's whole size. desiredType must be the
// stored type or typeWildCard (or the other geometry of a point or rectangle,
// see above): another type answers -1700 (no coercion) and a missing
// parameter eventParameterNotFoundErr, leaving the buffer untouched.
OSStatus GetEventParameter(EventRef event, EventParamName name, EventParamType desiredType,
                           EventParamType* actualType, ByteCount bufferSize, ByteCount* actualSize,
                           void* outData);

// --- Event-loop timers
//
// A timer fires on the main thread while the event loop waits (WaitNextEvent
// or a modal loop), first after fireDelay seconds and then every interval
// seconds (0: once). Time is read from the clock seam, so on a test's virtual
// clock a timer fires when a wait advances the clock past it.
using EventLoopRef = struct OpaqueEventLoopRef*;
using EventLoopTimerRef = struct OpaqueEventLoopTimerRef*;
using EventTimerInterval = double; // seconds
using EventLoopTimerProcPtr = void (*)(EventLoopTimerRef inTimer, void* inUserData);
using EventLoopTimerUPP = EventLoopTimerProcPtr;

inline constexpr EventTimerInterval kEventDurationSecond = 1.0;
inline constexpr EventTimerInterval kEventDurationMillisecond = 0.001;
inline constexpr EventTimerInterval kEventDurationForever = -1.0;

EventLoopRef GetMainEventLoop();
EventLoopRef GetCurrentEventLoop();
EventLoopTimerUPP NewEventLoopTimerUPP(EventLoopTimerProcPtr proc);
void DisposeEventLoopTimerUPP(EventLoopTimerUPP upp);
OSStatus InstallEventLoopTimer(EventLoopRef inEventLoop, EventTimerInterval inFireDelay,
                               EventTimerInterval inInterval, EventLoopTimerUPP inTimerProc, void* inTimerData,
                               EventLoopTimerRef* outTimer);
// A timer may remove itself from its own routine.
OSStatus RemoveEventLoopTimer(EventLoopTimerRef inTimer);
// kEventDurationForever stops the timer until it is given another time.
OSStatus SetEventLoopTimerNextFireTime(EventLoopTimerRef inTimer, EventTimerInterval inNextFire);

// --- Event targets and handlers
//
// Every application, window, control and menu is a target with a stack of
// handlers, each for a list of event classes and kinds. An event sent to a
// target goes to its newest matching handler first; a handler that answers
// eventNotHandledErr (-9874) passes it on to the next older one, then to the
// target's standard handler (the application's always; a window's with
// kWindowStandardHandlerAttribute or InstallStandardEventHandler), then to
// the parent target (control: its window; window and menu: the application)
// unless kEventTargetDontPropagate is given. CallNextEventHandler hands the
// event on at once, and what it answers is final for the rest of the chain.
// The application's standard handler makes activation happen: 'appl' 1 puts
// the program in front and posts a resume event (operating-system event,
// message 0x01000001), 'appl' 2 puts it behind and posts a suspend event
// (0x01000000). A window's closes it on kEventWindowClose. Main thread only.
using EventHandlerRef = struct OpaqueEventHandlerRef*;
using EventHandlerCallRef = struct OpaqueEventHandlerCallRef*;
using EventHandlerProcPtr = OSStatus (*)(EventHandlerCallRef inHandlerCallRef, EventRef inEvent,
                                         void* inUserData);
using EventHandlerUPP = EventHandlerProcPtr;
using ControlRef = struct OpaqueControlRef*;
using MenuRef = struct OpaqueMenuRef*;

struct EventTypeSpec {
    UInt32 eventClass;
    UInt32 eventKind;
};

using OptionBits = UInt32;

enum : OptionBits {
    kEventTargetDontPropagate = 1 << 0,
    kEventTargetSendToAllHandlers = 1 << 1,
};

EventHandlerUPP NewEventHandlerUPP(EventHandlerProcPtr userRoutine);
void DisposeEventHandlerUPP(EventHandlerUPP userUPP);
EventTargetRef GetApplicationEventTarget();
// GetWindowEventTarget is with the sheets (Sheets.h).
EventTargetRef GetControlEventTarget(ControlRef inControl);
EventTargetRef GetMenuEventTarget(MenuRef inMenu);

OSStatus InstallEventHandler(EventTargetRef inTarget, EventHandlerUPP inHandler, ItemCount inNumTypes,
                             const EventTypeSpec* inList, void* inUserData, EventHandlerRef* outRef);
OSStatus InstallApplicationEventHandler(EventHandlerUPP inHandler, ItemCount inNumTypes,
                                        const EventTypeSpec* inList, void* inUserData, EventHandlerRef* outRef);
OSStatus RemoveEventHandler(EventHandlerRef inHandlerRef);
// A handler keeps its place among its target's handlers while the kinds it
// takes change; adding a kind it takes or removing one it does not changes
// nothing.
OSStatus AddEventTypesToHandler(EventHandlerRef inHandlerRef, ItemCount inNumTypes, const EventTypeSpec* inList);
OSStatus RemoveEventTypesFromHandler(EventHandlerRef inHandlerRef, ItemCount inNumTypes,
                                     const EventTypeSpec* inList);
OSStatus InstallStandardEventHandler(EventTargetRef inTarget);
OSStatus SendEventToEventTarget(EventRef inEvent, EventTargetRef inTarget);
// kEventTargetSendToAllHandlers: every matching handler of the target is
// called whatever the others answer; the event does not go to the parent.
OSStatus SendEventToEventTargetWithOptions(EventRef inEvent, EventTargetRef inTarget, OptionBits inOptions);
OSStatus CallNextEventHandler(EventHandlerCallRef inCallRef, EventRef inEvent);
