// Asking to interact with the user while the program is not in front: the
// platform would notify the user and wait for the program to come forward.
// Headless, the interaction policy decides; a refusal is
// errAENoUserInteraction, and nothing waits.
#pragma once

#include "base/MacTypes.h"
#include "carbon/events/Events.h"
#include "carbon/drawing/QuickDraw.h"

// A notification request: a mark in the application menu, an icon, a sound,
// a text, a routine called once it was posted.
struct NMRec {
    Ptr qLink;
    short qType;
    short nmFlags;
    long nmPrivate;
    short nmReserved;
    short nmMark;
    Handle nmIcon;
    Handle nmSound;
    StringPtr nmStr;
    void* nmResp;
    long nmRefCon;
};
using NMRecPtr = NMRec*;

enum : short { nmType = 8 };

using AEIdleProcPtr = Boolean (*)(EventRecord* theEvent, SInt32* sleepTime, RgnHandle* mouseRgn);
using AEIdleUPP = AEIdleProcPtr;

inline constexpr OSErr errAENoUserInteraction = -1713;
inline constexpr SInt32 kNoTimeOut = -2;
inline constexpr SInt32 kAEDefaultTimeout = -1;

OSErr AEInteractWithUser(SInt32 timeOutInTicks, NMRecPtr nmReqPtr, AEIdleUPP idleProc);
