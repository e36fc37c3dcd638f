// One converter for each ordered pair of sample traits: a tight loop with
// both layouts fixed at compile time.
#pragma once

#include "src/audio/samples/CSampleFunnel.h"
#include "src/audio/samples/TSampleTraits.h"

template <typename In, typename Out> class TSampleConverter : public CSampleFunnel {
public:
    explicit TSampleConverter(const TRackPtr<Filter>& filter) : CSampleFunnel(In::kSize, Out::kSize, filter) {}

    void FunnelBuffer(void* out, const void* in, SInt32 sampleCount) override {
        const UInt8* source = static_cast<const UInt8*>(in);
        UInt8* target = static_cast<UInt8*>(out);
        const TRackPtr<Filter> filter = GetFilter();
        if (filter) {
            for (SInt32 i = 0; i < sampleCount; ++i, source += In::kSize, target += Out::kSize)
                Out::FromDouble(filter->Map(In::ToDouble(source)), target);
        } else {
            for (SInt32 i = 0; i < sampleCount; ++i, source += In::kSize, target += Out::kSize)
                Out::FromDouble(In::ToDouble(source), target);
        }
    }
};
