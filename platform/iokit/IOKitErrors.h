// Status codes of the device layer, with the original platform's values: the
// recording code folds them into 16-bit codes, so the low bits must stay as
// callers have always seen them.
#pragma once

#include "base/MacTypes.h"

using IOReturn = SInt32;

inline constexpr IOReturn kIOReturnSuccess = 0;
inline constexpr IOReturn kIOReturnError = IOReturn(0xE00002BC);
inline constexpr IOReturn kIOReturnNoMemory = IOReturn(0xE00002BD);
inline constexpr IOReturn kIOReturnNoDevice = IOReturn(0xE00002C0);
inline constexpr IOReturn kIOReturnNotPrivileged = IOReturn(0xE00002C1);
inline constexpr IOReturn kIOReturnBadArgument = IOReturn(0xE00002C2);
inline constexpr IOReturn kIOReturnExclusiveAccess = IOReturn(0xE00002C5);
inline constexpr IOReturn kIOReturnUnsupported = IOReturn(0xE00002C7);
inline constexpr IOReturn kIOReturnIOError = IOReturn(0xE00002CA);
inline constexpr IOReturn kIOReturnNotOpen = IOReturn(0xE00002CD);
inline constexpr IOReturn kIOReturnBusy = IOReturn(0xE00002D5);
inline constexpr IOReturn kIOReturnTimeout = IOReturn(0xE00002D6);
inline constexpr IOReturn kIOReturnNotPermitted = IOReturn(0xE00002E2);

// The platform status that stands for a failed system call.
IOReturn IOReturnFromErrno(int error);
