// A first-in, first-out list of frame buffers under its own lock, so the
// platform's completions and the main thread pass buffers without the
// reader's lock.
#pragma once

#include "src/assets/dv/FWDV_Buffer.h"

#include <mutex>

class FWDV_Queue {
public:
    FWDV_Queue() = default;
    virtual ~FWDV_Queue() { Clear(); }
    FWDV_Queue(const FWDV_Queue&) = delete;
    FWDV_Queue& operator=(const FWDV_Queue&) = delete;

    void Append(FWDV_Buffer* buffer);
    // The head, or null.
    FWDV_Buffer* Fetch();
    // Deletes every buffer; callers make sure nobody else uses the queue.
    void Clear();
    void Allocate(int count, unsigned long size);

private:
    std::mutex fLock;
    FWDV_Buffer* fHead = nullptr;
    FWDV_Buffer** fTail = &fHead;
};
