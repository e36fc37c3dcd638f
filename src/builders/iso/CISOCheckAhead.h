// The looks at a tree's files for its check, taken ahead on worker threads.
// The checking thread names the files to look at in the check's order (they
// come from a plan, asked on that thread only); workers look each one up and
// read its catalog information, a run of files at a time; the checking thread
// takes the answers back in the same order. It alone touches the tree, the
// progress and the list of what is missing, as when it looked itself.
//
// What is held is bounded: at most kRunsAhead runs of kRun files. A plan of
// fewer files than a run starts no workers: its files are looked at in turn.
#pragma once

#include "base/MacTypes.h"
#include "files/Files.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// One file as the check found it: the File Manager's answer, and when that is
// 0 the sizes and dates it gave.
struct tISOFileLook {
    OSErr result = noErr;
    UInt64 dataLength = 0;
    UInt64 resourceLength = 0;
    UInt32 createDate = 0;
    UInt32 contentModDate = 0;
    UInt32 attributeModDate = 0;
    UInt32 accessDate = 0;
    UInt32 backupDate = 0;
};

class CISOCheckAhead {
public:
    static constexpr size_t kRun = 128;
    static constexpr size_t kRunsAhead = 64;
    // Answers false when the plan has no more files.
    using Plan = std::function<bool(FSSpec& spec)>;

    explicit CISOCheckAhead(Plan plan);
    ~CISOCheckAhead();
    CISOCheckAhead(const CISOCheckAhead&) = delete;
    CISOCheckAhead& operator=(const CISOCheckAhead&) = delete;

    // The look at the plan's next file, which should be file; waits for it
    // when a worker has not got to it yet. When the plan named another file
    // (the tree changed since it was named) or has ended, file is looked at
    // here and now.
    tISOFileLook Take(const FSSpec& file);

    // Looks one file up and reads its catalog information, on the caller.
    static tISOFileLook Look(const FSSpec& spec);

private:
    struct Run;
    using RunPtr = std::shared_ptr<Run>;

    void Refill();
    void Work();
    RunPtr Claim(std::unique_lock<std::mutex>& lock);

    Plan fPlan;
    bool fPlanEnded = false;
    std::mutex fMutex;
    std::condition_variable fWorkChanged; // workers wait for a run
    std::condition_variable fRunDone;     // the checking thread waits for its run
    std::deque<RunPtr> fRuns;             // named, in the check's order
    size_t fTaken = 0;                    // looks taken from the first run
    bool fStopping = false;
    std::vector<std::thread> fWorkers;
};
