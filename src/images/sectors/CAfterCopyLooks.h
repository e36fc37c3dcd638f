// The look at each copied fork after its copy, on a thread of its own, so
// that the build's thread goes on with the next copy meanwhile. A look still
// comes after its copy, so a file changed during the copy (or while it waited,
// read ahead) is named as before; the files are noted in the order of their
// copies. The looks are made in batches; every look queued is made before the
// destructor returns, so the list of changed files is whole once the owner is
// gone.
#pragma once

#include "src/images/sectors/UChangedFiles.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

class CAfterCopyLooks {
public:
    // Looks queued at most: a copier faster than the looks waits for room.
    static constexpr size_t kQueued = 1024;
    // Looks queued before the thread is woken.
    static constexpr size_t kBatch = 32;

    CAfterCopyLooks();
    ~CAfterCopyLooks();
    CAfterCopyLooks(const CAfterCopyLooks&) = delete;
    CAfterCopyLooks& operator=(const CAfterCopyLooks&) = delete;

    // Notes the file when its fork, looked at now or soon, differs from before
    // (see UChangedFiles::Check).
    void Add(const FSSpec& file, bool resourceFork, const UChangedFiles::ForkState& before, Int64 expected);

private:
    struct Look {
        FSSpec file;
        bool resourceFork;
        UChangedFiles::ForkState before;
        Int64 expected;
    };

    void Run();

    std::mutex fMutex;
    std::condition_variable fChanged;
    std::deque<Look> fLooks;
    bool fStopping = false;
    std::thread fThread;
};
