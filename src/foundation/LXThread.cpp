#include "src/foundation/LXThread.h"

#include "src/foundation/UXThread.h"

void LXThread::AmConstructingLException() {}
void LXThread::AmDestructingLException() {}
void LXThread::WillThrowLException() {}

OSStatus LXThreadSleep(int milliseconds) {
    return UXThread::Sleep(LXTimeStamp::FromNowMilliseconds(milliseconds));
}

OSStatus LXThreadResetLException() { return noErr; }
