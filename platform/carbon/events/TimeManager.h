// The Time Manager: a task's routine runs once each time the task is primed,
// after the delay, on a timer thread of its own (the platform runs it at
// interrupt time, between any two instructions of the program).
#pragma once

#include "base/MacTypes.h"

struct TMTask;
using TMTaskPtr = TMTask*;
using TimerProcPtr = void (*)(TMTaskPtr tmTaskPtr);
using TimerUPP = TimerProcPtr;

struct TMTask {
    void* qLink;
    short qType;
    TimerUPP tmAddr;
    long tmCount;
    long tmWakeUp;
    long tmReserved;
};

OSErr InsTime(TMTaskPtr tmTaskPtr);
OSErr InsXTime(TMTaskPtr tmTaskPtr);
// A positive count is milliseconds, a negative one microseconds.
OSErr PrimeTime(TMTaskPtr tmTaskPtr, long count);
// Unprimes the task; once it returns the routine neither runs nor will run.
OSErr RmvTime(TMTaskPtr tmTaskPtr);
