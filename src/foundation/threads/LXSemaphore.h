// A counting semaphore of the thread library; a waiting thread gives up its
// group turn meanwhile.
#pragma once

#include "base/MacTypes.h"
#include "src/foundation/threads/LXLowCondition.h"
#include "src/foundation/threads/LXTimeStamp.h"

class LXSemaphore {
public:
    static constexpr OSStatus kTimeoutErr = 28021;

    LXSemaphore() = default;
    LXSemaphore(const LXSemaphore&) = delete;
    LXSemaphore& operator=(const LXSemaphore&) = delete;

    // 0 once the count could be taken down, 28021 when the deadline passed.
    OSStatus Wait(const LXTimeStamp& deadline = LXTimeStamp::sForever);
    void Signal();

private:
    LXLowCondition fCondition;
    SInt32 fCount = 0;
};
