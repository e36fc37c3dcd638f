// Carbon events as objects: a class, a kind, a time and typed parameters by
// name. The event loop sends and dispatches them; here they are only made,
// shared and read.
//
// The retain count is atomic, so an event may be retained and released from
// any thread; its parameters are read and written by one thread at a time.
#pragma once

#include "base/MacTypes.h"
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
};

enum : EventParamType {
    typeWildCard = '****',
    typeUInt32 = 'magn',
    typeSInt32 = 'long',
    typeSInt16 = 'shor',
    typeChar = 'TEXT',
    typeBoolean = 'bool',
};

inline constexpr OSStatus eventInternalErr = -9868;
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
// stored type or typeWildCard: another type answers -1700 (no coercion) and a
// missing parameter eventParameterNotFoundErr, leaving the buffer untouched.
OSStatus GetEventParameter(EventRef event, EventParamName name, EventParamType desiredType,
                           EventParamType* actualType, ByteCount bufferSize, ByteCount* actualSize,
                           void* outData);
