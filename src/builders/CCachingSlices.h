// The copying of a tree's small forks into the hard-disk cache. Every read
// of a fork is blocking I/O and leaves the main thread's turn; coming back to
// task level after each one costs two thread switches a fork, which on many
// small files is most of the copying's time. The copying therefore reads at
// free level in slices of a few milliseconds and returns to task level only
// between slices, to hand on the progress made and to look for a cancel, so
// the indicator is only ever touched at task level, as before.
#pragma once

#include "src/foundation/threads/LXTimeStamp.h"
#include "src/foundation/threads/StXFreeLevel.h"

#include <optional>

class CProgressIndicator;

class CCachingSlices {
public:
    // Long enough that the two switches of a slice end cost nothing, short
    // enough that a cancel or a progress bar never seems to hang.
    static constexpr SInt64 kSliceMilliseconds = 20;

    // Called at task level; the first slice begins at the first fork.
    explicit CCachingSlices(CProgressIndicator* progress);
    // Ends a slice still running without reporting: on the way out of a
    // failed copying nothing is left to show.
    ~CCachingSlices() = default;
    CCachingSlices(const CCachingSlices&) = delete;
    CCachingSlices& operator=(const CCachingSlices&) = delete;

    // Before the forks of one file are read: at free level from here on.
    void BeginFile();
    // After them: counts the forks read; at a slice's end back to task level
    // to report them, where a cancel throws.
    void EndFile(long forks);
    // The copying is over: reports what is left at task level.
    void Finish();

private:
    void Report();

    CProgressIndicator* fProgress;
    std::optional<StXFreeLevel> fFreeLevel;
    LXTimeStamp fSliceEnd;
    long fUnreported = 0;
};
