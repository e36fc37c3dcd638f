/*
 * Keeps the two sample sizes and the filter for the concrete converters.
 */
#include "src/audio/samples/CSampleFunnel.h"

CSampleFunnel::CSampleFunnel(SInt32 inputSize, SInt32 outputSize, const TRackPtr<Filter>& filter)
    : fInputSize(inputSize), fOutputSize(outputSize), fFilter(filter) {}

CSampleFunnel::~CSampleFunnel() = default;
