// HIObject: classes of views registered by identifier, each a subclass of the
// system view class "com.apple.hiview" or of another registered class, and
// objects made from them. An object is reference counted (CFRetain,
// CFRelease) and is an event target.
//
// HIObjectCreate makes the object, installs each class's handler on its
// target (the base class's first, so the subclass's is asked first), sends
// the construct event ('hiob' 1) to each class from the base down (the
// handler reads 'hioi' as 'hiob', the new object, and answers its instance
// data by writing 'hioi' as 'void'; that data becomes the user data of the
// class's handler from then on), then the initialise event ('hiob' 2): the
// caller's event, or an empty one, sent to the object, where a subclass calls
// CallNextEventHandler to let its base initialise first. The system view's
// own initialisation asks the view ('cntl' 1000) for its features ('cftr').
// A failed construct or initialise destroys what was made and answers that
// status.
//
// The object goes when its last reference does: the dispose event ('cntl'
// 1001, the object as '----') goes to every handler of its target, then the
// destruct event ('hiob' 3) to each class from the subclass up, then the
// handlers are removed. Main thread only.
#pragma once

#include "base/MacTypes.h"
#include "carbon/controls/Controls.h"
#include "carbon/events/CarbonEvents.h"
#include "corefoundation/CFString.h"

// Views are the only objects of this build, so an object is a view.
using HIObjectRef = ControlRef;
using HIObjectClassRef = struct OpaqueHIObjectClassRef*;

inline constexpr OSStatus hiObjectClassExistsErr = -22080;
inline constexpr OSStatus hiObjectClassHasInstancesErr = -22081;
inline constexpr OSStatus hiObjectClassHasSubclassesErr = -22082;
inline constexpr OSStatus hiObjectClassIsAbstractErr = -22083;

enum : UInt32 { kEventClassHIObject = 'hiob' };

enum : UInt32 {
    kEventHIObjectConstruct = 1,
    kEventHIObjectInitialize = 2,
    kEventHIObjectDestruct = 3,
};

enum : EventParamName { kEventParamHIObjectInstance = 'hioi' };

enum : EventParamType {
    typeHIObjectRef = 'hiob',
};

// The system view class every registered class descends from.
#define kHIViewClassID CFSTR("com.apple.hiview")

// Registers classID as a subclass of baseClassID (null is taken as the system
// view class). constructProc handles the construct, initialise and destruct
// events and those of eventList; constructData is its user data for the
// construct event. hiObjectClassExistsErr for an identifier registered
// already; paramErr without an identifier or handler, or for an unknown
// base.
OSStatus HIObjectRegisterSubclass(CFStringRef classID, CFStringRef baseClassID, OptionBits options,
                                  EventHandlerUPP constructProc, UInt32 numEvents, const EventTypeSpec* eventList,
                                  void* constructData, HIObjectClassRef* outClassRef);
// hiObjectClassHasInstancesErr while objects of the class live,
// hiObjectClassHasSubclassesErr while a registered class derives from it.
OSStatus HIObjectUnregisterClass(HIObjectClassRef inClassRef);
// The initialise event is sent as given (the caller keeps and releases it);
// null sends an empty one. paramErr for an unknown class.
OSStatus HIObjectCreate(CFStringRef inClassID, EventRef inConstructData, HIObjectRef* outObject);
EventTargetRef HIObjectGetEventTarget(HIObjectRef inObject);
// Whether the object's class is classID or derives from it.
Boolean HIObjectIsOfClass(HIObjectRef inObject, CFStringRef inClassID);
// The instance data of the object's class classID (or one it derives from);
// null when it is not of that class.
void* HIObjectDynamicCast(HIObjectRef inObject, CFStringRef inClassID);
// The identifier of the object's class, a new reference.
CFStringRef HIObjectCopyClassID(HIObjectRef inObject);
