/*
 * Gets the two caches of a write ready. CacheDisc sums what the tracks need, allocates the
 * hard-disk cache for that total and lets each of those tracks copy its items, while FillRAMCache
 * copies nothing itself and polls the chunk pool until it is full enough. Both count themselves in
 * sCaching while they run, which is what IsCaching reports. Their status texts go through the
 * SetCachingStatus overloads, which do nothing without an indicator.
 */
#include "src/disc/chunks/UCacheSupport.h"

#include "base/Clock.h"
#include "src/disc/CDisc.h"
#include "src/disc/chunks/CDiscChunks.h"
#include "src/disc/tracks/CTrack.h"
#include "src/disc/tracks/CTrackData.h"
#include "src/foundation/messages/CProgressIndicator.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/threads/LXThread.h"
#include "src/foundation/system/UEvents.h"
#include "src/foundation/text/UFormatting.h"
#include "src/images/CDiskCache.h"
#include "src/images/UDiskCache.h"

#include <atomic>

namespace {
constexpr short kProgressStrings = 204;
constexpr short kCachingAudioItem = 18;
constexpr short kCachingBytesItem = 20;
constexpr short kWriteStrings = 8101;
constexpr short kFillingItem = 26;
constexpr UInt32 kStatusTicks = 30;
// Below this the copying is over before a progress display could be read.
constexpr long kItemsWorthShowing = 10;
// The wait for a full pool looks again after this nap rather than handing
// the turn to the main thread and back many times a millisecond: the threads
// that fill the pool run beside both and need neither.
constexpr int kFillPollMilliseconds = 1;

// A count rather than a flag, so that with overlapping fills IsCaching stays true until the last
// of them ends.
std::atomic<int> sCaching{0};

class StCaching {
public:
    StCaching() { ++sCaching; }
    ~StCaching() { --sCaching; }
    StCaching(const StCaching&) = delete;
    StCaching& operator=(const StCaching&) = delete;
};

// Cancelling is the indicator's business when there is one; without it, an abort found in the
// event queue throws 1.
void CheckCancel(CProgressIndicator* progress) {
    if (progress)
        progress->CheckCancelCondition();
    else if (UEvents::AbortInQueueNoFlush())
        LException::Throw(1);
}

void YieldTimes(int times) {
    for (int i = 0; i < times; ++i)
        LXThreadYield();
}

// Sizing and copying both walk the disc through this function, so they cover the same tracks in
// the same order. Track numbers start at 1.
template <typename Visit> void ForEachCachingTrack(CDisc* disc, Visit visit) {
    for (short i = 1; i <= disc->GetNumTracks(); ++i) {
        CTrack* track = disc->NthTrack(i);
        CTrackData* content = track ? track->GetTrackData() : nullptr;
        if (content && content->RequiresHardDiskCache()) visit(content);
    }
}

// Pushes the indicator for the copying and pops it again on every way out.
class StCachingProgress {
public:
    explicit StCachingProgress(CProgressIndicator* progress) : fProgress(progress) {
        if (fProgress) fProgress->Push();
    }
    ~StCachingProgress() {
        if (fProgress) fProgress->Pop();
    }
    StCachingProgress(const StCachingProgress&) = delete;
    StCachingProgress& operator=(const StCachingProgress&) = delete;

private:
    CProgressIndicator* fProgress;
};
} // namespace

bool UCacheSupport::IsCaching() { return sCaching > 0; }

void UCacheSupport::CalculateHardDiskCacheSize(CDisc* disc, long* bytes, long* items) {
    *bytes = 0;
    *items = 0;
    long maxItem = UDiskCache::GetMaxItemSize();
    ForEachCachingTrack(disc, [&](CTrackData* content) {
        // Fresh locals for each track, so that a content which sets its figures instead of adding
        // to them cannot wipe out the sum.
        long trackBytes = 0, trackItems = 0;
        content->CalculateHardDiskCacheSize(maxItem, &trackBytes, &trackItems);
        *bytes += trackBytes;
        *items += trackItems;
    });
}

void UCacheSupport::CacheDisc(CDisc* disc, CProgressIndicator* progress) {
    if (!CDiskCache::cDiskCache) return;
    StCaching caching;
    long bytes = 0, items = 0;
    CalculateHardDiskCacheSize(disc, &bytes, &items);
    if (items == 0) return;
    // With 10 items or fewer shown is null, so no text is set and the copying itself runs without
    // an indicator; 11 items are the first to be displayed.
    CProgressIndicator* shown = items > kItemsWorthShowing ? progress : nullptr;
    StCachingProgress pushed(shown);
    if (shown) {
        if (disc->IsAudioDisc())
            SetCachingStatus(shown);
        else
            SetCachingStatus(shown, bytes, items);
        shown->SetTotalToDo(items);
    }
    // The total has to be allocated before the first track copies into the cache, and the flush
    // waits until the last one has.
    UDiskCache::Allocate(bytes, items);
    long maxItem = UDiskCache::GetMaxItemSize();
    ForEachCachingTrack(disc, [&](CTrackData* content) { content->CacheToHardDisk(maxItem, shown); });
    UDiskCache::Flush();
    if (shown) shown->WaitUntilStringWasVisible();
}

void UCacheSupport::FillRAMCache(CProgressIndicator* progress) {
    StCaching caching;
    CDiscChunks* pool = CDiscChunks::cChunks;
    UInt32 start = TickCount();
    UInt32 lastShown = 0;
    bool shown = false;
    long percent = 0;
    // Without a pool the wait ends at once. The call also updates percent, which the status below
    // shows.
    while (pool && !pool->FullQueueIsFull(percent)) {
        CheckCancel(progress);
        UInt32 now = TickCount();
        // Nothing appears during the first 30 ticks, about half a second, so a pool that fills
        // sooner shows no status; later texts are at least 30 ticks apart. The unsigned
        // differences stay right when the tick count wraps round.
        if (now - start >= kStatusTicks && (!shown || now - lastShown >= kStatusTicks)) {
            SetCachingStatus(progress, percent);
            shown = true;
            lastShown = now;
        }
        LXThreadSleep(kFillPollMilliseconds);
    }
    if (shown) {
        // The loop ends without a last update, so a display that was started is brought to 100
        // here and given time to be seen.
        SetCachingStatus(progress, 100L);
        YieldTimes(2);
        if (progress) progress->WaitUntilStringWasVisible();
    }
    // Catches a cancel that came after the last poll, or before a wait that found the pool already
    // full.
    CheckCancel(progress);
}

void UCacheSupport::SetCachingStatus(CProgressIndicator* progress) {
    if (progress) progress->SetIndString(kProgressStrings, kCachingAudioItem);
}

void UCacheSupport::SetCachingStatus(CProgressIndicator* progress, long bytes, long) {
    if (progress)
        progress->SetString(TCFString(kProgressStrings, kCachingBytesItem).PlugParams(BytesToSmartMBString(Int64(bytes), false)));
}

void UCacheSupport::SetCachingStatus(CProgressIndicator* progress, long percent) {
    if (progress) progress->SetString(TCFString(kWriteStrings, kFillingItem).PlugParams(TCFString::Int(percent)));
}
