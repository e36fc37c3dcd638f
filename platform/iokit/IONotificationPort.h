// Arrival and removal notices of device services. A port watches its
// registry source; the event loop polls the port's descriptor and calls
// IONotificationPortDispatch, which calls each registration's callback once
// per batch of changes with an iterator over the services concerned.
#pragma once

#include "iokit/IORegistry.h"

#include <vector>

inline constexpr const char* kIOFirstMatchNotification = "IOServiceFirstMatch";
inline constexpr const char* kIOTerminatedNotification = "IOServiceTerminate";

using IOServiceMatchingCallback = void (*)(void* refCon, io_iterator_t iterator);

class IONotificationPort;
using IONotificationPortRef = IONotificationPort*;

IONotificationPortRef IONotificationPortCreate(mach_port_t masterPort);
void IONotificationPortDestroy(IONotificationPortRef port);
// The descriptor to wait on; -1 when the registry reports no changes.
int IONotificationPortGetFileDescriptor(IONotificationPortRef port);
// Reads the pending changes and calls the callbacks of the registrations
// whose services arrived or left. Runs on the thread that owns the port.
void IONotificationPortDispatch(IONotificationPortRef port);

// Registers for first matches or terminations of matching services. The
// returned iterator holds the services that match now (for first matches) and
// must be drained to arm the registration, as on the original platform.
IOReturn IOServiceAddMatchingNotification(IONotificationPortRef port, const char* notificationType,
                                          const IOMatchingDictionary& matching,
                                          IOServiceMatchingCallback callback, void* refCon,
                                          io_iterator_t* notification);
