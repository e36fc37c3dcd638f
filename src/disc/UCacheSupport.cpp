#include "src/disc/UCacheSupport.h"

#include "base/Clock.h"
#include "src/disc/CDiscChunks.h"
#include "src/foundation/CProgressIndicator.h"
#include "src/foundation/LException.h"
#include "src/foundation/LXThread.h"
#include "src/foundation/UEvents.h"

#include <atomic>

namespace {
constexpr short kWriteStrings = 8101;
constexpr short kFillingItem = 26;
constexpr UInt32 kShowAfterTicks = 30;

std::atomic<int> sCaching{0};

class StCaching {
public:
    StCaching() { ++sCaching; }
    ~StCaching() { --sCaching; }
    StCaching(const StCaching&) = delete;
    StCaching& operator=(const StCaching&) = delete;
};

void CheckCancel(CProgressIndicator* progress) {
    if (progress)
        progress->CheckCancelCondition();
    else if (UEvents::AbortInQueue())
        LException::Throw(1);
}

void ShowPercent(CProgressIndicator* progress, long percent) {
    if (progress) progress->SetString(TCFString(kWriteStrings, kFillingItem).PlugParams(TCFString::Int(percent)));
}
} // namespace

bool UCacheSupport::IsCaching() { return sCaching > 0; }

void UCacheSupport::FillRAMCache(CProgressIndicator* progress) {
    StCaching caching;
    CDiscChunks* pool = CDiscChunks::cChunks;
    UInt32 nextShow = TickCount() + kShowAfterTicks;
    long percent = 0;
    while (pool && !pool->FullQueueIsFull(percent)) {
        CheckCancel(progress);
        if (TickCount() >= nextShow) {
            ShowPercent(progress, percent);
            nextShow = TickCount() + kShowAfterTicks;
        }
        LXThreadYield();
    }
    ShowPercent(progress, 100);
    if (progress) progress->WaitUntilStringWasVisible();
}
