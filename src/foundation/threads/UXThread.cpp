#include "src/foundation/threads/UXThread.h"

#include "base/Clock.h"
#include "corefoundation/CFDate.h"
#include "src/foundation/threads/LXDuration.h"
#include "src/foundation/threads/LXLowThreadRef.h"

#include <sched.h>
#include <sys/select.h>
#include <time.h>

LXTimeBase LXTickCountTimeBase;
LXTimeBase LX1904TimeBase;
LXTimeBase LXMicrosecondsTimeBase;
LXTimeBase LXCFAbsoluteTimeTimeBase;

bool UXThread::sInited = false;

OSStatus UXThread::NewThread(Entry entry, void* argument, LXLowThreadRef* thread) {
    pthread_t handle{};
    int error = pthread_create(&handle, nullptr, entry, argument);
    *thread = error == 0 ? LXLowThreadRef(handle) : LXLowThreadRef::None();
    return error;
}

bool UXThread::JoinOther(const LXLowThreadRef& thread, void** result) {
    return !thread.IsNull() && pthread_join(thread.Handle(), result) == 0;
}

namespace {
thread_local bool tExiting = false;
}

void UXThread::ExitSelf(void* value) {
    tExiting = true;
    pthread_exit(value);
}

bool UXThread::IsExiting() {
    return tExiting;
}

OSStatus UXThread::Sleep(const LXTimeStamp& deadline) {
    SInt64 remaining = deadline.Nanos() - LXTimeStamp::CurrentTime().Nanos();
    if (deadline.IsForever()) remaining = SInt64(0x7FFFFFFF) * 1000000000;
    if (remaining < kMinimumSleepNanos) remaining = kMinimumSleepNanos;
    timeval timeout{};
    LXDuration(remaining).MakeTimeval(&timeout);
    select(0, nullptr, nullptr, nullptr, &timeout);
    return noErr;
}

namespace {

constexpr SInt64 kNanosPerSecond = 1000000000;

// Ticks: the stamp at the moment the tick count moves on. The wait is bounded
// so a clock that does not move (a test's virtual clock) cannot hold start-up.
void CalibrateTicks() {
    UInt32 next = TickCount() + 1;
    LXTimeStamp giveUp = LXTimeStamp::FromNowMilliseconds(100);
    while (TickCount() < next && !giveUp.HasPassed())
        sched_yield();
    LXTickCountTimeBase.unit = kNanosPerSecond / 60;
    LXTickCountTimeBase.offset = LXTimeStamp::CurrentTime().Nanos() - SInt64(next) * kNanosPerSecond / 60;
}

// Seconds since 1904 in local time: the platform clock is the wall clock
// moved by the Mac epoch and the zone offset, so the base is exact.
void Calibrate1904() {
    time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    LX1904TimeBase.unit = kNanosPerSecond;
    LX1904TimeBase.offset = -(kMacEpochOffset + SInt64(local.tm_gmtoff)) * kNanosPerSecond;
}

void CalibrateMicroseconds() {
    UInt64 micros = MicrosecondsNow();
    LXMicrosecondsTimeBase.unit = 1000;
    LXMicrosecondsTimeBase.offset = LXTimeStamp::CurrentTime().Nanos() - SInt64(micros) * 1000;
}

// CFAbsoluteTime counts seconds since 2001 on the wall clock.
void CalibrateCFAbsoluteTime() {
    LXCFAbsoluteTimeTimeBase.unit = kNanosPerSecond;
    LXCFAbsoluteTimeTimeBase.offset = SInt64(kCFAbsoluteTimeIntervalSince1970) * kNanosPerSecond;
}

} // namespace

OSStatus UXThread::Init() {
    if (sInited) return noErr;
    CalibrateTicks();
    Calibrate1904();
    CalibrateMicroseconds();
    CalibrateCFAbsoluteTime();
    sInited = true;
    return noErr;
}

int UXThread::GetSchedPriority(const LXLowThreadRef& thread) {
    int policy = 0;
    sched_param param{};
    int error = pthread_getschedparam(thread.Handle(), &policy, &param);
    return error != 0 ? error : param.sched_priority;
}

int UXThread::SetSchedPriority(const LXLowThreadRef& thread, int priority) {
    int policy = 0;
    sched_param param{};
    int error = pthread_getschedparam(thread.Handle(), &policy, &param);
    if (error != 0) return error;
    param.sched_priority = priority;
    return pthread_setschedparam(thread.Handle(), policy, &param);
}

bool UXThread::HighLevelAvailable() {
    return true;
}

// The real-time round-robin policy stands in for the time-constraint policy;
// without the right to use it (EPERM) the thread stays as it was.
int UXThread::EnterHighLevel() {
    sched_param param{};
    param.sched_priority = sched_get_priority_min(SCHED_RR);
    return pthread_setschedparam(pthread_self(), SCHED_RR, &param);
}

int UXThread::ExitHighLevel() {
    sched_param param{};
    param.sched_priority = 0;
    return pthread_setschedparam(pthread_self(), SCHED_OTHER, &param);
}
