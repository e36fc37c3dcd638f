// The progress of a pass as a value on the pass's own scale. One stage writes
// the value; the main thread reads it between events.
#pragma once

#include "src/media/pipeline/CMediaEncoderProgressHandler.h"

#include <atomic>

class CMediaConverterProgressHandler : public CMediaEncoderProgressHandler {
public:
    explicit CMediaConverterProgressHandler(SInt32 scale) : fScale(scale) {}
    virtual ~CMediaConverterProgressHandler() = default;

    OSStatus ProgressChanged(SInt64 done, SInt64 total) override;
    SInt32 GetValue() const { return fValue.load(std::memory_order_relaxed); }

private:
    SInt32 fScale;
    std::atomic<SInt32> fValue{0};
};
