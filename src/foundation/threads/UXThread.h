// The lowest layer of the thread library: thread creation and joining, timed
// sleep, scheduling priority, the real-time policy and clock calibration,
// directly over POSIX. Results are the POSIX error numbers unchanged.
#pragma once

#include "base/MacTypes.h"
#include "src/foundation/threads/LXTimeStamp.h"

#include <pthread.h>

class LXLowThreadRef;

// Converts readings of one of the platform clocks to and from time stamps:
// a clock value v stands for the stamp offset + v x unit.
struct LXTimeBase {
    SInt64 offset = 0;  // stamp, in ns, at which the clock reads zero
    SInt64 unit = 1000; // ns per clock unit

    LXTimeStamp ToStamp(SInt64 value) const { return LXTimeStamp(offset + value * unit); }
    SInt64 FromStamp(const LXTimeStamp& stamp) const { return (stamp.Nanos() - offset) / unit; }
};

extern LXTimeBase LXTickCountTimeBase;
extern LXTimeBase LX1904TimeBase;
extern LXTimeBase LXMicrosecondsTimeBase;
extern LXTimeBase LXCFAbsoluteTimeTimeBase;

class UXThread {
public:
    using Entry = void* (*)(void*);

    // The shortest sleep: a shorter or past deadline still gives up the processor.
    static constexpr SInt64 kMinimumSleepNanos = 300;

    static OSStatus Init();
    static OSStatus NewThread(Entry entry, void* argument, LXLowThreadRef* thread);
    static bool JoinOther(const LXLowThreadRef& thread, void** result);
    [[noreturn]] static void ExitSelf(void* value);
    // True on a thread that ExitSelf is ending: the unwinding that ends it
    // passes every catch-all handler, which must let it go on.
    static bool IsExiting();
    static OSStatus Sleep(const LXTimeStamp& deadline);

    static int GetSchedPriority(const LXLowThreadRef& thread);
    static int SetSchedPriority(const LXLowThreadRef& thread, int priority);

    // The high level puts the calling thread under the real-time round-robin
    // policy; it fails with EPERM where the system does not permit it.
    static bool HighLevelAvailable();
    static int EnterHighLevel();
    static int ExitHighLevel();

private:
    static bool sInited;
};
