#include "src/images/sectors/CAfterCopyLooks.h"

#include "files/catalog/FSTreePass.h"

CAfterCopyLooks::CAfterCopyLooks() : fThread([this] { Run(); }) {}

CAfterCopyLooks::~CAfterCopyLooks() {
    {
        std::lock_guard<std::mutex> lock(fMutex);
        fStopping = true;
    }
    fChanged.notify_all();
    fThread.join();
}

void CAfterCopyLooks::Add(const FSSpec& file, bool resourceFork, const UChangedFiles::ForkState& before,
                          Int64 expected) {
    std::unique_lock<std::mutex> lock(fMutex);
    // The looks always go on, so the room always comes.
    fChanged.wait(lock, [this] { return fLooks.size() < kQueued; });
    fLooks.push_back(Look{file, resourceFork, before, expected});
    // The thread is woken for a batch of looks, not for each: one wake a
    // file would cost the copier about as much as the look itself.
    bool wake = fLooks.size() == kBatch;
    lock.unlock();
    if (wake) fChanged.notify_all();
}

void CAfterCopyLooks::Run() {
    // Each file is looked at afresh; the folders' names answer the looks for
    // short names.
    FSTreePass pass(FSTreePass::kNamesOnly);
    std::unique_lock<std::mutex> lock(fMutex);
    for (;;) {
        fChanged.wait(lock, [this] { return fStopping || !fLooks.empty(); });
        if (fLooks.empty()) return;
        Look look = fLooks.front();
        lock.unlock();
        UChangedFiles::Check(look.file, look.before, UChangedFiles::StateOf(look.file, look.resourceFork),
                             look.expected);
        lock.lock();
        // The slot is given back only once the file is noted: an empty queue
        // means every look is done.
        fLooks.pop_front();
        if (fLooks.size() == kQueued - 1) fChanged.notify_all();
    }
}
