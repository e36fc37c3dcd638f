// How many threads a read-ahead of files starts: half the processors, so the
// thread that consumes what they read keeps one, and no more than four,
// beyond which the disk and the File Manager's locks, not the calls, set the pace.
#pragma once

#include <algorithm>
#include <thread>

inline unsigned ReadAheadWorkerCount() {
    return std::clamp(std::thread::hardware_concurrency() / 2, 1u, 4u);
}
