// One DV frame buffer of the reader's pool, linked into one queue at a time.
#pragma once

#include "base/MacTypes.h"

#include <memory>

class FWDV_Buffer {
public:
    explicit FWDV_Buffer(unsigned long size) : fBlock(new UInt8[size]), fSize(SInt32(size)) {}
    virtual ~FWDV_Buffer() = default;
    FWDV_Buffer(const FWDV_Buffer&) = delete;
    FWDV_Buffer& operator=(const FWDV_Buffer&) = delete;

    UInt8* GetBlock() { return fBlock.get(); }
    void SetActualSize(long size) { fActual = SInt32(size); }
    long GetActualSize() const { return fActual; }
    long GetAllocatedSize() const { return fSize; }

private:
    friend class FWDV_Queue;
    std::unique_ptr<UInt8[]> fBlock;
    SInt32 fSize;
    SInt32 fActual = fSize;
    FWDV_Buffer* fNext = nullptr;
};
