// Device arrivals and removals, turned into the program's own
// devices-changed event so that the rescan happens in the event loop.
#pragma once

#include "iokit/IONotificationPort.h"

// The event class and ids the application receives.
inline constexpr UInt32 kKavorEventClass = 'ZAv3';
inline constexpr UInt32 kDevicesChangedEvent = 'Dcng';
inline constexpr UInt32 kNetworkRecorderGoneEvent = 'Dgdl';

// Where the events go: the application installs its handler of its own
// events here (null: events are dropped).
using DeviceEventReceiver = void (*)(UInt32 eventClass, UInt32 eventID);
void SetDeviceEventReceiver(DeviceEventReceiver receiver);

// Registers for arrivals and removals of recorders; false when the
// registration failed (the program then works without change events).
bool SetupNotifications();
// The port whose descriptor the event loop watches, null before set-up or
// after a failed one.
IONotificationPortRef DeviceNotificationPort();
// What the event loop calls when that descriptor turns readable: reads the
// changes and sends one devices-changed event for the whole batch.
void DispatchDeviceNotifications();
void MatchCallback(void* refCon, io_iterator_t iterator);
void TerminateCallback(void* refCon, io_iterator_t iterator);
void SendNotificationToKavor(bool networkServiceGone);
