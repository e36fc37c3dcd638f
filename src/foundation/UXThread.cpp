#include "src/foundation/UXThread.h"

#include "src/foundation/LXLowThreadRef.h"

#include <sys/select.h>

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

void UXThread::ExitSelf(void* value) { pthread_exit(value); }

OSStatus UXThread::Sleep(const LXTimeStamp& deadline) {
    SInt64 remaining = deadline.Nanos() - LXTimeStamp::CurrentTime().Nanos();
    if (deadline.IsForever())
        remaining = SInt64(0x7FFFFFFF) * 1000000000;
    if (remaining < kMinimumSleepNanos)
        remaining = kMinimumSleepNanos;
    timeval timeout{};
    LXDuration(remaining).MakeTimeval(&timeout);
    select(0, nullptr, nullptr, nullptr, &timeout);
    return noErr;
}
