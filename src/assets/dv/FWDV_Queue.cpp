/*
 * Links the buffers through their own fNext, with fTail pointing at the null link to fill next, so
 * an append needs no case for the empty list.
 */
#include "src/assets/dv/FWDV_Queue.h"

void FWDV_Queue::Append(FWDV_Buffer* buffer) {
    std::lock_guard<std::mutex> lock(fLock);
    buffer->fNext = nullptr;
    *fTail = buffer;
    fTail = &buffer->fNext;
}

FWDV_Buffer* FWDV_Queue::Fetch() {
    std::lock_guard<std::mutex> lock(fLock);
    FWDV_Buffer* head = fHead;
    if (!head) return nullptr;
    fHead = head->fNext;
    // fTail would otherwise still point into the buffer being handed out.
    if (!fHead) fTail = &fHead;
    head->fNext = nullptr;
    return head;
}

void FWDV_Queue::Clear() {
    while (FWDV_Buffer* buffer = fHead) {
        fHead = buffer->fNext;
        delete buffer;
    }
    fTail = &fHead;
}

void FWDV_Queue::Allocate(int count, unsigned long size) {
    for (int i = 0; i < count; ++i) Append(new FWDV_Buffer(size));
}
