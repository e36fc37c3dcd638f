// The window server's event notifications: routines registered for a
// notification type are called with each notification of that type. The
// presenter posts the system-defined events it receives (such as the
// keyboard's eject key); headless, nothing posts unless a test does.
#pragma once

#include "base/MacTypes.h"

using CGSNotificationType = UInt32;
using CGSNotificationData = const void*;
using CGSNotificationArg = void*;
using CGSNotifyProcPtr = void (*)(CGSNotificationType type, CGSNotificationData data, UInt32 dataLength,
                                  CGSNotificationArg arg);

// Notifications of input events, with their event record.
inline constexpr CGSNotificationType kCGSEventNotification = 724;

// The event record of an input notification: 112 bytes, big-endian fields;
// the event type at byte 8 (14: system-defined) and, for system-defined
// events, the subtype at byte 50 (10: the eject key).
inline constexpr UInt32 kCGSEventRecordSize = 112;
inline constexpr UInt32 kCGSEventTypeOffset = 8;
inline constexpr UInt32 kCGSEventSubtypeOffset = 50;
inline constexpr UInt32 kCGSSystemDefinedEvent = 14;
inline constexpr UInt16 kCGSEjectKeySubtype = 10;

OSStatus CGSRegisterNotifyProc(CGSNotifyProcPtr proc, CGSNotificationType type, CGSNotificationArg arg);
// Calls every routine registered for the type, on the calling thread.
void CGSPostNotification(CGSNotificationType type, const void* data, UInt32 dataLength);
// Posts the input notification of a system-defined event of that subtype.
void CGSPostSystemDefinedEvent(UInt16 subtype);
