// The Process Manager's front process. A headless run has no other
// application to be behind: the program is in front until whoever stands for
// the desktop (a presenter, a test) says otherwise with SetApplicationInFront.
#pragma once

#include "base/MacTypes.h"

struct ProcessSerialNumber {
    UInt32 highLongOfPSN;
    UInt32 lowLongOfPSN;
};

enum : UInt32 { kNoProcess = 0, kSystemProcess = 1, kCurrentProcess = 2 };

OSErr GetCurrentProcess(ProcessSerialNumber* PSN);
OSErr GetFrontProcess(ProcessSerialNumber* PSN);
OSErr SameProcess(const ProcessSerialNumber* PSN1, const ProcessSerialNumber* PSN2, Boolean* result);
// Asks for this program to come forward; -600 for any other process. As on
// the platform the switch is not immediate: it is the desktop's to make, and
// a headless run has no desktop, so the program stays where it is.
OSErr SetFrontProcess(const ProcessSerialNumber* PSN);

// Ends the event loop's present wait early (WaitNextEvent answers a null
// event), so that requests a worker queued for the main thread run at once.
// Only this process can be woken (-600 for another). Any thread.
OSErr WakeUpProcess(const ProcessSerialNumber* PSN);

// The desktop's side: puts the program in front or behind.
void SetApplicationInFront(bool inFront);
// How many times SetFrontProcess asked for the program to come forward.
UInt32 FrontProcessRequests();
