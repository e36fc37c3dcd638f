// The base of the sample converters: turns a buffer of samples of one type
// into samples of another, optionally through a filter on the double value.
#pragma once

#include "base/MacTypes.h"
#include "src/audio/samples/CSampleType.h"
#include "src/foundation/core/CRack.h"

#include <memory>

class CSampleFunnel {
public:
    // Maps each sample's double value before it is written.
    class Filter : public CRack {
    public:
        virtual double Map(double value) const = 0;
    };

    CSampleFunnel(SInt32 inputSize, SInt32 outputSize, const TRackPtr<Filter>& filter);
    virtual ~CSampleFunnel();
    CSampleFunnel(const CSampleFunnel&) = delete;
    CSampleFunnel& operator=(const CSampleFunnel&) = delete;

    // Converts sampleCount single samples (frames × channels).
    virtual void FunnelBuffer(void* out, const void* in, SInt32 sampleCount) = 0;

    TRackPtr<Filter> GetFilter() const { return fFilter; }
    SInt32 GetInputSize() const { return fInputSize; }
    SInt32 GetOutputSize() const { return fOutputSize; }

private:
    SInt32 fInputSize;
    SInt32 fOutputSize;
    TRackPtr<Filter> fFilter;
};

// The converter between two types, or null when either code is outside 1 to 7.
std::unique_ptr<CSampleFunnel> MakeAnyConverter(const CSampleType& from, const CSampleType& to,
                                                const TRackPtr<CSampleFunnel::Filter>& filter);
